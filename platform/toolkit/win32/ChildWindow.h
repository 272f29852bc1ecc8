// Makes the child windows behind a form's controls.
#pragma once

#include <windows.h>

namespace toolkit {

class TForm;

// A visible child window of the form's window, of a system or our own
// class, with an id of its own among the form's children.
HWND CreateChildWindow(TForm* owner, const wchar_t* className, DWORD style, DWORD exStyle = 0);

}  // namespace toolkit
