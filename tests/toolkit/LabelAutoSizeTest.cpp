// Auto-sized labels fit their text however the caption, size and font come,
// so that a face with other metrics than the form was laid out for never
// clips a caption.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "NativeProbe.h"
#include "TestForm.h"

namespace {

// Must stay wider than the 30 pixels the cases below give the label, or they would pass without
// any resizing.
const std::string kLong = "<- A caption that is much longer than the width it was given";

toolkit::TFont Font(const char* name, int height) {
  toolkit::TFont font;
  font.Name = name;
  font.Height = height;
  return font;
}

// The steps run on a freshly created form and its label, and the same checks follow whichever
// steps were taken.
struct FitCase {
  const char* name;
  std::function<void(TTestForm&, toolkit::TLabel&)> steps;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

// The cases differ in which change comes last, since each kind of change has to leave the label
// fitted by itself, with no later one to make up for it.
const FitCase kFits[] = {
    {"AsLoaded", [](TTestForm&, toolkit::TLabel&) {}},
    {"CaptionSet", [](TTestForm&, toolkit::TLabel& l) { l.SetCaption(kLong); }},
    {"FontEnlargedAfterTheCaption",
     [](TTestForm&, toolkit::TLabel& l) {
       l.SetFont(Font("MS Sans Serif", -11));
       l.SetCaption(kLong);
       // The caption was fitted to the smaller font, so the width from that measurement is too
       // small unless the label measures again.
       l.SetFont(Font("Courier New", -24));
     }},
    {"BoldAfterTheCaption",
     [](TTestForm&, toolkit::TLabel& l) {
       l.SetCaption(kLong);
       // A copy of the label's font; the label changes only when it is handed back through
       // SetFont.
       toolkit::TFont bold = l.Font();
       bold.Bold = true;
       l.SetFont(bold);
     }},
    {"NarrowBoundsAfterTheCaption",
     [](TTestForm&, toolkit::TLabel& l) {
       l.SetCaption(kLong);
       // Asks for 30 by 5, too small for the caption; with auto-size on the label has to keep the
       // fitted size instead.
       l.SetBounds(10, 20, 30, 5);
     }},
    {"AutoSizeTurnedBackOn",
     [](TTestForm&, toolkit::TLabel& l) {
       // With auto-size off the label really takes the 30 by 5 below, so turning it on again must
       // do the fitting itself, with no new caption or font to prompt it.
       l.SetAutoSize(false);
       l.SetCaption(kLong);
       l.SetBounds(10, 20, 30, 5);
       l.SetAutoSize(true);
     }},
    {"ShownWithItsForm", [](TTestForm& f, toolkit::TLabel& l) {
       l.SetCaption(kLong);
       f.Show();
     }},
};

class LabelFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(LabelFit, AnAutoSizedLabelIsNeverNarrowerThanItsText) {
  auto form = toolkit::CreateForm<TTestForm>();
  toolkit::TLabel& label = *form->laCaption;
  // The cases mean nothing for a label that isn't auto-sized, so the test ends here if the form's
  // label is not.
  ASSERT_TRUE(label.AutoSize());
  GetParam().steps(*form, label);

  EXPECT_GE(label.Width(), probe::TextWidth(label, probe::ShownText(label)));
  EXPECT_GE(label.Height(), probe::TextHeight(label));
  // The label's own record of its width must match the native control's; a fit known to only one
  // of the two would not do.
  EXPECT_EQ(label.Width(), probe::NativeWidth(label));
}

INSTANTIATE_TEST_SUITE_P(Labels, LabelFit, ::testing::ValuesIn(kFits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Label, AnAutoSizedLabelKeepsThePlaceItIsGiven) {
  auto form = toolkit::CreateForm<TTestForm>();
  toolkit::TLabel& label = *form->laCaption;
  label.SetBounds(10, 20, 30, 5);
  EXPECT_EQ(label.Left(), 10);
  EXPECT_EQ(label.Top(), 20);
  // Only the size is overruled by auto-size; the left and top given in the same call are kept, as
  // checked above.
  EXPECT_GT(label.Width(), 30);
}

TEST(Label, WithoutAutoSizeKeepsTheSizeItIsGiven) {
  auto form = toolkit::CreateForm<TTestForm>();
  toolkit::TLabel& label = *form->laCaption;
  label.SetAutoSize(false);
  label.SetBounds(10, 20, 30, 5);
  label.SetCaption(kLong);
  // Both a longer caption and a larger font come after the bounds, so either one wrongly causing a
  // fit would show.
  label.SetFont(Font("Courier New", -24));
  EXPECT_EQ(label.Width(), 30);
  EXPECT_EQ(label.Height(), 5);
}

TEST(Label, ShowsItsCaptionAsPlainWindows1252Text) {
  auto form = toolkit::CreateForm<TTestForm>();
  toolkit::TLabel& label = *form->laCaption;
  // Read as rich text, the tags would vanish from what is shown; here they must appear as typed,
  // next to two Windows-1252 bytes that need converting.
  label.SetCaption("<b>caf\xE9</b> \x80");
  EXPECT_EQ(label.Caption(), "<b>caf\xE9</b> \x80");
  EXPECT_EQ(probe::ShownText(label), "<b>caf\u00E9</b> \u20AC");
  EXPECT_TRUE(probe::ShowsPlainText(label));
}

}  // namespace
