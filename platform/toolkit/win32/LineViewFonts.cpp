// The line view's fonts: the cell size from the memo's font, and for each
// byte whose glyph that face lacks (the control pictures, in most fixed-pitch
// faces) the first fallback face that has it.
#include <algorithm>
#include <cstdint>

#include "toolkit/Cp1252.h"
#include "toolkit/win32/Dpi.h"
#include "toolkit/win32/FormScaling.h"
#include "toolkit/win32/LineView.h"

namespace toolkit {
namespace {

// Where the first column starts, in the stored form's pixels from the outer
// edge of the frame (a client edge of 2, then a margin of 2); scaled with
// the view, so that a scale laid over its columns stays over them.
constexpr int kTextInset = 4;

// Whether a font draws a character itself rather than its "missing" box.
bool HasGlyph(HDC dc, wchar_t ch) {
  WORD index = 0;
  return GetGlyphIndicesW(dc, &ch, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1 && index != 0xFFFF;
}

}  // namespace

void LineView::OnSetFont(HFONT font, bool redraw) {
  font_ = font ? font : static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, font_);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // Every byte takes one column of the font's average width, which a
  // fixed-pitch face gives every character; the rows are drawn column by
  // column, so a face of another pitch still keeps the columns.
  charWidth_ = std::max(1, static_cast<int>(metrics.tmAveCharWidth));
  lineHeight_ = std::max(1, static_cast<int>(metrics.tmHeight));
  ascent_ = metrics.tmAscent;
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  // The font follows the form's scale, and so does the margin, less the
  // frame that the system draws.
  POINT clientOrigin{0, 0};
  ClientToScreen(hwnd_, &clientOrigin);
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  margin_ = std::max(0, Scaled(kTextInset, LayoutDpi(hwnd_)) - static_cast<int>(clientOrigin.x - outer.left));
  ChooseFallbackFonts();
  UpdateScrollBars();
  if (redraw) InvalidateRect(hwnd_, nullptr, FALSE);
}

void LineView::DeleteFallbackFonts() {
  for (HFONT font : fallbacks_) DeleteObject(font);
  fallbacks_.clear();
  faceOf_.fill(0);
}

// For each glyph the font lacks, the first of a few common faces that has
// it, at the font's height. Windows has no fixed-pitch face with the
// control pictures, and GDI falls back to no other face by itself. A glyph
// that no face has is left to the font, which shows it as its box.
void LineView::ChooseFallbackFonts() {
  DeleteFallbackFonts();
  LOGFONTW base{};
  GetObjectW(font_, sizeof base, &base);
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, font_);
  std::vector<int> missing;
  for (int byte = 0; byte < 256; ++byte) {
    if (!HasGlyph(dc, static_cast<wchar_t>(ByteToGlyph(static_cast<std::uint8_t>(byte))))) missing.push_back(byte);
  }
  for (const wchar_t* face : {L"Segoe UI Symbol", L"Lucida Sans Unicode", L"DejaVu Sans Mono", L"FreeMono",
                              L"Arial Unicode MS", L"DejaVu Sans"}) {
    if (missing.empty()) break;
    LOGFONTW candidate = base;
    candidate.lfCharSet = DEFAULT_CHARSET;
    candidate.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    wcsncpy(candidate.lfFaceName, face, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&candidate);
    SelectObject(dc, font);
    // The system stands another face in for one it does not have; only
    // the face asked for is of use here.
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, chosen);
    std::vector<int> stillMissing;
    bool used = false;
    if (_wcsicmp(chosen, face) == 0) {
      for (int byte : missing) {
        if (HasGlyph(dc, static_cast<wchar_t>(ByteToGlyph(static_cast<std::uint8_t>(byte))))) {
          faceOf_[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(fallbacks_.size() + 1);
          used = true;
        } else {
          stillMissing.push_back(byte);
        }
      }
    } else {
      stillMissing = missing;
    }
    SelectObject(dc, font_);
    if (used) {
      fallbacks_.push_back(font);
    } else {
      DeleteObject(font);
    }
    missing = std::move(stillMissing);
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
}

HFONT LineView::FaceOf(char byte) const {
  const std::uint8_t face = faceOf_[static_cast<std::uint8_t>(byte)];
  return face == 0 ? font_ : fallbacks_[face - 1u];
}

}  // namespace toolkit
