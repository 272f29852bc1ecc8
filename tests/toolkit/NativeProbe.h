// What a toolkit object looks like in the backend's own windows, read from
// them directly, so that the same tests hold both backends to the same
// behaviour. Texts are UTF-8.
#pragma once

#include <string>

#include "toolkit/TControl.h"
#include "toolkit/TForm.h"
#include "toolkit/TMemo.h"

namespace probe {

// The text the native window holds: a caption, a button's label (with its
// shortcut marks, if any), a label's text.
std::string ShownText(const toolkit::TControl& control);
std::string ShownCaption(const toolkit::TForm& form);

// Whether the text is shown as it is: never as markup, '&' never taken as
// the mark of a shortcut letter.
bool ShowsPlainText(const toolkit::TControl& control);

// The font the native window draws with.
bool ShownBold(const toolkit::TControl& control);
int ShownPixelHeight(const toolkit::TControl& control);

// The width and height the native font needs for one line of text.
int TextWidth(const toolkit::TControl& control, const std::string& text);
int TextHeight(const toolkit::TControl& control);
// The width of the native window itself.
int NativeWidth(const toolkit::TControl& control);

// How a memo lays out its lines.
bool ShownWrapping(const toolkit::TMemo& memo);
bool ShownHorizontalBar(const toolkit::TMemo& memo);
bool ShownVerticalBar(const toolkit::TMemo& memo);

// Waits until the window system shows the form; false after a few seconds.
bool WaitUntilShown(toolkit::TForm& form);

// A click with the pointer (pressed and released) in the middle of the
// control, as a user makes it.
void ClickWithMouse(toolkit::TControl& control);

}  // namespace probe
