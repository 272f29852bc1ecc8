// How a line view draws a control byte (0x00 to 0x1F, 0x7F), the same on
// every backend. The font's control picture is small (a few letters set
// diagonally, often half a digit's size), so the view draws it stretched to
// fill its cell, in a colour of its own on a light background of its own:
// a control byte is told from data at a glance, and one from another. The
// byte, its column and its text for the clipboard stay as they are.
#pragma once

#include <cstdint>

namespace toolkit {

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

// A light amber behind the picture, and a dark brown ink: both apart from
// the window's own colours and from a selection's.
inline constexpr Rgb kControlPaper{0xFF, 0xEC, 0xB3};
inline constexpr Rgb kControlInk{0x8C, 0x2F, 0x00};

constexpr bool IsControlByte(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// A rectangle in pixels, x to the right and y down.
struct PictureBox {
  double left;
  double top;
  double width;
  double height;
};

// Maps a point p of the picture as the font draws it onto the cell:
// (p.x * scaleX + offsetX, p.y * scaleY + offsetY).
struct PictureFit {
  double scaleX;
  double scaleY;
  double offsetX;
  double offsetY;
};

// The map that stretches ink (the box the picture's ink covers, in the
// font's own drawing) to fill cell but a pixel all round, each way on its
// own. An empty ink box is left as it is.
PictureFit FitPicture(PictureBox ink, PictureBox cell);

}  // namespace toolkit
