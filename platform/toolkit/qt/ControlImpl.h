// What the Qt backend keeps behind each toolkit object. Only the backend and
// tests that look at real widgets include this.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "toolkit/qt/FormWindow.h"

namespace toolkit {

class TForm;

struct ControlImpl {
  explicit ControlImpl(QWidget* w) : widget(w) {}
  virtual ~ControlImpl() { delete widget.data(); }
  // Guarded: the window deletes its children if it goes first.
  QPointer<QWidget> widget;
};

struct FormImpl {
  FormWindow* window = nullptr;
  int outerWidth = 0;
  int outerHeight = 0;
};

struct TimerImpl {
  QTimer timer;
};

}  // namespace toolkit
