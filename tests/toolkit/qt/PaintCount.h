// Counts the paint events that reach one widget, for as long as it lives.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};
