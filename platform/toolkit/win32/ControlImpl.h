// What the Win32 backend keeps behind each toolkit object. Only the backend
// and tests that look at real windows include this.
#pragma once

#include <windows.h>

namespace toolkit {

class TControl;
class TForm;
struct FormImpl;

// A child window of a form. The window's property kControlProp points back
// here, so that the form can hand the notifications it receives on.
struct ControlImpl {
  ControlImpl() = default;
  ControlImpl(const ControlImpl&) = delete;
  ControlImpl& operator=(const ControlImpl&) = delete;
  virtual ~ControlImpl();

  // Takes on a newly made window: marks it as ours and remembers it.
  void Attach(HWND window);

  // A WM_COMMAND notification the control sent its form.
  virtual void Command(WORD /*code*/) {}
  // The colours of a control that asks its form (WM_CTLCOLORSTATIC); the
  // brush to paint with, or nullptr for the system's default.
  virtual HBRUSH StaticColors(HDC /*dc*/, const FormImpl& /*form*/) { return nullptr; }

  HWND hwnd = nullptr;
  // The control the window stands for, which lays it out again when its
  // form's scale changes.
  TControl* control = nullptr;
  // The place and size the form gave, in the stored form's pixels (at 96
  // dots per inch); the window has them scaled to its form's DPI.
  RECT bounds{};
};

// The control behind a child window of ours, or nullptr.
ControlImpl* ControlOf(HWND window);

struct FormImpl {
  TForm* form = nullptr;
  HWND hwnd = nullptr;
  HBRUSH background = nullptr;  // a system colour brush, never deleted
  COLORREF backgroundColor = 0;
  bool shownOnce = false;
  // The window's scale, which its controls and fonts are laid out for, and
  // its outer size as stored (at 96 dots per inch).
  UINT dpi = 96;
  SIZE storedSize{};
  // The control that had the focus when the window was last deactivated,
  // given it back when the window is active again.
  HWND lastFocus = nullptr;
};

struct TimerImpl {
  UINT_PTR id = 0;
};

}  // namespace toolkit
