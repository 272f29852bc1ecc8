// The top-level window of a form: passes showing, closing and its
// controls' notifications to the form and its controls.
#pragma once

#include <windows.h>

namespace toolkit {

struct FormImpl;

// Makes the (hidden) window of a form.
HWND CreateFormWindow(FormImpl& form);

// Closes the form as its close box does: OnClose decides, the window hides,
// and the main form's closing ends the message loop.
void CloseForm(FormImpl& form);

}  // namespace toolkit
