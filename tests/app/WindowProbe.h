// What the window tests ask of the real windows behind the toolkit's
// objects. Each backend answers in its own way: WindowProbeQt.cpp for the
// Qt widgets, WindowProbeWin32.cpp for the Win32 windows.
#pragma once

#include <chrono>
#include <functional>

#include "toolkit/TControl.h"
#include "toolkit/TForm.h"

struct Extent {
  int width = 0;
  int height = 0;
};

// Wait (running events, a few seconds at most) until the window is on
// screen, or until it is the active window; false if it never is.
bool WaitShown(toolkit::TForm& form);
bool WaitActive(toolkit::TForm& form);

// The window's client area.
Extent ClientSize(toolkit::TForm& form);
// The size of a control's text drawn in the control's own font.
Extent TextExtent(toolkit::TControl& control);
// Whether the control's font, as the system chose it, is fixed-pitch.
bool FixedPitch(toolkit::TControl& control);

// Closes the window as its close box does.
void CloseByCloseBox(toolkit::TForm& form);
// A left click in the middle of the control.
void ClickIn(toolkit::TControl& control);

// Runs `what` once, from the event loop, `delay` from now.
void Later(std::chrono::milliseconds delay, std::function<void()> what);
