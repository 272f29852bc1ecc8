#include "toolkit/ControlPicture.h"

namespace toolkit {

namespace {
// Keeps the stretched picture clear of the cells around it.
constexpr double kInset = 1.0;
}  // namespace

PictureFit FitPicture(PictureBox ink, PictureBox cell) {
  const double width = cell.width - 2 * kInset;
  const double height = cell.height - 2 * kInset;
  if (ink.width <= 0 || ink.height <= 0 || width <= 0 || height <= 0) return {1, 1, 0, 0};
  const double scaleX = width / ink.width;
  const double scaleY = height / ink.height;
  return {scaleX, scaleY, cell.left + kInset - ink.left * scaleX, cell.top + kInset - ink.top * scaleY};
}

}  // namespace toolkit
