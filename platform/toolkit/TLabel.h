// One line of text on a form.
#pragma once

#include <string>

#include "toolkit/TControl.h"

namespace toolkit {

class TLabel : public TControl {
 public:
  static constexpr const char* kClassName = "TLabel";
  explicit TLabel(TForm* owner);

  // The caption is Windows-1252 text.
  std::string Caption() const;
  void SetCaption(const std::string& caption);

  // An auto-sized label fits its text, whatever size it was given, so that
  // a face with other metrics never clips it.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);

 protected:
  void FontChanged() override;
  void BoundsChanged() override;

 private:
  void FitText();

  bool autoSize_ = true;
};

}  // namespace toolkit
