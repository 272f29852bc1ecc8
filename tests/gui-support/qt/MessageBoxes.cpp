/*
 * Watcher's timer calls Look, which records a message box on the first pass that sees it and
 * answers it on a later one. Since the timer also fires inside a box's own event loop, code
 * blocked in that box gets going again.
 */
#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

namespace {

constexpr const char* kSeenAt = "kv36TestSeenAt";

}  // namespace

struct MessageBoxes::Watcher {
  QTimer timer;
};

MessageBoxes::MessageBoxes(std::chrono::milliseconds answerAfter)
    : answerAfter_(answerAfter), watcher_(std::make_unique<Watcher>()) {
  watcher_->timer.setInterval(1);
  // Capturing this is sound because watcher_ owns the timer, so the connection ends with this
  // object.
  QObject::connect(&watcher_->timer, &QTimer::timeout, [this] { Look(); });
  watcher_->timer.start();
}

// Defined here because unique_ptr needs the complete Watcher to delete it.
MessageBoxes::~MessageBoxes() = default;

void MessageBoxes::Look() {
  // One clock for all instances, so stored times stay comparable.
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
