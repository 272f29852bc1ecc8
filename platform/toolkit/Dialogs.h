// The modal message box.
#pragma once

#include <string>

namespace toolkit {

// Shows text (Windows-1252) with an OK button and returns once it is
// dismissed. The box is modal: the program's windows take no input while it
// is up, but the message loop goes on, so timers keep firing.
void ShowMessage(const std::string& text);

// Whether a box from ShowMessage is on screen now, so that periodic work
// can hold back instead of piling further boxes over it.
bool MessageBoxShowing();

}  // namespace toolkit
