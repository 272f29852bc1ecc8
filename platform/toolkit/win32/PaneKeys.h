// F6 moves the keyboard focus from one memo of a form to the next (and
// Shift+F6 back), so that a read-only view without a tab stop can be
// reached, and left, without the mouse.
#pragma once

#include <windows.h>

namespace toolkit {

// Takes an F6 key for the form it was typed in; false for any other message.
bool HandlePaneKey(const MSG& msg);

}  // namespace toolkit
