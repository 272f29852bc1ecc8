// A push button. A disabled button cannot be clicked.
#pragma once

#include <string>

#include "toolkit/TControl.h"

namespace toolkit {

class TButton : public TControl {
 public:
  static constexpr const char* kClassName = "TButton";
  explicit TButton(TForm* owner);

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  // Presses the button as a click would; does nothing while it is disabled.
  void Click();

  TNotifyEvent OnClick;
};

}  // namespace toolkit
