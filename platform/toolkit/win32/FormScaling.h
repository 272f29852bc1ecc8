// A form laid out for its window's scale: the stored form's places, sizes
// and fonts are at 96 dots per inch, and each window gets them multiplied
// by its DPI / 96, when it is made and again when it moves to a monitor of
// another scale.
#pragma once

#include <windows.h>

namespace toolkit {

struct ControlImpl;
struct FormImpl;

// The DPI a window of a form is laid out for: its form's.
UINT LayoutDpi(HWND window);

// Puts the control's window at its stored bounds, scaled.
void PlaceControl(const ControlImpl& control);

// Sizes the form's window so that its client area is the stored one,
// scaled, inside the frame of that scale; its position stays.
void PlaceForm(const FormImpl& form);

// The outer size the form's window has at `dpi`.
SIZE FormSizeAt(const FormImpl& form, UINT dpi);

// Lays the form out again at a new scale, in the window rectangle the
// system suggests for it there.
void RescaleForm(FormImpl& form, UINT dpi, const RECT& suggested);

}  // namespace toolkit
