// A timer's settings, the same on every backend; Restart, which starts and
// stops the window system's timer, is the backend's (qt/QtTimer.cpp,
// win32/Win32Timer.cpp).
#include "toolkit/TTimer.h"

namespace toolkit {

void TTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  Restart();
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Restart();
}

}  // namespace toolkit
