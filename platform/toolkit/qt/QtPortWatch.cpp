#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <chrono>

#include "toolkit/TPortWatch.h"

namespace toolkit {

namespace {

// A wake-up that comes this long after the one before it is the first
// after a quiet spell, not one of a burst's.
constexpr std::chrono::milliseconds kQuietSpell{16};

// What the first wake-up after a quiet spell changed goes on screen before
// it returns, not a turn or two of the event loop later: the views'
// changes queued meanwhile are taken in, and the windows' pending repaints
// done, now. That is the work the loop would do next, done once, so that a
// byte the device echoes shows without waiting behind whatever else the
// loop has to dispatch first. The wake-ups that follow it closely, a
// burst's, leave their paints to the loop as before.
void ShowWhatTheWakeChanged() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible()) QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
  }
}

}  // namespace

struct PortWatchImpl {
  std::intptr_t watched = -1;
  QSocketNotifier* notifier = nullptr;
  // How many OnData calls are running (a box in one runs a nested loop, in
  // which the notifier may fire again): a notifier is not deleted in its
  // own signal.
  int running = 0;
  QTimer rest;
  std::chrono::steady_clock::time_point lastWake{};
};

TPortWatch::TPortWatch(TForm* owner) : TComponent(owner), impl_(std::make_unique<PortWatchImpl>()) {
  impl_->rest.setSingleShot(true);
  QObject::connect(&impl_->rest, &QTimer::timeout, [this] {
    if (impl_->notifier != nullptr) impl_->notifier->setEnabled(true);
  });
}

TPortWatch::~TPortWatch() { Stop(); }

void TPortWatch::Watch(std::intptr_t waitable) {
  if (impl_->notifier != nullptr && impl_->watched == waitable) return;
  Stop();
  if (waitable < 0) return;
  impl_->watched = waitable;
  impl_->notifier = new QSocketNotifier(static_cast<qintptr>(waitable), QSocketNotifier::Read);
  QObject::connect(impl_->notifier, &QSocketNotifier::activated, [this] {
    ++impl_->running;
    const auto now = std::chrono::steady_clock::now();
    const bool afterQuiet = now - impl_->lastWake >= kQuietSpell;
    impl_->lastWake = now;
    if (OnData) OnData(this);
    // Still counted as running: what it dispatches may stop the watch.
    if (afterQuiet) ShowWhatTheWakeChanged();
    --impl_->running;
  });
}

void TPortWatch::Stop() {
  impl_->rest.stop();
  QSocketNotifier* notifier = impl_->notifier;
  impl_->notifier = nullptr;
  impl_->watched = -1;
  if (notifier == nullptr) return;
  notifier->setEnabled(false);
  notifier->disconnect();
  if (impl_->running > 0) {
    notifier->deleteLater();
  } else {
    delete notifier;
  }
}

bool TPortWatch::Watching() const { return impl_->notifier != nullptr; }

void TPortWatch::Rest(int milliseconds) {
  if (impl_->notifier == nullptr || milliseconds <= 0) return;
  impl_->notifier->setEnabled(false);
  impl_->rest.start(milliseconds);
}

bool TPortWatch::Resting() const { return impl_->rest.isActive(); }

}  // namespace toolkit
