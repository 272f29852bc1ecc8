#include "toolkit/win32/Fonts.h"

#include <map>
#include <tuple>

#include "toolkit/win32/Dpi.h"
#include "toolkit/win32/Text.h"

namespace toolkit {

HFONT FontHandle(const TFont& font, UINT dpi) {
  using Key = std::tuple<std::string, int, TFontCharset, bool, UINT>;
  static std::map<Key, HFONT> fonts;
  const Key key{font.Name, font.Height, font.Charset, font.Bold, dpi};
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;

  const BYTE charset = font.Charset == TFontCharset::Ansi ? ANSI_CHARSET : DEFAULT_CHARSET;
  // The fixed-pitch face must stay fixed-pitch wherever the system has to
  // stand another face in for it.
  const bool fixed = font.Name == "Courier New";
  const DWORD pitch = fixed ? (FIXED_PITCH | FF_MODERN) : (DEFAULT_PITCH | FF_DONTCARE);
  HFONT handle = CreateFontW(Scaled(font.Height, dpi), 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitch,
                             TextToWide(font.Name).c_str());
  if (!handle) handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts.emplace(key, handle);
  return handle;
}

bool IsFixedPitch(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The bit is named for the opposite of what it means: set for variable pitch.
  return (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
}

}  // namespace toolkit
