#include <map>

#include "toolkit/TTimer.h"
#include "toolkit/win32/ControlImpl.h"

namespace toolkit {
namespace {

// Thread timers: their WM_TIMER has no window and is dispatched to the
// callback by any loop, a message box's included.
std::map<UINT_PTR, TTimer*>& Timers() {
  static std::map<UINT_PTR, TTimer*> timers;
  return timers;
}

void CALLBACK OnTick(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = Timers().find(id);
  if (it != Timers().end() && it->second->OnTimer) it->second->OnTimer(it->second);
}

}  // namespace

TTimer::TTimer(TForm* owner) : TComponent(owner), impl_(std::make_unique<TimerImpl>()) { Restart(); }

TTimer::~TTimer() {
  enabled_ = false;
  Restart();
}

void TTimer::Restart() {
  if (impl_->id != 0) {
    KillTimer(nullptr, impl_->id);
    Timers().erase(impl_->id);
    impl_->id = 0;
  }
  if (enabled_ && interval_ > 0) {
    impl_->id = SetTimer(nullptr, 0, static_cast<UINT>(interval_), OnTick);
    if (impl_->id != 0) Timers()[impl_->id] = this;
  }
}

}  // namespace toolkit
