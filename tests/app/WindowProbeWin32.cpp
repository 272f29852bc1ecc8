/*
 * Answers the window tests with Win32 calls on the HWNDs that Impl() hands out. The waits poll a
 * condition while pumping this thread's messages, and clicks and closes are sent straight to the
 * window. Delayed calls sit in one map keyed by timer id: Later fills it and RunPending empties
 * it, which happens only while the thread dispatches messages.
 */
#include <windows.h>

#include <map>
#include <utility>

#include "WindowProbe.h"
#include "toolkit/win32/ControlImpl.h"
#include "win32/WindowText.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs the message loop until `done` holds or a few seconds have passed.
template <typename Condition>
bool PumpUntil(Condition done) {
  const auto limit = Clock::now() + std::chrono::seconds(5);
  while (!done()) {
    // Checked after the condition and between rounds only, so a handler that blocks inside
    // DispatchMessageW can outlast the limit.
    if (Clock::now() >= limit) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(1);
  }
  return true;
}

HWND WindowOf(toolkit::TForm& form) { return form.Impl().hwnd; }
HWND WindowOf(toolkit::TControl& control) { return control.Impl().hwnd; }

std::map<UINT_PTR, std::function<void()>>& Pending() {
  static std::map<UINT_PTR, std::function<void()>> pending;
  return pending;
}

void CALLBACK RunPending(HWND, UINT, UINT_PTR id, DWORD) {
  // A SetTimer timer repeats until killed; stopping it first keeps it from firing again if the
  // callback pumps messages.
  KillTimer(nullptr, id);
  auto found = Pending().find(id);
  if (found == Pending().end()) return;
  // Taken out of the map before the call, so the callback may itself use Later or run a nested
  // loop.
  std::function<void()> what = std::move(found->second);
  Pending().erase(found);
  what();
}

}  // namespace

bool WaitShown(toolkit::TForm& form) {
  return PumpUntil([&] { return IsWindowVisible(WindowOf(form)) != FALSE; });
}

bool WaitActive(toolkit::TForm& form) {
  // GetActiveWindow sees only the calling thread's windows, so the form must belong to this
  // thread.
  return PumpUntil([&] { return GetActiveWindow() == WindowOf(form); });
}

Extent ClientSize(toolkit::TForm& form) {
  RECT client{};
  GetClientRect(WindowOf(form), &client);
  return {client.right - client.left, client.bottom - client.top};
}

Extent TextExtent(toolkit::TControl& control) {
  const HWND window = WindowOf(control);
  const std::wstring text = WindowText(window);
  const int length = static_cast<int>(text.size());
  const HDC dc = GetDC(window);
  // A fresh device context holds the system font, so the control's own is selected for measuring
  // and the former one put back before release.
  const HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), length, &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, before);
  ReleaseDC(window, dc);
  return {size.cx, static_cast<int>(metrics.tmHeight)};
}

bool FixedPitch(toolkit::TControl& control) {
  const HWND window = WindowOf(control);
  const HDC dc = GetDC(window);
  const HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, before);
  ReleaseDC(window, dc);
  // The flag's name says the opposite of its meaning: set for a variable pitch.
  return (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
}

void CloseByCloseBox(toolkit::TForm& form) {
  SendMessageW(WindowOf(form), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void ClickIn(toolkit::TControl& control) {
  const HWND window = WindowOf(control);
  RECT client{};
  GetClientRect(window, &client);
  // Client coordinates, as the button messages expect: a 75 by 25 client area gives (37, 12).
  const LPARAM middle = MAKELPARAM((client.right - client.left) / 2, (client.bottom - client.top) / 2);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, middle);
  SendMessageW(window, WM_LBUTTONUP, 0, middle);
}

void Later(std::chrono::milliseconds delay, std::function<void()> what) {
  const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(delay.count()), RunPending);
  // Storing after SetTimer is early enough, since RunPending cannot run before this thread next
  // dispatches messages.
  Pending()[id] = std::move(what);
}
