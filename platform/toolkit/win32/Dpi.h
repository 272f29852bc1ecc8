// Dots per inch: the scale a window is shown at, and the lengths of the
// stored form at that scale. The functions of Windows 10 that tell a
// window's own scale are looked up when the program runs, so that it still
// starts on older versions, where the system's one scale holds for every
// window.
#pragma once

#include <windows.h>

namespace toolkit {

// The scale the stored form is laid out at (100 %).
constexpr UINT kStoredDpi = 96;

// A length of the stored form at `dpi`: value × dpi / 96, rounded to the
// nearest pixel, halves away from zero. Every scaled length goes through
// here, so that neighbouring controls stay as far apart as stored.
int Scaled(int value, UINT dpi);

// The scale of the monitor the window is on, or the system's where the
// system cannot tell one window's scale.
UINT DpiOfWindow(HWND window);

// The outer rectangle of a window of these styles whose client area is
// `client`, with its frame as the system draws it at `dpi`.
RECT FrameAround(RECT client, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace toolkit
