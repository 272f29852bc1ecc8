/*
 * Reads the place, scale, font and drawn pixels of the Win32 windows behind a form from the system
 * itself, and sends a form the messages that go with a change of scale. Each function that takes a
 * form or control starts from the window handle in its Impl(), and results leave as Box, Extent or
 * plain values. SendMessageW returns only once the window has handled the message, so what the
 * handler did directly can be measured at once. Work left in the message queue needs RunEventsFor
 * or Repaint first.
 */
#include <windows.h>

#include <cstdint>
#include <map>
#include <vector>

#include "ScalingProbe.h"
#include "toolkit/win32/ControlImpl.h"
#include "toolkit/win32/Dpi.h"
#include "win32/WindowPixels.h"

namespace {

HWND WindowOf(toolkit::TForm& form) { return form.Impl().hwnd; }
HWND WindowOf(toolkit::TControl& control) { return control.Impl().hwnd; }
// WM_GETFONT answers null for a window that was given no font; FontHeight then reports 0.
HFONT FontOf(HWND window) { return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)); }
Box BoxOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT RectOf(const Box& b) { return {b.left, b.top, b.right, b.bottom}; }
DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }
DWORD ExStyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)); }

}  // namespace

unsigned WindowDpi(toolkit::TForm& form) { return toolkit::DpiOfWindow(WindowOf(form)); }

Box WindowBox(toolkit::TForm& form) {
  RECT rect{};
  GetWindowRect(WindowOf(form), &rect);
  return BoxOf(rect);
}

Box ControlBox(toolkit::TControl& control) {
  const HWND window = WindowOf(control);
  RECT rect{};
  GetWindowRect(window, &rect);
  // A count of 2 maps the RECT as two corner points, and a null source means screen coordinates.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return BoxOf(rect);
}

bool Overlap(const Box& a, const Box& b) {
  const RECT ra = RectOf(a), rb = RectOf(b);
  RECT both{};
  // Boxes that only share an edge do not overlap: 0 to 10 beside 10 to 20 gives FALSE.
  return IntersectRect(&both, &ra, &rb) != FALSE;
}

int FontHeight(toolkit::TControl& control) {
  LOGFONTW font{};
  if (GetObjectW(FontOf(WindowOf(control)), sizeof font, &font) == 0) return 0;
  return font.lfHeight;
}

int RowHeight(toolkit::TControl& control) {
  const HWND window = WindowOf(control);
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, FontOf(window));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return metrics.tmHeight;
}

Extent ClientOf(toolkit::TControl& control) {
  RECT client{};
  GetClientRect(WindowOf(control), &client);
  return {client.right, client.bottom};
}

Extent StoredClientAt(toolkit::TForm& form, Extent storedOuter, unsigned dpi) {
  RECT frame{0, 0, 0, 0};
  // Grown from an empty rectangle, the result is the frame alone, with left and top negative. If
  // it came to 16 by 39, a stored 627 by 349 would leave 611 by 310, which at 144 dpi is 917 by
  // 465, as MulDiv rounds 916.5 up.
  AdjustWindowRectExForDpi(&frame, StyleOf(WindowOf(form)), FALSE, ExStyleOf(WindowOf(form)), 96);
  return {MulDiv(storedOuter.width - (frame.right - frame.left), static_cast<int>(dpi), 96),
          MulDiv(storedOuter.height - (frame.bottom - frame.top), static_cast<int>(dpi), 96)};
}

Box FramedAt(toolkit::TForm& form, int left, int top, Extent client, unsigned dpi) {
  RECT outer{left, top, left + client.width, top + client.height};
  AdjustWindowRectExForDpi(&outer, StyleOf(WindowOf(form)), FALSE, ExStyleOf(WindowOf(form)), dpi);
  return BoxOf(outer);
}

void SendDpiChanged(toolkit::TForm& form, unsigned dpi, const Box& suggested) {
  RECT rect = RectOf(suggested);
  // The low and high words carry the horizontal and vertical dpi, kept equal here. The pointer to
  // the local rect holds because the call waits for the handler.
  SendMessageW(WindowOf(form), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&rect));
}

bool AskScaledSize(toolkit::TForm& form, unsigned dpi, Extent& size) {
  SIZE asked{};
  if (!SendMessageW(WindowOf(form), WM_GETDPISCALEDSIZE, dpi, reinterpret_cast<LPARAM>(&asked))) return false;
  size = {asked.cx, asked.cy};
  return true;
}

void RunEventsFor(int milliseconds) {
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Unsigned subtraction keeps the elapsed time right even when the tick count wraps to zero
    // during the wait.
    Sleep(1);
  } while (GetTickCount() - start < static_cast<DWORD>(milliseconds));
}

void Repaint(toolkit::TForm& form) {
  RedrawWindow(WindowOf(form), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RunEventsFor(50);
}

std::set<int> InkColumns(toolkit::TControl& control, int top, int bottom) {
  const HWND window = WindowOf(control);
  RECT client{};
  GetClientRect(window, &client);
  const int width = client.right;
  const int height = bottom - top;
  std::set<int> columns;
  const std::vector<std::uint32_t> pixels = WindowPixels(window, top, bottom);
  if (pixels.empty()) return columns;
  // The background is the colour most of the band has.
  std::map<std::uint32_t, int> counts;
  for (const std::uint32_t colour : pixels) ++counts[colour];
  std::uint32_t background = 0;
  int most = 0;
  for (const auto& [colour, count] : counts) {
    // On a tie the lower colour value wins, since the map runs in ascending order and only a
    // larger count replaces it.
    if (count > most) {
      most = count;
      background = colour;
    }
  }
  POINT origin{0, 0};
  MapWindowPoints(window, GetParent(window), &origin, 1);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      // The index relies on WindowPixels giving full rows of the client width, one after another.
      if (pixels[static_cast<std::size_t>(y * width + x)] != background) {
        columns.insert(origin.x + x);
        break;
      }
    }
  }
  return columns;
}
