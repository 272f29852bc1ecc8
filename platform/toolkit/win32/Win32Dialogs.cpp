#include "toolkit/Dialogs.h"
#include "toolkit/TApplication.h"
#include "toolkit/win32/ControlImpl.h"
#include "toolkit/win32/Text.h"
#include "toolkit/win32/Windows.h"

namespace toolkit {
namespace {

int boxesShowing = 0;

// A box is owned by the box it comes over, if one is up, so that closing
// it hands the input back to that box and not to the window beneath;
// otherwise by the main window once it is on screen.
HWND BoxOwner() {
  if (boxesShowing > 0) {
    if (HWND box = TopMessageBox()) return box;
  }
  FormImpl* main = MainForm();
  return main && IsWindowVisible(main->hwnd) ? main->hwnd : nullptr;
}

}  // namespace

void ShowMessage(const std::string& text) {
  const std::wstring title = TextToWide(Application ? Application->Title() : std::string());
  HWND owner = BoxOwner();
  // Without a window to own it (while the main window is still being
  // made), the box still disables every window of the program.
  const UINT modality = owner ? MB_APPLMODAL : MB_TASKMODAL;
  ++boxesShowing;
  // MessageBoxW runs a nested message loop: timers keep firing while it is up.
  MessageBoxW(owner, TextToWide(text).c_str(), title.c_str(), MB_OK | modality);
  --boxesShowing;
}

bool MessageBoxShowing() { return boxesShowing > 0; }

}  // namespace toolkit
