// Real input for the Win32 backend's tests: keys and the mouse go through
// SendInput, so that they reach the window with the focus, or the one under
// the pointer, through the message loop as a user's do.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace input {

// Types each UTF-16 unit as a key of its own (as an input method does).
void TypeUnits(const std::wstring& units);

// Presses the keys in order, then lets them go in the opposite order:
// {VK_CONTROL, 'C'} is Ctrl+C.
void PressKeys(std::initializer_list<WORD> keys);

// Mouse buttons at a point of a window's client area.
void MoveTo(HWND window, POINT at);
void LeftDown(HWND window, POINT at);
void LeftUp(HWND window, POINT at);
void LeftClick(HWND window, POINT at);
void RightClick(HWND window, POINT at);
void ShiftClick(HWND window, POINT at);
// Turns the wheel over a point of a window; positive is away from the user.
void Wheel(HWND window, POINT at, int delta);

// While it exists, answers the next popup menu that opens with a key (its
// item's underlined letter), and notes what the menu held.
class MenuChoice {
 public:
  explicit MenuChoice(WORD key);
  ~MenuChoice();
  MenuChoice(const MenuChoice&) = delete;
  MenuChoice& operator=(const MenuChoice&) = delete;

  void Look();

  bool seen = false;
  // The items, separators left out, and whether each is greyed.
  std::vector<std::wstring> items;
  std::vector<bool> grayed;

 private:
  WORD key_;
  UINT_PTR timer_ = 0;
};

// The clipboard's Unicode text, or "(none)" when it holds none.
std::wstring ClipboardText();
void ClearClipboard();

}  // namespace input
