// The editable memo on the Win32 backend is a system EDIT: what it holds
// for screen readers and the user is its lines joined by CR LF, each
// control byte as its picture, and it keeps no undo.
#include <gtest/gtest.h>

#include <memory>

#include "Input.h"
#include "NativeProbe.h"
#include "TestForm.h"
#include "toolkit/win32/ControlImpl.h"
#include "win32/WindowText.h"

namespace {

TEST(MemoEditWin32, ShowsItsLinesJoinedByCrLfWithControlBytesAsPictures) {
  auto form = toolkit::CreateForm<TTestForm>();
  HWND edit = form->meTyped->Impl().hwnd;
  wchar_t name[16] = {};
  GetClassNameW(edit, name, 16);
  ASSERT_STREQ(name, L"Edit");

  form->meTyped->Lines().Add("a\rb\nc");
  form->meTyped->Lines().Add("");
  form->meTyped->Lines().Add("\x01\x7F\xE9\x80");
  EXPECT_EQ(WindowText(edit), L"a\u240Db\u240Ac\r\n\r\n\u2401\u2421\u00E9\u20AC");
}

TEST(MemoEditWin32, KeepsNoUndo) {
  auto form = toolkit::CreateForm<TTestForm>();
  form->Show();
  ASSERT_TRUE(probe::WaitUntilShown(*form));
  form->meTyped->SetFocus();
  HWND edit = form->meTyped->Impl().hwnd;
  form->meTyped->Lines().Add("from the program");
  SendMessageW(edit, EM_SETSEL, 0, -1);
  input::TypeUnits(L"typed");
  EXPECT_EQ(SendMessageW(edit, EM_CANUNDO, 0, 0), FALSE);
  // As the EDIT's own context menu asks for it.
  SendMessageW(edit, WM_UNDO, 0, 0);
  EXPECT_EQ(LinesOf(*form->meTyped), std::vector<std::string>{"typed"});
}

}  // namespace
