#include "toolkit/win32/ChildWindow.h"

#include "toolkit/TForm.h"
#include "toolkit/win32/ControlImpl.h"
#include "toolkit/win32/Windows.h"

namespace toolkit {

HWND CreateChildWindow(TForm* owner, const wchar_t* className, DWORD style, DWORD exStyle) {
  // Ids from 100 on, clear of IDOK and IDCANCEL.
  static UINT_PTR nextId = 100;
  // Siblings clip each other, so that a control drawn later never paints
  // over one that overlaps it.
  return CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                         owner->Impl().hwnd, reinterpret_cast<HMENU>(nextId++), Instance(), nullptr);
}

}  // namespace toolkit
