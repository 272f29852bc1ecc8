#include "toolkit/win32/LineView.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "toolkit/ControlPicture.h"
#include "toolkit/Cp1252.h"
#include "toolkit/win32/Dpi.h"
#include "toolkit/win32/FormScaling.h"
#include "toolkit/win32/Text.h"
#include "toolkit/win32/Windows.h"

namespace toolkit {
namespace {

// Where the first column starts, in the stored form's pixels from the outer
// edge of the frame (a client edge of 2, then a margin of 2); scaled with
// the view, so that a scale laid over its columns stays over them.
constexpr int kTextInset = 4;

constexpr UINT kCopyCommand = 1;
constexpr UINT kSelectAllCommand = 2;

const wchar_t* LineViewClassName() {
  static const wchar_t* name = [] {
    WNDCLASSEXW cls = {};
    cls.cbSize = sizeof cls;
    cls.style = CS_DBLCLKS;
    cls.lpfnWndProc = DefWindowProcW;  // replaced per window once its object exists
    cls.hInstance = Instance();
    cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM));
    cls.lpszClassName = L"KV36LineView";
    RegisterClassExW(&cls);
    return cls.lpszClassName;
  }();
  return name;
}

// Whether a font draws a character itself rather than its "missing" box.
bool HasGlyph(HDC dc, wchar_t ch) {
  WORD index = 0;
  return GetGlyphIndicesW(dc, &ch, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1 && index != 0xFFFF;
}

std::wstring ToWide(const std::u32string& text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (char32_t ch : text) {
    if (ch == U'\n') wide += L'\r';
    AppendUtf16(wide, ch);
  }
  return wide;
}

bool PutOnClipboard(HWND owner, const std::wstring& text) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (!memory) return false;
  std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
  GlobalUnlock(memory);
  if (!OpenClipboard(owner)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  if (!placed) GlobalFree(memory);
  CloseClipboard();
  return placed;
}

}  // namespace

LineView::LineView(HWND parent, TMemo& memo, const MemoStyle& style) : memo_(memo) {
  DWORD styles = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP;
  if (style.Horizontal()) styles |= WS_HSCROLL;
  if (style.Vertical()) styles |= WS_VSCROLL;
  hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, LineViewClassName(), L"", styles, 0, 0, 0, 0, parent, nullptr,
                          Instance(), nullptr);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LineView::Proc));
  OnSetFont(static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT)), false);
  UpdateScrollBars();
}

LineView::~LineView() {
  DropProvider();
  if (IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  DeleteFallbackFonts();
}

std::string LineView::Line(int index) const {
  const std::string_view line = store_.Line(index);
  return std::string(line);
}

void LineView::Add(const std::string& line) {
  store_.Add(line);
  NoteChange();
}

void LineView::Delete(int index) {
  store_.Delete(index);
  NoteChange();
}

void LineView::Clear() {
  store_.Clear();
  ++clears_;
  NoteChange();
}

LRESULT CALLBACK LineView::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<LineView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT LineView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // every pixel is drawn by WM_PAINT
    case WM_SIZE:
      OnSize();
      return 0;
    case WM_SETFONT:
      OnSetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_VSCROLL:
      OnScroll(SB_VERT, LOWORD(wParam));
      return 0;
    case WM_HSCROLL:
      OnScroll(SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), false);
      return 0;
    case WM_MOUSEHWHEEL:
      OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), true);
      return 0;
    case WM_LBUTTONDOWN:
      OnLeftButtonDown(at, (wParam & MK_SHIFT) != 0);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLeftButtonDoubleClick(at);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(at);
      return 0;
    case WM_LBUTTONUP:
      OnLeftButtonUp();
      return 0;
    case WM_CAPTURECHANGED:
      dragging_ = false;
      return 0;
    case WM_CONTEXTMENU:
      OnContextMenu(lParam);
      return 0;
    case WM_KEYDOWN:
      return OnKeyDown(wParam);
    case WM_CHAR:
      OnChar(static_cast<wchar_t>(wParam));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_COPY:
      Copy();
      return 0;
    case WM_GETTEXT:
      return OnGetText(wParam, reinterpret_cast<wchar_t*>(lParam));
    case WM_GETTEXTLENGTH:
      return OnGetTextLength();
    case WM_GETOBJECT:
      return OnGetObject(wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      OnFocusChange(message == WM_SETFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case kApplyChanges:
      ApplyChanges();
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Changes

void LineView::NoteChange() {
  if (changePending_) return;
  changePending_ = true;
  PostMessageW(hwnd_, kApplyChanges, 0, 0);
}

void LineView::ApplyChanges() {
  changePending_ = false;
  const LineStore::Changes changes = store_.TakeChanges();
  if (!changes.any) return;  // a rewrite that left every row as it was
  const bool wasAtEnd = topRow_ >= std::max(0, changes.countBefore - VisibleRows());
  caret_.Follow(selection_, store_, changes);
  const int firstRow = changes.cleared ? 0 : changes.firstChangedRow;
  const int topRow = wasAtEnd ? MaxTopRow() : std::min(topRow_, MaxTopRow());
  ScrollTo(topRow, std::min(leftColumn_, MaxLeftColumn()));
  InvalidateRows(firstRow, std::max(changes.countBefore, store_.Count()));
  UpdateScrollBars();
  PlaceSystemCaret();
  TellLinesChanged(changes);
}

// ---------------------------------------------------------------------------
// Geometry and scrolling

int LineView::VisibleRows() const {
  RECT client;
  GetClientRect(hwnd_, &client);
  return std::max(1, static_cast<int>(client.bottom) / lineHeight_);
}

int LineView::VisibleColumns() const {
  RECT client;
  GetClientRect(hwnd_, &client);
  return std::max(1, (static_cast<int>(client.right) - margin_) / charWidth_);
}

int LineView::MaxTopRow() const { return std::max(0, store_.Count() - VisibleRows()); }

// One column more than the widest line, for a selected line break.
int LineView::MaxLeftColumn() const {
  return std::max(0, static_cast<int>(store_.WidestLine()) + 1 - VisibleColumns());
}

void LineView::ScrollTo(int topRow, int leftColumn) {
  topRow = std::clamp(topRow, 0, MaxTopRow());
  leftColumn = std::clamp(leftColumn, 0, MaxLeftColumn());
  if (topRow == topRow_ && leftColumn == leftColumn_) return;
  const int rows = topRow_ - topRow;
  const bool sideways = leftColumn != leftColumn_;
  topRow_ = topRow;
  leftColumn_ = leftColumn;
  RECT pending;
  // Moving what is on screen keeps the rows that stay from being drawn
  // again; anything already waiting to be drawn is drawn anew with it.
  if (!sideways && std::abs(rows) < VisibleRows() && !GetUpdateRect(hwnd_, &pending, FALSE)) {
    ScrollWindowEx(hwnd_, 0, rows * lineHeight_, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  } else {
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  UpdateScrollBars();
  PlaceSystemCaret();
}

// A scroll bar redraws itself at once when it is set, which costs more
// than a rewritten row: a bar is set only when what it shows has changed.
void LineView::SetBar(int bar, BarState wanted) {
  BarState& shown = bar == SB_VERT ? vertical_ : horizontal_;
  if (wanted == shown) return;
  shown = wanted;
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  // The bars the memo asks for stay on screen, greyed while there is
  // nothing to scroll.
  info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  info.nMax = wanted.max;
  info.nPage = static_cast<UINT>(wanted.page);
  info.nPos = wanted.pos;
  SetScrollInfo(hwnd_, bar, &info, TRUE);
}

void LineView::UpdateScrollBars() {
  SetBar(SB_VERT, {std::max(0, store_.Count() - 1), VisibleRows(), topRow_});
  SetBar(SB_HORZ, {static_cast<int>(store_.WidestLine()), VisibleColumns(), leftColumn_});
}

void LineView::InvalidateRows(int first, int last) {
  first = std::max(first, topRow_);
  last = std::min(last, topRow_ + VisibleRows() + 1);
  if (first >= last) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  RECT rows{0, (first - topRow_) * lineHeight_, client.right, (last - topRow_) * lineHeight_};
  InvalidateRect(hwnd_, &rows, FALSE);
}

TextPosition LineView::PositionAt(POINT at) const {
  if (store_.Count() == 0) return {};
  const int rowOnScreen = at.y >= 0 ? at.y / lineHeight_ : -1 - (-at.y - 1) / lineHeight_;
  const int row = topRow_ + rowOnScreen;
  if (row < 0) return {0, 0};
  if (row >= store_.Count()) return ClampPosition(store_, {store_.Count() - 1, INT_MAX});
  const int column = leftColumn_ + std::max(0, static_cast<int>(at.x) - margin_ + charWidth_ / 2) / charWidth_;
  return ClampPosition(store_, {row, column});
}

void LineView::OnSize() {
  ScrollTo(topRow_, leftColumn_);
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void LineView::OnScroll(int bar, WORD request) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(hwnd_, bar, &info);
  const int page = static_cast<int>(info.nPage);
  int pos = info.nPos;
  switch (request) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = INT_MAX / 2; break;
    // The track position is 32-bit here; the message's own is 16-bit.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = info.nTrackPos; break;
    default: return;
  }
  if (bar == SB_VERT) {
    ScrollTo(pos, leftColumn_);
  } else {
    ScrollTo(topRow_, pos);
  }
}

void LineView::OnWheel(int delta, bool horizontal) {
  UINT perNotch = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
  wheelRemainder_ += delta;
  const int notches = wheelRemainder_ / WHEEL_DELTA;
  wheelRemainder_ -= notches * WHEEL_DELTA;
  if (notches == 0) return;
  if (horizontal) {
    ScrollTo(topRow_, leftColumn_ + notches * 3);
    return;
  }
  const int rows = perNotch == WHEEL_PAGESCROLL ? VisibleRows() : static_cast<int>(perNotch);
  ScrollTo(topRow_ - notches * rows, leftColumn_);
}

// ---------------------------------------------------------------------------
// Mouse and keys

template <class Change>
void LineView::ChangeSelection(Change change) {
  ApplyChanges();
  const LineSelection before = selection_;
  change();
  if (before.Anchor() != selection_.Anchor() || before.Active() != selection_.Active()) {
    PlaceSystemCaret();
    TellSelectionChanged();
  }
  int first = INT_MAX;
  int last = INT_MIN;
  for (const LineSelection& s : {before, selection_}) {
    if (s.Empty()) continue;
    first = std::min(first, s.Begin().row);
    last = std::max(last, s.End().row + 1);
  }
  if (first < last) InvalidateRows(first, last);
}

void LineView::OnFocusChange(bool focused) {
  if (focused) PlaceCaretInSight();
  // The selection shows in other colours without the focus.
  ChangeSelection([] {});
  ShowSystemCaret(focused);
}

void LineView::OnLeftButtonDown(POINT at, bool extend) {
  caret_.Placed();
  SetFocus(hwnd_);
  SetCapture(hwnd_);
  dragging_ = true;
  selectingWord_ = false;
  ChangeSelection([&] {
    const TextPosition position = PositionAt(at);
    if (extend) {
      selection_.ExtendTo(position);
    } else {
      selection_.Start(position);
    }
  });
}

// The first click's OnClick may have sent the focus away; the word is
// selected here, so the focus comes back for Ctrl+C.
void LineView::OnLeftButtonDoubleClick(POINT at) {
  caret_.Placed();
  SetFocus(hwnd_);
  SetCapture(hwnd_);
  dragging_ = true;
  selectingWord_ = true;
  ChangeSelection([&] { selection_.SelectWord(store_, PositionAt(at)); });
}

void LineView::OnMouseMove(POINT at) {
  if (!dragging_ || selectingWord_) return;
  // Dragging past an edge scrolls that way.
  RECT client;
  GetClientRect(hwnd_, &client);
  if (at.y < 0) ScrollTo(topRow_ - 1, leftColumn_);
  if (at.y >= client.bottom) ScrollTo(topRow_ + 1, leftColumn_);
  if (at.x < 0) ScrollTo(topRow_, leftColumn_ - 1);
  if (at.x >= client.right) ScrollTo(topRow_, leftColumn_ + 1);
  ChangeSelection([&] { selection_.ExtendTo(PositionAt(at)); });
}

// A click that selected nothing is the memo's OnClick, which may send the
// focus elsewhere. A drag that selected keeps the focus, so that Ctrl+C
// copies what it selected.
void LineView::OnLeftButtonUp() {
  if (!dragging_) return;
  dragging_ = false;
  ReleaseCapture();
  if (selection_.Empty() && memo_.OnClick) memo_.OnClick(&memo_);
}

void LineView::OnContextMenu(LPARAM screenPoint) {
  POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
  if (at.x == -1 && at.y == -1) {  // from the keyboard
    at = {0, 0};
    ClientToScreen(hwnd_, &at);
  }
  ApplyChanges();
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING | (selection_.Empty() ? MF_GRAYED : 0), kCopyCommand, L"&Copy\tCtrl+C");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | (store_.Count() == 0 ? MF_GRAYED : 0), kSelectAllCommand,
              L"Select &All\tCtrl+A");
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, hwnd_, nullptr));
  DestroyMenu(menu);
  if (chosen == kCopyCommand) Copy();
  if (chosen == kSelectAllCommand) SelectAll();
}

// The reading keys move the caret, and the view scrolls to keep it shown;
// Shift extends the selection.
LRESULT LineView::OnKeyDown(WPARAM key) {
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (key) {
    case VK_UP: MoveCaret(CaretMove::Up, shift); return 0;
    case VK_DOWN: MoveCaret(CaretMove::Down, shift); return 0;
    case VK_PRIOR: MoveCaret(CaretMove::PageUp, shift); return 0;
    case VK_NEXT: MoveCaret(CaretMove::PageDown, shift); return 0;
    // Ctrl with them would move by word, which the caret does not do.
    case VK_LEFT: if (!control) MoveCaret(CaretMove::Left, shift); return 0;
    case VK_RIGHT: if (!control) MoveCaret(CaretMove::Right, shift); return 0;
    case VK_HOME: MoveCaret(control ? CaretMove::TextStart : CaretMove::LineStart, shift); return 0;
    case VK_END: MoveCaret(control ? CaretMove::TextEnd : CaretMove::LineEnd, shift); return 0;
    case VK_INSERT:
      if (control) Copy();
      return 0;
  }
  return DefWindowProcW(hwnd_, WM_KEYDOWN, key, 0);
}

void LineView::MoveCaret(CaretMove move, bool extend) {
  ChangeSelection([&] { caret_.Move(selection_, store_, move, extend, VisibleRows()); });
  ScrollToShow(selection_.Active());
}

// Typed characters go to OnKeyPress as in any memo; nothing is inserted.
// Ctrl+A and Ctrl+C keep their meaning unless the handler took them.
void LineView::OnChar(wchar_t unit) {
  const std::optional<char32_t> ch = units_.Feed(unit);
  if (!ch || *ch == U'\t') return;
  const KeyPress press = PressKey(memo_, *ch);
  if (press.outcome != KeyPress::Outcome::Unchanged) return;
  if (press.key == 0x01) SelectAll();
  if (press.key == 0x03) Copy();
}

void LineView::Copy() {
  ApplyChanges();
  if (selection_.Empty()) return;
  PutOnClipboard(hwnd_, ToWide(selection_.Text(store_)));
}

void LineView::SelectAll() {
  ChangeSelection([&] { selection_.SelectAll(store_); });
}

// ---------------------------------------------------------------------------
// Text for screen readers and test tools

std::wstring LineView::JoinedText() const {
  std::wstring text;
  text.reserve(static_cast<std::size_t>(OnGetTextLength()));
  for (int row = 0; row < store_.Count(); ++row) {
    if (row > 0) text += L"\r\n";
    text += LineToWide(store_.Line(row));
  }
  return text;
}

LRESULT LineView::OnGetTextLength() const {
  // Every glyph is one UTF-16 unit.
  std::size_t length = 0;
  for (int row = 0; row < store_.Count(); ++row) length += store_.Line(row).size() + (row > 0 ? 2 : 0);
  return static_cast<LRESULT>(length);
}

LRESULT LineView::OnGetText(WPARAM capacity, wchar_t* buffer) {
  if (capacity == 0 || !buffer) return 0;
  const std::wstring text = JoinedText();
  const std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(copied), buffer);
  buffer[copied] = L'\0';
  return static_cast<LRESULT>(copied);
}

// ---------------------------------------------------------------------------
// Drawing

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

namespace {

COLORREF ToColorRef(Rgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

FIXED ToFixed(double value) {
  const auto fixed = static_cast<LONG>(value * 65536.0);
  FIXED out{};
  out.fract = static_cast<WORD>(fixed & 0xFFFF);
  out.value = static_cast<short>(fixed >> 16);
  return out;
}

// One channel of paper with coverage (0 to 64) of ink over it.
BYTE Blend(BYTE paper, BYTE ink, int coverage) {
  return static_cast<BYTE>(paper + (static_cast<int>(ink) - paper) * coverage / 64);
}

// A control byte's picture in its cell, in the face that has it, stretched
// to fill the cell (see toolkit/ControlPicture.h). The system renders the
// stretched glyph as grey levels, which are laid over the paper here: GDI
// text drawn through a stretching transform loses its thin strokes.
void DrawControlPicture(HDC dc, HFONT face, wchar_t glyph, const RECT& cell, COLORREF paper, COLORREF ink) {
  const int width = static_cast<int>(cell.right - cell.left);
  const int height = static_cast<int>(cell.bottom - cell.top);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC picture = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateDIBSection(picture, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) {
    DeleteDC(picture);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(picture, bitmap);
  HGDIOBJ oldFont = SelectObject(picture, face);
  auto* pixels = static_cast<std::uint32_t*>(bits);
  const std::uint32_t paperPixel = (GetRValue(paper) << 16) | (GetGValue(paper) << 8) | GetBValue(paper);
  std::fill(pixels, pixels + width * height, paperPixel);

  GLYPHMETRICS metrics{};
  const MAT2 identity{ToFixed(1), ToFixed(0), ToFixed(0), ToFixed(1)};
  if (GetGlyphOutlineW(picture, glyph, GGO_METRICS, &metrics, 0, nullptr, &identity) != GDI_ERROR) {
    const PictureFit fit = FitPicture(
        {static_cast<double>(metrics.gmptGlyphOrigin.x), -static_cast<double>(metrics.gmptGlyphOrigin.y),
         static_cast<double>(metrics.gmBlackBoxX), static_cast<double>(metrics.gmBlackBoxY)},
        {0, 0, static_cast<double>(width), static_cast<double>(height)});
    const MAT2 stretch{ToFixed(fit.scaleX), ToFixed(0), ToFixed(0), ToFixed(fit.scaleY)};
    const DWORD size = GetGlyphOutlineW(picture, glyph, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &stretch);
    std::vector<BYTE> coverage(size == GDI_ERROR ? 0 : size);
    if (!coverage.empty() &&
        GetGlyphOutlineW(picture, glyph, GGO_GRAY8_BITMAP, &metrics, size, coverage.data(), &stretch) != GDI_ERROR) {
      // Rows of the grey bitmap are padded to whole DWORDs.
      const int pitch = (static_cast<int>(metrics.gmBlackBoxX) + 3) & ~3;
      const int left = static_cast<int>(std::lround(fit.offsetX)) + metrics.gmptGlyphOrigin.x;
      const int top = static_cast<int>(std::lround(fit.offsetY)) - metrics.gmptGlyphOrigin.y;
      for (int row = 0; row < static_cast<int>(metrics.gmBlackBoxY); ++row) {
        for (int column = 0; column < static_cast<int>(metrics.gmBlackBoxX); ++column) {
          const int x = left + column;
          const int y = top + row;
          // The strokes come out light at this size: they are darkened.
          const int level = std::min(64, 2 * coverage[static_cast<std::size_t>(row * pitch + column)]);
          if (x < 0 || x >= width || y < 0 || y >= height || level == 0) continue;
          pixels[y * width + x] = (Blend(GetRValue(paper), GetRValue(ink), level) << 16) |
                                  (Blend(GetGValue(paper), GetGValue(ink), level) << 8) |
                                  Blend(GetBValue(paper), GetBValue(ink), level);
        }
      }
    }
  }
  BitBlt(dc, cell.left, cell.top, width, height, picture, 0, 0, SRCCOPY);
  SelectObject(picture, oldFont);
  SelectObject(picture, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(picture);
}

}  // namespace

void LineView::OnPaint() {
  ApplyChanges();
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd_, &paint);
  RECT client;
  GetClientRect(hwnd_, &client);
  const int firstRow = topRow_ + static_cast<int>(paint.rcPaint.top) / lineHeight_;
  const int lastRow = topRow_ + (static_cast<int>(paint.rcPaint.bottom) - 1) / lineHeight_;
  const int width = static_cast<int>(client.right);
  const int height = (lastRow - firstRow + 1) * lineHeight_;
  if (width > 0 && height > 0) {
    // The rows are drawn off screen first, so that none flickers.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    for (int row = firstRow; row <= lastRow; ++row) DrawRow(memory, row, (row - firstRow) * lineHeight_, width);
    BitBlt(dc, 0, (firstRow - topRow_) * lineHeight_, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
  EndPaint(hwnd_, &paint);
}

void LineView::DrawRow(HDC dc, int row, int y, int width) const {
  const bool enabled = IsWindowEnabled(hwnd_) != FALSE;
  const bool focused = GetFocus() == hwnd_;
  const COLORREF paper = GetSysColor(COLOR_WINDOW);
  const COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  const COLORREF markPaper = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  const COLORREF markInk = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);

  RECT rowRect{0, y, width, y + lineHeight_};
  SetBkColor(dc, paper);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rowRect, nullptr, 0, nullptr);
  if (row < 0 || row >= store_.Count()) return;

  const std::string_view line = store_.Line(row);
  const int length = static_cast<int>(line.size());
  const auto [markFirst, markLast] = selection_.ColumnsIn(row, length);
  const int firstColumn = leftColumn_;
  const int lastColumn = std::min(length, leftColumn_ + VisibleColumns() + 1);
  auto columnX = [&](int column) { return margin_ + (column - leftColumn_) * charWidth_; };

  SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  std::wstring glyphs;
  std::vector<INT> advances;
  // Runs of columns that share their colours and font are drawn together.
  auto byteAt = [&](int column) { return line[static_cast<std::size_t>(column)]; };
  auto isControl = [&](int column) { return IsControlByte(static_cast<std::uint8_t>(byteAt(column))); };
  for (int column = firstColumn; column < lastColumn;) {
    const bool marked = column >= markFirst && column < markLast;
    const HFONT face = FaceOf(byteAt(column));
    if (isControl(column)) {
      // Each control byte by itself, on paper of its own outside a selection.
      const RECT cell{columnX(column), y, columnX(column + 1), y + lineHeight_};
      DrawControlPicture(dc, face, static_cast<wchar_t>(ByteToGlyph(static_cast<std::uint8_t>(byteAt(column)))), cell,
                         marked ? markPaper : ToColorRef(kControlPaper), marked ? markInk : ToColorRef(kControlInk));
      ++column;
      continue;
    }
    int end = column;
    glyphs.clear();
    while (end < lastColumn && (end >= markFirst && end < markLast) == marked && FaceOf(byteAt(end)) == face &&
           !isControl(end)) {
      glyphs += static_cast<wchar_t>(ByteToGlyph(static_cast<std::uint8_t>(byteAt(end))));
      ++end;
    }
    advances.assign(glyphs.size(), charWidth_);
    RECT cells{columnX(column), y, columnX(end), y + lineHeight_};
    SelectObject(dc, face);
    SetTextColor(dc, marked ? markInk : ink);
    SetBkColor(dc, marked ? markPaper : paper);
    ExtTextOutW(dc, cells.left, y + ascent_, ETO_OPAQUE | ETO_CLIPPED, &cells, glyphs.c_str(),
                static_cast<UINT>(glyphs.size()), advances.data());
    column = end;
  }
  // A selection that runs on past the row takes in its line break.
  if (markLast > length && length >= firstColumn) {
    RECT cell{columnX(length), y, columnX(length + 1), y + lineHeight_};
    SetBkColor(dc, markPaper);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &cell, nullptr, 0, nullptr);
  }
}

}  // namespace toolkit
