// What a key press types, for the memos' OnKeyPress.
#pragma once

#include <QKeyEvent>
#include <QString>

namespace toolkit {

class TMemo;

// The text a key press types. Ctrl with a letter (or one of @ [ \ ] ^ _)
// types its control character, as a terminal's keyboard does; platforms
// differ in whether they report it that way themselves.
QString TypedText(const QKeyEvent& event);

// Whether the key moves the focus (Tab, Shift+Tab) rather than typing.
bool IsFocusKey(const QKeyEvent& event);

}  // namespace toolkit
