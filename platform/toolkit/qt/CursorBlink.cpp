#include "toolkit/qt/CursorBlink.h"

#include <QApplication>
#include <QEvent>

namespace toolkit {

CursorBlinkTimeout::CursorBlinkTimeout(std::chrono::milliseconds idle)
    : flashTime_(QApplication::cursorFlashTime()) {
  idle_.setSingleShot(true);
  idle_.setInterval(idle);
  connect(&idle_, &QTimer::timeout, this, [this] { Rest(); });
  qApp->installEventFilter(this);
  idle_.start();
}

CursorBlinkTimeout::~CursorBlinkTimeout() {
  qApp->removeEventFilter(this);
  if (resting_) QApplication::setCursorFlashTime(flashTime_);
}

bool CursorBlinkTimeout::eventFilter(QObject* /*watched*/, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
      Wake();
      break;
    default:
      break;
  }
  return false;
}

void CursorBlinkTimeout::Wake() {
  if (resting_) {
    resting_ = false;
    // Text controls take up the blinking again at once, cursor shown.
    QApplication::setCursorFlashTime(flashTime_);
  }
  idle_.start();
}

void CursorBlinkTimeout::Rest() {
  if (resting_ || flashTime_ <= 0) return;
  resting_ = true;
  // A flash time of 0 leaves every text cursor shown, without a timer.
  QApplication::setCursorFlashTime(0);
}

}  // namespace toolkit
