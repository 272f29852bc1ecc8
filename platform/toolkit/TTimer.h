// A timer whose OnTimer the message loop calls about once per Interval.
//
// It fires in nested loops too, such as the one a message box runs.
#pragma once

#include <memory>

#include "toolkit/TComponent.h"

namespace toolkit {

struct TimerImpl;

class TTimer : public TComponent {
 public:
  static constexpr const char* kClassName = "TTimer";
  explicit TTimer(TForm* owner);
  ~TTimer() override;

  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  TNotifyEvent OnTimer;

 private:
  void Restart();

  std::unique_ptr<TimerImpl> impl_;
  int interval_ = 1000;
  bool enabled_ = true;
};

}  // namespace toolkit
