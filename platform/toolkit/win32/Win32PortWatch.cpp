// The port watch on Windows: a thread of its own waits on the port
// (WaitCommEvent for EV_RXCHAR, on the handle the serial layer opened for
// overlapped I/O) and posts a message to a message-only window of the
// window's thread, which any message loop dispatches, a message box's
// included; OnData runs there. The thread waits for the window to have
// run OnData (and any rest after it) before it waits on the port again, so
// that one wake-up is in the queue at a time.
//
// The watch holds a duplicate of the port's handle, so that the handle it
// waits on stays valid until Stop, whoever closes theirs first.
#include "toolkit/TPortWatch.h"
#include "toolkit/win32/Windows.h"

namespace toolkit {
namespace {

constexpr UINT kDataArrived = WM_APP + 36;
constexpr UINT_PTR kRestTimer = 1;
constexpr UINT_PTR kAfterInputTimer = 2;
// While the device keeps sending, the window is repainted at most this
// often by the wake-ups themselves.
constexpr DWORD kFrameMs = 16;
// The looks that stand in for a wait that fails: every 10 ms for a second
// after each wake-up, then every 50 ms while the line stays idle.
constexpr DWORD kFallbackLookMs = 10;
constexpr int kFallbackQuickLooks = 100;
constexpr DWORD kFallbackIdleLookMs = 50;

LRESULT CALLBACK WatchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

const wchar_t* WatchClassName() {
  static const wchar_t* const name = [] {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = WatchWindowProc;
    type.hInstance = Instance();
    type.lpszClassName = L"KV36PortWatch";
    RegisterClassExW(&type);
    return L"KV36PortWatch";
  }();
  return name;
}

}  // namespace

struct PortWatchImpl {
  TPortWatch* owner = nullptr;
  HWND window = nullptr;
  std::intptr_t watched = -1;
  HANDLE port = nullptr;     // the duplicate waited on
  HANDLE stop = nullptr;     // set: the thread ends
  HANDLE again = nullptr;    // set: the window is ready for the next wake-up
  HANDLE thread = nullptr;
  // Which watch a posted message belongs to: one posted before a Stop is
  // not for the next watch.
  WPARAM round = 0;
  bool resting = false;
  bool wakeWhileResting = false;  // a wake-up came during the rest
  bool threadWaits = false;       // the thread waits for `again`
  DWORD lastFrame = 0;            // when a wake-up last repainted (GetTickCount)

  static DWORD WINAPI Wait(void* argument);
  bool Looked();
  void Arrived();
  void RestOver();
  void ReadyAfterTheUser();
  void Ready();
};

namespace {

LRESULT CALLBACK WatchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* impl = reinterpret_cast<PortWatchImpl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (impl != nullptr && message == kDataArrived && wParam == impl->round && impl->thread != nullptr) {
    impl->Arrived();
    return 0;
  }
  if (impl != nullptr && message == WM_TIMER && wParam == kRestTimer) {
    KillTimer(window, kRestTimer);
    impl->RestOver();
    return 0;
  }
  if (impl != nullptr && message == WM_TIMER && wParam == kAfterInputTimer) {
    KillTimer(window, kAfterInputTimer);
    if (impl->thread != nullptr && impl->threadWaits && !impl->resting) impl->Ready();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// The thread: one wait on the port at a time, each followed by a message
// to the window and a wait for its answer. It ends at Stop, or when a wait
// cannot even begin (the port closed, or its device gone: the window's own
// reads tell that).
DWORD WINAPI PortWatchImpl::Wait(void* argument) {
  auto* impl = static_cast<PortWatchImpl*>(argument);
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (overlapped.hEvent == nullptr) return 0;
  const WPARAM round = impl->round;
  bool waitsWork = true;
  for (;;) {
    DWORD events = 0;
    if (waitsWork && !WaitCommEvent(impl->port, &events, &overlapped)) {
      if (GetLastError() != ERROR_IO_PENDING) break;
      const HANDLE either[] = {impl->stop, overlapped.hEvent};
      if (WaitForMultipleObjects(2, either, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
        CancelIo(impl->port);
        DWORD ignored = 0;
        GetOverlappedResult(impl->port, &overlapped, &ignored, TRUE);
        break;
      }
      DWORD ignored = 0;
      waitsWork = GetOverlappedResult(impl->port, &overlapped, &ignored, FALSE);
    }
    if (!waitsWork) {
      if (!impl->Looked()) break;
      events = EV_RXCHAR;
    }
    if (WaitForSingleObject(impl->stop, 0) == WAIT_OBJECT_0) break;
    if ((events & EV_RXCHAR) == 0) continue;
    PostMessageW(impl->window, kDataArrived, round, 0);
    const HANDLE either[] = {impl->stop, impl->again};
    if (WaitForMultipleObjects(2, either, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) break;
  }
  CloseHandle(overlapped.hEvent);
  return 0;
}

// Where a wait on the port ends in failure at once, as Wine's does on a
// port without modem lines (a pseudo-terminal), the port's input queue is
// looked at instead, for as long as the watch lasts; Looked returns once something waits (or at Stop), false when the
// port no longer answers. Such a look clears the port's line errors, which the window's
// own looks would have reported: it is made only where the wait fails.
bool PortWatchImpl::Looked() {
  for (int empty = 0;; ++empty) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(port, &errors, &status)) return false;
    if (status.cbInQue > 0 || errors != 0) return true;
    const DWORD pause = empty < kFallbackQuickLooks ? kFallbackLookMs : kFallbackIdleLookMs;
    if (WaitForSingleObject(stop, pause) == WAIT_OBJECT_0) return true;
  }
}

void PortWatchImpl::Arrived() {
  threadWaits = true;
  if (resting) {
    wakeWhileResting = true;
    return;
  }
  if (owner->OnData) owner->OnData(owner);
  // OnData may have stopped the watch, or asked for a rest.
  if (thread != nullptr && !resting) ReadyAfterTheUser();
}

namespace {

BOOL CALLBACK RepaintNow(HWND window, LPARAM) {
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  return TRUE;
}

}  // namespace

// A posted message is taken before the keys and clicks waiting, and before
// any repaint: while the device keeps sending, the next wake-up is posted
// as soon as the thread is let go, and the user would wait for the device
// to stop. So with input waiting, the next wake-up comes only after a
// timer's tick, which comes after the input; and what the wake-ups changed
// is repainted here, at once after a quiet spell and then a frame at a time.
void PortWatchImpl::ReadyAfterTheUser() {
  const DWORD waiting = HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT));
  if ((waiting & QS_INPUT) != 0 && SetTimer(window, kAfterInputTimer, USER_TIMER_MINIMUM, nullptr)) return;
  const DWORD now = GetTickCount();
  if ((waiting & QS_PAINT) != 0 && now - lastFrame >= kFrameMs) {
    lastFrame = now;
    EnumThreadWindows(GetCurrentThreadId(), RepaintNow, 0);
  }
  Ready();
}

void PortWatchImpl::RestOver() {
  resting = false;
  if (thread == nullptr) return;
  if (wakeWhileResting) {
    wakeWhileResting = false;
    threadWaits = false;
    Arrived();
  } else if (threadWaits) {
    Ready();
  }
}

void PortWatchImpl::Ready() {
  threadWaits = false;
  SetEvent(again);
}

TPortWatch::TPortWatch(TForm* owner) : TComponent(owner), impl_(std::make_unique<PortWatchImpl>()) {
  impl_->owner = this;
}

TPortWatch::~TPortWatch() {
  Stop();
  if (impl_->window != nullptr) DestroyWindow(impl_->window);
}

void TPortWatch::Watch(std::intptr_t waitable) {
  if (impl_->thread != nullptr && impl_->watched == waitable) return;
  Stop();
  if (waitable < 0) return;
  PortWatchImpl& w = *impl_;
  if (w.window == nullptr) {
    w.window = CreateWindowExW(0, WatchClassName(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Instance(), nullptr);
    if (w.window == nullptr) return;
    SetWindowLongPtrW(w.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&w));
  }
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, reinterpret_cast<HANDLE>(waitable), process, &w.port, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    w.port = nullptr;
    return;
  }
  w.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  w.again = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ++w.round;
  if (w.stop != nullptr && w.again != nullptr && SetCommMask(w.port, EV_RXCHAR)) {
    w.thread = CreateThread(nullptr, 0, PortWatchImpl::Wait, &w, 0, nullptr);
  }
  if (w.thread == nullptr) {
    Stop();
    return;
  }
  w.watched = waitable;
}

void TPortWatch::Stop() {
  PortWatchImpl& w = *impl_;
  if (w.window != nullptr) {
    KillTimer(w.window, kRestTimer);
    KillTimer(w.window, kAfterInputTimer);
  }
  w.resting = false;
  w.wakeWhileResting = false;
  w.threadWaits = false;
  if (w.thread != nullptr) {
    SetEvent(w.stop);
    // Ends a wait on the port at once, where cancelling alone may not.
    SetCommMask(w.port, 0);
    WaitForSingleObject(w.thread, INFINITE);
    CloseHandle(w.thread);
    w.thread = nullptr;
  }
  for (HANDLE* h : {&w.port, &w.stop, &w.again}) {
    if (*h != nullptr) CloseHandle(*h);
    *h = nullptr;
  }
  w.watched = -1;
}

bool TPortWatch::Watching() const { return impl_->thread != nullptr; }

void TPortWatch::Rest(int milliseconds) {
  PortWatchImpl& w = *impl_;
  if (w.thread == nullptr || milliseconds <= 0) return;
  w.resting = true;
  SetTimer(w.window, kRestTimer, static_cast<UINT>(milliseconds), nullptr);
}

bool TPortWatch::Resting() const { return impl_->resting; }

}  // namespace toolkit
