// A visible control on a form: its place, size, state, font and focus.
//
// Positions are in pixels of the form's client area. The native widget is
// the backend's business; this header names no toolkit type.
#pragma once

#include <memory>
#include <string>

#include "toolkit/TComponent.h"
#include "toolkit/TFont.h"

namespace toolkit {

struct ControlImpl;  // the backend's widget behind a control

class TControl : public TComponent {
 public:
  ~TControl() override;

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int left, int top, int width, int height);

  bool Enabled() const;
  void SetEnabled(bool enabled);

  // Whether Tab reaches the control. A control without a tab stop still
  // takes the focus when clicked.
  bool TabStop() const;
  void SetTabStop(bool tabStop);
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);

  void SetFocus();
  bool Focused() const;

  // The name a screen reader gives the control, never shown; empty for
  // none. A backend reads it whenever it is asked.
  const std::string& AccessibleName() const { return accessibleName_; }
  void SetAccessibleName(const std::string& name) { accessibleName_ = name; }

  ControlImpl& Impl() const { return *impl_; }

 protected:
  TControl(TForm* owner, std::unique_ptr<ControlImpl> impl);
  // Run after the font has changed and after SetBounds, for controls whose
  // size follows their content rather than what they are given.
  virtual void FontChanged() {}
  virtual void BoundsChanged() {}

 private:
  std::unique_ptr<ControlImpl> impl_;
  TFont font_;
  int tabOrder_ = -1;
  std::string accessibleName_;
};

}  // namespace toolkit
