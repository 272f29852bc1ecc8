/*
 * Tells tests what a form and its controls really show by asking the native windows behind them,
 * not the toolkit's own state. A query takes the control's HWND and reads its text, style bits,
 * font or rectangle from Win32. Text is measured with the window's own font selected into a
 * borrowed device context. WaitUntilShown and ClickWithMouse act rather than read: one runs events
 * until the form is visible, the other sends real mouse input.
 */
#include "NativeProbe.h"

#include <windows.h>

#include <chrono>

#include "Input.h"
#include "MessageBoxes.h"
#include "toolkit/win32/ControlImpl.h"
#include "win32/WindowText.h"

namespace probe {
namespace {

using namespace std::chrono_literals;

HWND WindowOf(const toolkit::TControl& control) { return control.Impl().hwnd; }

std::wstring Wide(const std::string& text) {
  // MultiByteToWideChar fails on a length of zero, so empty text returns early.
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

LOGFONTW FontOf(HWND window) {
  LOGFONTW font{};
  // A window still on the system font answers WM_GETFONT with null; the structure then stays
  // zeroed, which ShownBold reads as not bold.
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

TEXTMETRICW MetricsOf(HWND window) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return metrics;
}

LONG StyleOf(const toolkit::TControl& control) { return GetWindowLongW(WindowOf(control), GWL_STYLE); }

}  // namespace

std::string ShownText(const toolkit::TControl& control) { return Utf8(WindowText(WindowOf(control))); }
std::string ShownCaption(const toolkit::TForm& form) { return Utf8(WindowText(form.Impl().hwnd)); }

bool ShowsPlainText(const toolkit::TControl& control) {
  // A static control without SS_NOPREFIX turns "&" into an underline instead of showing it.
  if (WindowClass(WindowOf(control)) == L"Static") return (StyleOf(control) & SS_NOPREFIX) != 0;
  return true;
}

bool ShownBold(const toolkit::TControl& control) { return FontOf(WindowOf(control)).lfWeight >= FW_BOLD; }

int ShownPixelHeight(const toolkit::TControl& control) {
  const LOGFONTW font = FontOf(WindowOf(control));
  // A negative lfHeight is the character height, so -16 gives 16. Otherwise it is a cell height or
  // zero, and the metrics give the same measure: a cell of 19 with 3 of internal leading is also
  // 16.
  if (font.lfHeight < 0) return -font.lfHeight;
  const TEXTMETRICW metrics = MetricsOf(WindowOf(control));
  return metrics.tmHeight - metrics.tmInternalLeading;
}

int TextWidth(const toolkit::TControl& control, const std::string& text) {
  HWND window = WindowOf(control);
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  const std::wstring wide = Wide(text);
  RECT rect{0, 0, 0, 0};
  // DT_CALCRECT draws nothing and only sizes the rectangle; DT_NOPREFIX makes "&" count as a
  // character.
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return rect.right - rect.left;
}

int TextHeight(const toolkit::TControl& control) { return MetricsOf(WindowOf(control)).tmHeight; }

int NativeWidth(const toolkit::TControl& control) {
  RECT rect{};
  GetWindowRect(WindowOf(control), &rect);
  return rect.right - rect.left;
}

bool ShownWrapping(const toolkit::TMemo& memo) {
  return WindowClass(WindowOf(memo)) == L"Edit" && (StyleOf(memo) & ES_AUTOHSCROLL) == 0;
}
bool ShownHorizontalBar(const toolkit::TMemo& memo) { return (StyleOf(memo) & WS_HSCROLL) != 0; }
bool ShownVerticalBar(const toolkit::TMemo& memo) { return (StyleOf(memo) & WS_VSCROLL) != 0; }

bool WaitUntilShown(toolkit::TForm& form) {
  // Gives up after 100 rounds of 20 ms, about two seconds; the extra round below handles messages
  // still queued once the window is visible.
  for (int i = 0; i < 100 && !IsWindowVisible(form.Impl().hwnd); ++i) RunEventsFor(20ms);
  RunEventsFor(20ms);
  return IsWindowVisible(form.Impl().hwnd) != FALSE;
}

// Real input, so that a disabled window is passed over as the system
// passes it over for a user.
void ClickWithMouse(toolkit::TControl& control) {
  HWND window = WindowOf(control);
  SetForegroundWindow(GetAncestor(window, GA_ROOT));
  RECT client{};
  GetClientRect(window, &client);
  input::LeftClick(window, {client.right / 2, client.bottom / 2});
}

}  // namespace probe
