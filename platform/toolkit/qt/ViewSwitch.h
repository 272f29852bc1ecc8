// F6 and Shift+F6 move the focus to the next and the previous memo of a
// window, whether or not Tab reaches it: the keyboard's way into a view
// that keeps out of the Tab order, such as a received view.
#pragma once

class QWidget;

namespace toolkit {

void InstallViewSwitch(QWidget& window);

}  // namespace toolkit
