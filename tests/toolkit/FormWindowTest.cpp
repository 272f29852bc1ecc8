// The form's window: caption, the outer position and size as stored (frame
// included), and OnShow and OnClose.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "MessageBoxes.h"
#include "NativeProbe.h"
#include "TestForm.h"

namespace {

using namespace std::chrono_literals;

// Gathers the four numbers so that one comparison checks them all and a failure shows the whole
// place and size.
struct Box {
  int left, top, width, height;
  bool operator==(const Box&) const = default;
};

void PrintTo(const Box& b, std::ostream* os) {
  *os << "(" << b.left << ", " << b.top << ") " << b.width << "x" << b.height;
}

Box OuterOf(const toolkit::TForm& form) { return {form.Left(), form.Top(), form.Width(), form.Height()}; }

TEST(FormWindow, CaptionIsWindows1252Text) {
  auto form = toolkit::CreateForm<TTestForm>();
  // The bytes 80, 93 and 94 are the euro sign and curly quotes in Windows-1252 but control
  // characters in Latin-1, so they tell the two encodings apart. Caption gives back the bytes as
  // set, while the probe sees the converted text.
  form->SetCaption("Caf\xE9 \x80 \x93ok\x94");
  EXPECT_EQ(form->Caption(), "Caf\xE9 \x80 \x93ok\x94");
  EXPECT_EQ(probe::ShownCaption(*form), "Caf\u00E9 \u20AC \u201Cok\u201D");
}

TEST(FormWindow, KeepsTheStoredOuterPlaceAndSizeOnceShown) {
  auto form = toolkit::CreateForm<TTestForm>();
  EXPECT_EQ(OuterOf(*form), (Box{120, 80, 400, 300}));
  form->Show();
  ASSERT_TRUE(probe::WaitUntilShown(*form));
  RunEventsFor(50ms);  // lets the window system's own moves and resizes arrive
  EXPECT_EQ(OuterOf(*form), (Box{120, 80, 400, 300}));
}

TEST(FormWindow, SettersMoveAndSizeAShownWindow) {
  auto form = toolkit::CreateForm<TTestForm>();
  form->Show();
  ASSERT_TRUE(probe::WaitUntilShown(*form));
  // Lets the placement that follows showing settle first, so that a late event can't be mistaken
  // for the effect of the setters.
  RunEventsFor(50ms);
  form->SetLeft(200);
  form->SetTop(150);
  form->SetWidth(500);
  form->SetHeight(350);
  RunEventsFor(50ms);
  EXPECT_EQ(OuterOf(*form), (Box{200, 150, 500, 350}));
}

struct CloseCase {
  const char* name;
  toolkit::TCloseAction action;
  bool staysVisible;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

const CloseCase kCloses[] = {
    {"NoneKeepsItOpen", toolkit::TCloseAction::caNone, true},
    {"HideCloses", toolkit::TCloseAction::caHide, false},
    {"FreeCloses", toolkit::TCloseAction::caFree, false},
};

class FormClose : public ::testing::TestWithParam<CloseCase> {};

// The handler must run once in each case, even for caNone, where its answer keeps the window open.
TEST_P(FormClose, OnCloseDecidesWhetherTheWindowCloses) {
  auto form = toolkit::CreateForm<TTestForm>();
  form->Show();
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->shows, 1);
  // Set before Close, as the form's OnClose answers with this action while Close runs.
  form->closeAction = GetParam().action;
  form->Close();
  EXPECT_EQ(form->closes, 1);
  EXPECT_EQ(form->Visible(), GetParam().staysVisible);
}

INSTANTIATE_TEST_SUITE_P(Actions, FormClose, ::testing::ValuesIn(kCloses),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
