// The events a screen reader's WinEvent hook gets from the line view: a
// value change for lines that changed, none for a rewrite that left them as
// they were, and the caret's and the selection's moves. The hook runs in
// this process, from a DLL (EventRecorder.h), the one way Wine delivers them.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "EventRecorder.h"
#include "Input.h"
#include "MessageBoxes.h"
#include "NativeProbe.h"
#include "TestForm.h"
#include "toolkit/win32/ControlImpl.h"

namespace {

using namespace std::chrono_literals;

class AccessEventsWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    form = toolkit::CreateForm<TTestForm>();
    form->Show();
    ASSERT_TRUE(probe::WaitUntilShown(*form));
    view = form->meShown->Impl().hwnd;
    form->meShown->Lines().Add("first");
    RunEventsFor(20ms);
    ASSERT_TRUE(StartRecordingEvents(view));
  }
  void TearDown() override { StopRecordingEvents(); }

  // How many of the events so far were this one.
  static int Seen(DWORD event, LONG object) {
    std::vector<RecordedEvent> events(4096);
    const int count = std::min(RecordedEvents(events.data(), static_cast<int>(events.size())), 4096);
    return static_cast<int>(std::count_if(events.begin(), events.begin() + count, [&](const RecordedEvent& e) {
      return e.event == event && e.object == object && e.child == CHILDID_SELF;
    }));
  }

  std::unique_ptr<TTestForm> form;
  HWND view = nullptr;
};

TEST_F(AccessEventsWin32, ChangedLinesChangeTheValueAndAnIdleRewriteDoesNot) {
  toolkit::TStrings& lines = form->meShown->Lines();
  for (int poll = 0; poll < 3; ++poll) {
    lines.Delete(lines.Count() - 1);
    lines.Add("first");
    RunEventsFor(20ms);
  }
  EXPECT_EQ(Seen(EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT), 0) << "a rewrite to the same text is no change";

  lines.Add("second");
  lines.Add("third");
  RunEventsFor(20ms);
  EXPECT_EQ(Seen(EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT), 1) << "one event for the batch";
  EXPECT_EQ(Seen(EVENT_OBJECT_TEXTSELECTIONCHANGED, OBJID_CLIENT), 0);
}

TEST_F(AccessEventsWin32, TheCaretAndTheSelectionTellTheirMoves) {
  form->meShown->Lines().Add("second");
  form->meShown->SetFocus();
  RunEventsFor(20ms);
  const int caretMovesBefore = Seen(EVENT_OBJECT_LOCATIONCHANGE, OBJID_CARET);
  input::PressKeys({VK_CONTROL, VK_HOME});
  EXPECT_EQ(Seen(EVENT_OBJECT_TEXTSELECTIONCHANGED, OBJID_CLIENT), 0) << "the caret was at the start already";
  input::PressKeys({VK_CONTROL, VK_END});
  input::PressKeys({VK_UP});
  EXPECT_GE(Seen(EVENT_OBJECT_LOCATIONCHANGE, OBJID_CARET), caretMovesBefore + 2);
  EXPECT_EQ(Seen(EVENT_OBJECT_TEXTSELECTIONCHANGED, OBJID_CLIENT), 2);
  input::PressKeys({VK_SHIFT, VK_HOME});
  EXPECT_EQ(Seen(EVENT_OBJECT_TEXTSELECTIONCHANGED, OBJID_CLIENT), 3);
  input::PressKeys({VK_SHIFT, VK_HOME});
  EXPECT_EQ(Seen(EVENT_OBJECT_TEXTSELECTIONCHANGED, OBJID_CLIENT), 3) << "a key that moves nothing tells nothing";
}

}  // namespace
