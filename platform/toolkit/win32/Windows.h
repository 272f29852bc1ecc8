// The backend's own bookkeeping of its windows: the forms alive, the main
// one, the message boxes up, and the message loop they all share.
#pragma once

#include <windows.h>

namespace toolkit {

class TForm;
struct FormImpl;

// The module the backend's window classes belong to.
HINSTANCE Instance();

// Registers the form's window class once; returns its name.
const wchar_t* FormClassName();

// The forms whose windows exist, in the order they were made.
void AddLiveForm(FormImpl* form);
void RemoveLiveForm(FormImpl* form);
FormImpl* FormOfWindow(HWND window);

// The form whose closing ends the message loop of TApplication::Run; until
// Run names one, the first form made that still exists.
void SetMainForm(TForm* form);
FormImpl* MainForm();
bool MainFormRunning();

// Sends one message where it belongs: Tab, Shift+Tab and the arrows move
// the focus between a form's controls as in a dialog, the wheel goes to the
// window under the pointer, all else goes to its window.
void DispatchOne(MSG& msg);

// The message box on top among those of this thread (the one that takes
// input), or nullptr.
HWND TopMessageBox();

}  // namespace toolkit
