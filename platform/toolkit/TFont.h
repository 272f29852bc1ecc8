// A control's font, as the stored form describes it.
#pragma once

#include <string>

namespace toolkit {

// The stored form's DEFAULT_CHARSET and ANSI_CHARSET. The enumerators have
// names of their own: windows.h defines those two as macros.
enum class TFontCharset { Default, Ansi };

struct TFont {
  // The face as the form names it ("Courier New"). The backend stands a
  // metric-compatible face in for a Windows one that this system lacks.
  std::string Name = "MS Sans Serif";
  // Negative: the character height in pixels, without internal leading.
  // Positive: the cell height in pixels, leading included.
  int Height = -11;
  TFontCharset Charset = TFontCharset::Default;
  bool Bold = false;

  bool operator==(const TFont&) const = default;
};

}  // namespace toolkit
