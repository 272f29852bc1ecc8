// The port's wake-up as the eye meets it: what the wake-up put into a
// view is on screen before the event loop goes on to anything else, so an
// echoed byte does not wait behind the loop's other work.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "TestForm.h"
#include "toolkit/TPortWatch.h"
#include "toolkit/qt/ControlImpl.h"
#include "toolkit/qt/LineView.h"

namespace {

// Notes how many times the view had been painted when the event loop
// delivered it an event posted from the wake-up.
class AfterTheWake : public QObject {
 public:
  explicit AfterTheWake(const toolkit::LineView& view) : view_(view) {}
  int paintsSeen = -1;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    paintsSeen = view_.PaintCount();
    return true;
  }

 private:
  const toolkit::LineView& view_;
};

TEST(PortWatchQt, WhatAWakeUpAddsIsPaintedBeforeTheLoopGoesOn) {
  auto form = toolkit::CreateForm<TTestForm>();
  form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Impl().window));
  toolkit::TMemo& memo = *form->meShown;
  auto* view = dynamic_cast<toolkit::LineView*>(memo.Impl().widget.data());
  ASSERT_NE(view, nullptr);
  memo.Lines().Clear();
  memo.Lines().Add("");
  // A quiet spell, longer than the view's frame: the byte is the first
  // news after it.
  QTest::qWait(100);

  int ends[2];
  ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
  AfterTheWake after(*view);
  int paintsBefore = -1;
  toolkit::TPortWatch watch(form.get());
  watch.OnData = [&](toolkit::TObject*) {
    char byte = 0;
    if (read(ends[0], &byte, 1) != 1) return;
    // The last line rewritten, as a byte arriving rewrites it.
    paintsBefore = view->PaintCount();
    memo.Lines().Delete(memo.Lines().Count() - 1);
    memo.Lines().Add(std::string(1, byte));
    QCoreApplication::postEvent(&after, new QEvent(QEvent::User));
  };
  watch.Watch(ends[0]);
  ASSERT_EQ(write(ends[1], "a", 1), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return after.paintsSeen >= 0; }, 2000));
  EXPECT_GT(after.paintsSeen, paintsBefore) << "the byte was painted only after the loop had gone on";
  EXPECT_EQ(memo.Lines()[memo.Lines().Count() - 1], "a");

  watch.Stop();
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
