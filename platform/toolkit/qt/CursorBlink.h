// A text cursor blinks while someone is at the window, and stands still
// once nobody has typed, clicked or scrolled for a while: an idle window
// then draws nothing at all, as one left open all day on a bench should.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace toolkit {

class CursorBlinkTimeout : public QObject {
 public:
  // Watches the whole application; the cursor rests after `idle`.
  explicit CursorBlinkTimeout(std::chrono::milliseconds idle);
  ~CursorBlinkTimeout() override;

  bool Resting() const { return resting_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Wake();
  void Rest();

  QTimer idle_;
  int flashTime_;
  bool resting_ = false;
};

}  // namespace toolkit
