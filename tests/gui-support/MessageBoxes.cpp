/*
 * Polls the top-level widgets on a timer, notes each visible message box when first seen, and
 * clicks its OK on a later pass once the delay is over.
 */
#include "MessageBoxes.h"

#include <QApplication>
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>

namespace {

// The mark is kept on the box itself, so it goes when the box does.
constexpr const char* kSeenAt = "kv36TestSeenAt";

}  // namespace

MessageBoxes::MessageBoxes(std::chrono::milliseconds answerAfter) : answerAfter_(answerAfter) {
  timer_.setInterval(1);
  connect(&timer_, &QTimer::timeout, this, &MessageBoxes::Look);
  timer_.start();
}

MessageBoxes::~MessageBoxes() = default;

void MessageBoxes::Look() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  int onScreen = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (!box || !box->isVisible()) continue;
    ++onScreen;
    QVariant seen = box->property(kSeenAt);
    if (!seen.isValid()) {
      box->setProperty(kSeenAt, clock.elapsed());
      texts_.push_back(box->text().toStdString());
      titles_.push_back(box->windowTitle().toStdString());
    } else if (clock.elapsed() - seen.toLongLong() >= answerAfter_.count()) {
      box->button(QMessageBox::Ok)->click();
    }
  }
  mostAtOnce_ = std::max(mostAtOnce_, onScreen);
}

void RunEventsFor(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec();
}
