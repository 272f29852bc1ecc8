/*
 * Answers the window tests from the Qt widgets that Impl() hands out, leaving the waits and clicks
 * to QTest; apart from Later, the functions need those widgets to exist already.
 */
#include <QAbstractScrollArea>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "WindowProbe.h"
#include "toolkit/qt/ControlImpl.h"

bool WaitShown(toolkit::TForm& form) { return QTest::qWaitForWindowExposed(form.Impl().window); }

bool WaitActive(toolkit::TForm& form) { return QTest::qWaitForWindowActive(form.Impl().window); }

Extent ClientSize(toolkit::TForm& form) {
  return {form.Impl().window->width(), form.Impl().window->height()};
}

Extent TextExtent(toolkit::TControl& control) {
  QWidget* widget = control.Impl().widget;
  QFontMetrics metrics(widget->font());
  // The height is the font's, whatever the text holds; a widget without a text property yields an
  // empty string and so a width of 0.
  return {metrics.horizontalAdvance(widget->property("text").toString()), metrics.height()};
}

bool FixedPitch(toolkit::TControl& control) {
  return QFontInfo(control.Impl().widget->font()).fixedPitch();
}

// windowHandle() is null until the widget has a native window, so the form must have been shown
// first.
void CloseByCloseBox(toolkit::TForm& form) { form.Impl().window->windowHandle()->close(); }

void ClickIn(toolkit::TControl& control) {
  QWidget* widget = control.Impl().widget;
  // A scroll area takes its clicks in its viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) widget = area->viewport();
  QTest::mouseClick(widget, Qt::LeftButton);
}

void Later(std::chrono::milliseconds delay, std::function<void()> what) {
  QTimer::singleShot(delay, std::move(what));
}
