// ShowMessage on the Win32 backend: a modal box over the main window,
// titled with the application's title, its text shown as given, while the
// form's timers keep firing.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "MessageBoxes.h"
#include "NativeProbe.h"
#include "TestForm.h"
#include "toolkit/Dialogs.h"
#include "toolkit/win32/ControlImpl.h"

namespace {

using namespace std::chrono_literals;

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (wcscmp(name, L"#32770") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

HWND BoxUp() {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
  return box;
}

TEST(MessageBoxWin32, IsModalOverTheMainWindowWhileTimersKeepFiring) {
  auto form = toolkit::CreateForm<TTestForm>();
  form->Show();
  ASSERT_TRUE(probe::WaitUntilShown(*form));
  HWND main = form->Impl().hwnd;
  struct Tick {
    bool boxShowing;
    HWND owner;
    bool mainEnabled;
  };
  std::vector<Tick> ticks;
  form->tiTick->OnTimer = [&ticks, main](toolkit::TObject*) {
    HWND box = BoxUp();
    ticks.push_back({toolkit::MessageBoxShowing(), box ? GetWindow(box, GW_OWNER) : nullptr,
                     IsWindowEnabled(main) != FALSE});
  };
  form->tiTick->SetEnabled(true);  // every 20 ms

  MessageBoxes boxes(300ms);
  toolkit::ShowMessage("Port caf\xE9 & co is busy");
  EXPECT_FALSE(toolkit::MessageBoxShowing());
  form->tiTick->SetEnabled(false);

  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], "Port caf\u00E9 & co is busy");
  EXPECT_EQ(boxes.Title(0), "KV36");
  // 300 ms at 20 ms a tick gives about 15; 3 leaves room for a loaded
  // machine. No tick comes before the box: no loop ran before it.
  ASSERT_GE(ticks.size(), 3u);
  for (const Tick& tick : ticks) {
    EXPECT_TRUE(tick.boxShowing);
    EXPECT_EQ(tick.owner, main);
    EXPECT_FALSE(tick.mainEnabled) << "the box is modal";
  }
  EXPECT_TRUE(IsWindowEnabled(main));
}

}  // namespace
