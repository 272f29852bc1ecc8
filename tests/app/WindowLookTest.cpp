// What the user sees once the window is up: caption, place, every control's
// text, geometry, state and font, the focus, and the views' first lines.
// The scale over the received view's columns: WindowLookQtTest.cpp.
#include "WindowFixture.h"
#include "WindowProbe.h"

namespace {

struct ControlCase {
  const char* name;
  std::string text;  // caption, or "" for a memo
  int left, top, width, height;  // width and height < 0: sized to its text
  bool enabled;
  const char* font;
  int fontHeight;
};

toolkit::TControl* Find(TKV36f1& form, const std::string& name) {
  return dynamic_cast<toolkit::TControl*>(form.FindComponent(name));
}

std::string TextOf(toolkit::TControl* control) {
  if (auto* label = dynamic_cast<toolkit::TLabel*>(control)) return label->Caption();
  if (auto* button = dynamic_cast<toolkit::TButton*>(control)) return button->Caption();
  return "";
}

const std::string kArtifact = "<- Artifact of program's development";

const ControlCase kControls[] = {
    {"laVersion", "Version: 2 Apr 10", 24, 256, -1, -1, true, "MS Sans Serif", -11},
    {"laArtifact", kArtifact, 400, 240, -1, -1, true, "MS Sans Serif", -11},
    {"laScale", "  0...4...8...2...6...0...4...8...", 204, 16, -1, -1, true, "Courier New", -16},
    {"laArtifact2", kArtifact, 400, 264, -1, -1, true, "MS Sans Serif", -11},
    {"buSendHello", "Send \"Hello\"", 232, 264, 75, 25, false, "MS Sans Serif", -11},
    {"buSeeIfTheresData", "See If There Is Incoming Data", 232, 232, 161, 25, false, "MS Sans Serif", -11},
    {"buQuit", "Quit", 24, 224, 75, 25, true, "MS Sans Serif", -11},
    {"meRecd", "", 200, 32, 409, 177, true, "Courier New", -16},
    {"meSend", "", 24, 32, 169, 177, true, "MS Sans Serif", -11},
};

TEST_F(WindowTest, EveryControlIsAsStored) {
  Create();
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    toolkit::TControl* control = Find(*form, c.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(TextOf(control), c.text);
    EXPECT_EQ(control->Left(), c.left);
    EXPECT_EQ(control->Top(), c.top);
    if (c.width >= 0) {
      EXPECT_EQ(control->Width(), c.width);
      EXPECT_EQ(control->Height(), c.height);
    } else {
      // A label fits its text in whatever face stands in, so none is clipped.
      const Extent text = TextExtent(*control);
      EXPECT_GE(control->Width(), text.width);
      EXPECT_GE(control->Height(), text.height);
    }
    EXPECT_EQ(control->Enabled(), c.enabled);
    EXPECT_EQ(control->Font().Name, c.font);
    EXPECT_EQ(control->Font().Height, c.fontHeight);
    // Every control lies inside the client area.
    EXPECT_LE(control->Left() + control->Width(), ClientSize(*form).width);
    EXPECT_LE(control->Top() + control->Height(), ClientSize(*form).height);
  }
}

TEST_F(WindowTest, ViewsAreSetUpForTheirJobs) {
  Create();
  EXPECT_TRUE(form->meRecd->ReadOnly());
  EXPECT_FALSE(form->meRecd->TabStop());
  EXPECT_FALSE(form->meRecd->WordWrap());
  EXPECT_EQ(form->meRecd->ScrollBars(), toolkit::TScrollStyle::ssBoth);
  EXPECT_FALSE(form->meSend->ReadOnly());
  EXPECT_TRUE(form->meSend->TabStop());
  EXPECT_EQ(form->meSend->ScrollBars(), toolkit::TScrollStyle::ssVertical);
  EXPECT_EQ(form->Timer1->Interval(), 300);
  // The received view and its scale are drawn in a fixed-pitch face.
  EXPECT_TRUE(FixedPitch(*form->meRecd));
  EXPECT_TRUE(FixedPitch(*form->laScale));
}

TEST_F(WindowTest, CaptionPlaceAndSize) {
  Create();
  EXPECT_EQ(form->Caption(), "KV36, version: 2 Apr 10");
  form->Show();
  ASSERT_TRUE(WaitShown(*form));
  EXPECT_EQ(form->Left(), 100);
  EXPECT_EQ(form->Top(), 100);
  EXPECT_EQ(form->Width(), 627);
  EXPECT_EQ(form->Height(), 349);
}

TEST_F(WindowTest, InitialTextsAndFocus) {
  Create();
  form->Show();
  ASSERT_TRUE(WaitActive(*form));
  EXPECT_TRUE(form->meSend->Focused());
  ASSERT_EQ(form->meSend->Lines().Count(), 3);
  EXPECT_EQ(form->meSend->Lines()[0], "What you type should");
  EXPECT_EQ(form->meSend->Lines()[1], "appear here and go to");
  EXPECT_EQ(form->meSend->Lines()[2], "connected device.");
  ASSERT_EQ(ViewLines().size(), 2u);
  EXPECT_EQ(ViewLines()[0], "https://kv36.example/");
  EXPECT_EQ(ViewLines()[1], " ");
  EXPECT_EQ(inspect->LineCount(), 2);
  EXPECT_EQ(inspect->PendingLine(), "  ");
}

TEST_F(WindowTest, ClickInTheReceivedViewReturnsToTyping) {
  Create();
  form->Show();
  ASSERT_TRUE(WaitActive(*form));
  ClickIn(*form->meRecd);
  EXPECT_TRUE(form->meSend->Focused());
}

}  // namespace
