#include "toolkit/qt/Fonts.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

#include "toolkit/qt/Text.h"

namespace toolkit {
namespace {

void InstallSubstitutes() {
  static const bool done = [] {
    QFont::insertSubstitutions("Courier New", QStringList{"Liberation Mono", "FreeMono", "DejaVu Sans Mono"});
    QFont::insertSubstitutions("MS Sans Serif", QStringList{"Liberation Sans", "FreeSans", "DejaVu Sans"});
    return true;
  }();
  (void)done;
}

}  // namespace

QFont ToQFont(const TFont& font) {
  InstallSubstitutes();
  QFont result(TextToQString(font.Name));
  // Both heights are taken as the pixel size; a positive one would include
  // leading, which none of our forms uses.
  result.setPixelSize(std::max(1, std::abs(font.Height)));
  result.setBold(font.Bold);
  if (font.Name == "Courier New") {
    result.setStyleHint(QFont::TypeWriter);
    result.setFixedPitch(true);
  }
  return result;
}

}  // namespace toolkit
