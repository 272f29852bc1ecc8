// Counts the paint events that reach one widget, or, set on the
// application, every widget: a benchmark tells from it whether a step
// repainted anything at all.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace kv36::bench {

class PaintCounter : public QObject {
 public:
  // Watches `target` (a widget, or the application for all widgets) for
  // as long as the counter lives.
  explicit PaintCounter(QObject* target);
  ~PaintCounter() override;

  int Count() const { return count_; }
  // Called at each paint event, before it is painted.
  std::function<void()> onPaint;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QObject* target_;
  int count_ = 0;
};

// The viewport of a window's received view, where its text is painted.
QWidget* ReceivedViewport(class WindowOnPty& window);

}  // namespace kv36::bench
