// The form loader: a stored form becomes controls with their properties,
// fields and bound events; a form it cannot carry out is refused with a
// message that names the culprit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "NativeProbe.h"
#include "TestForm.h"
#include "toolkit/FormText.h"

namespace {

using toolkit::CreateForm;
using toolkit::FormError;

// CreateForm without an argument loads the form's own stored text. Each published field must be
// the very object that FindComponent returns for its name, and the form must be its owner.
TEST(FormLoader, FieldsPointAtTheNamedControlsBeforeOnCreate) {
  auto form = CreateForm<TTestForm>();
  EXPECT_EQ(form->Name(), "TestForm");
  EXPECT_EQ(form->creates, 1);
  EXPECT_TRUE(form->controlsExistedAtCreate);
  // The fields have different control types; holding them as TComponent pointers lets one loop
  // compare them all.
  const std::pair<const char*, toolkit::TComponent*> fields[] = {
      {"meTyped", form->meTyped}, {"meShown", form->meShown},     {"buOther", form->buOther},
      {"buPress", form->buPress}, {"laCaption", form->laCaption}, {"tiTick", form->tiTick},
  };
  for (const auto& [name, field] : fields) {
    SCOPED_TRACE(name);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field, form->FindComponent(name));
    EXPECT_EQ(field->Name(), name);
    EXPECT_EQ(field->Owner(), form.get());
  }
  EXPECT_EQ(form->FindComponent("nothing"), nullptr);
}

// Checks two things for many properties: the value the control reports, and, through the probe
// functions, what the native widget shows. A property that is stored but not passed on to the
// widget passes the first check and fails the second.
TEST(FormLoader, AppliesEveryKindOfProperty) {
  auto form = CreateForm<TTestForm>();
  EXPECT_EQ(form->Caption(), "Toolkit test");

  EXPECT_EQ(form->buPress->Left(), 8);
  EXPECT_EQ(form->buPress->Top(), 160);
  EXPECT_EQ(form->buPress->Width(), 75);
  EXPECT_EQ(form->buPress->Height(), 25);
  EXPECT_EQ(form->buPress->Caption(), "Press & hold");
  EXPECT_TRUE(form->buPress->Font().Bold);
  EXPECT_TRUE(probe::ShownBold(*form->buPress));
  EXPECT_TRUE(form->buPress->Enabled());
  EXPECT_FALSE(form->buOther->Enabled());
  // '&' is shown as it is, not taken as the mark of a shortcut letter.
  EXPECT_EQ(probe::ShownText(*form->buPress), "Press && hold");

  // A control without a font of its own has the form's.
  EXPECT_EQ(form->meTyped->Font().Name, "MS Sans Serif");
  EXPECT_EQ(form->meTyped->Font().Height, -11);
  EXPECT_TRUE(form->meTyped->TabStop());
  EXPECT_FALSE(form->meTyped->ReadOnly());

  EXPECT_EQ(form->meShown->Font().Name, "Courier New");
  // A negative height gives the size of the characters in pixels, so -16 must show as 16. This
  // memo has a font of its own, unlike meTyped above.
  EXPECT_EQ(form->meShown->Font().Height, -16);
  EXPECT_EQ(form->meShown->Font().Charset, toolkit::TFontCharset::Ansi);
  EXPECT_EQ(probe::ShownPixelHeight(*form->meShown), 16);
  EXPECT_TRUE(form->meShown->ReadOnly());
  EXPECT_FALSE(form->meShown->TabStop());
  EXPECT_FALSE(form->meShown->WordWrap());
  EXPECT_EQ(form->meShown->ScrollBars(), toolkit::TScrollStyle::ssBoth);
  // The stored text writes the second line as 'caf'#233' ''quoted'''. Here #233 is the byte 0xE9,
  // and each doubled quote inside a string stands for one quote.
  EXPECT_EQ(LinesOf(*form->meShown), (std::vector<std::string>{"first", "caf\xE9 'quoted'"}));
  EXPECT_FALSE(probe::ShownWrapping(*form->meShown));
  EXPECT_TRUE(probe::ShownHorizontalBar(*form->meShown));
  EXPECT_TRUE(probe::ShownVerticalBar(*form->meShown));

  EXPECT_EQ(form->laCaption->Caption(), "A caption far longer than its stored width");
  EXPECT_EQ(form->tiTick->Interval(), 20);
  EXPECT_FALSE(form->tiTick->Enabled());
}

// Tries both ways to click: a mouse click on the shown window and a call of Click(). Each raises
// the count by one while the button is enabled; once it is disabled neither may, so the count
// stays at 2.
TEST(FormLoader, AClickCallsTheBoundHandlerUnlessTheButtonIsDisabled) {
  auto form = CreateForm<TTestForm>();
  form->Show();
  ASSERT_TRUE(probe::WaitUntilShown(*form));
  probe::ClickWithMouse(*form->buPress);
  EXPECT_EQ(form->clicks, 1);
  form->buPress->Click();
  EXPECT_EQ(form->clicks, 2);

  form->buPress->SetEnabled(false);
  probe::ClickWithMouse(*form->buPress);
  form->buPress->Click();
  EXPECT_EQ(form->clicks, 2);
}

// Returns text with its one occurrence of from replaced by to.
std::string Edit(const std::string& text, const std::string& from, const std::string& to) {
  // The second search starts one character after the first hit, so overlapping matches count too.
  // Insisting on exactly one hit keeps a case from silently breaking nothing, or the wrong place,
  // when the stored form changes.
  size_t at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
    ADD_FAILURE() << "the stored form holds '" << from << "' not exactly once";
    return text;
  }
  return text.substr(0, at) + to + text.substr(at + from.size());
}

// The 1-based line of the first occurrence of what in text.
int LineOf(const std::string& text, const std::string& what) {
  // Counts the line breaks before the hit and adds one, so a hit in the first line gives 1. That
  // leaves 0 free to mean that the text was not found.
  size_t at = text.find(what);
  if (at == std::string::npos) return 0;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Must match the block in the stored form character for character, since Edit looks it up whole.
// One case removes it, another repeats the control after it.
const char kButtonOther[] =
    "  object buOther: TButton\n"
    "    Left = 8\n"
    "    Top = 200\n"
    "    Width = 75\n"
    "    Height = 25\n"
    "    Caption = 'Other'\n"
    "    Enabled = False\n"
    "    TabOrder = 2\n"
    "  end\n";

// One edit to the stored form and the error it must cause. The line is looked up in the edited
// text, so lineOf may name something that only the edit brought in.
struct BrokenCase {
  const char* name;
  std::string from, to;  // the edit that breaks the stored form
  std::string culprit;   // what the message must name
  std::string lineOf;    // the message names the line this is on; "" for none
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Names become parts of test names, so they must be unique and hold only letters, digits or
// underscores. Where a text occurs more than once, lineOf must pick the right one: in ControlTwice
// the first buOther is followed by its properties, so "object buOther: TButton" directly followed
// by "end" matches only the added copy. PublishedFieldMissing has no line to name, as its control
// is gone from the text.
const BrokenCase kBroken[] = {
    {"OtherFormClass", "object TestForm: TTestForm", "object TestForm: TOtherForm", "TOtherForm", "TOtherForm"},
    {"UnknownControlName", "object buOther:", "object buExtra:", "no field buExtra", "buExtra"},
    {"UnknownKind", "object meShown: TMemo", "object meShown: TRichEdit", "TRichEdit", "TRichEdit"},
    {"KindOfAnotherField", "object meShown: TMemo", "object meShown: TButton", "meShown is a TMemo, not a TButton",
     "object meShown"},
    {"UnknownControlProperty", "Caption = 'Press & hold'", "Captoin = 'Press & hold'", "buPress.Captoin",
     "Captoin"},
    {"UnknownFormProperty", "PixelsPerInch = 96", "PixelsPerInch = 96\n  BorderStyle = bsDialog",
     "TestForm.BorderStyle", "BorderStyle"},
    {"UnknownHandler", "OnClick = buPressClick", "OnClick = buPressClik", "no handler named buPressClik",
     "buPressClik"},
    {"HandlerOfTheWrongShape", "OnClick = buPressClick", "OnClick = FormClose", "FormClose", "OnClick"},
    {"KeyHandlerOnAClick", "OnClick = buPressClick", "OnClick = meTypedKeyPress", "meTypedKeyPress", "OnClick"},
    {"PublishedFieldMissing", kButtonOther, "", "control buOther is missing", ""},
    {"ControlTwice", kButtonOther, std::string(kButtonOther) + "  object buOther: TButton\n  end\n",
     "buOther appears twice", "object buOther: TButton\n  end"},
    {"ObjectInsideAControl", "    OnKeyPress = meTypedKeyPress\n",
     "    OnKeyPress = meTypedKeyPress\n    object laInner: TLabel\n    end\n", "meTyped cannot hold other objects",
     "object meTyped"},
    {"NumberAsString", "  Top = 80\n", "  Top = '80'\n", "TestForm.Top: expected a number", "Top = '80'"},
    {"StringAsIdentifier", "Caption = 'Other'", "Caption = Other", "buOther.Caption: expected a quoted string",
     "Caption = Other"},
    {"UnknownEnumValue", "ScrollBars = ssBoth", "ScrollBars = ssDiagonal", "meShown.ScrollBars: expected one of",
     "ssDiagonal"},
    {"NotABoolean", "ReadOnly = True", "ReadOnly = Yes", "meShown.ReadOnly: expected one of False, True", "Yes"},
    {"UnknownFontStyle", "[fsBold]", "[fsBold, fsWavy]", "unknown font style fsWavy", "fsWavy"},
    {"StyleNotASet", "[fsBold]", "fsBold", "buPress.Font.Style: expected a set", "Font.Style = fsBold"},
    {"LinesNotAList", "    Lines.Strings = (\n      'first'\n      'caf'#233' ''quoted''')\n",
     "    Lines.Strings = 'first'\n", "meShown.Lines.Strings: expected a list of strings", "Lines.Strings"},
    {"TimerIntervalZero", "Interval = 20", "Interval = 0", "tiTick.Interval: the interval must be positive",
     "Interval = 0"},
    {"OtherPixelDensity", "PixelsPerInch = 96", "PixelsPerInch = 120", "only 96 pixels per inch", "PixelsPerInch"},
    {"NumberOutOfRange", "  Left = 120\n", "  Left = 5000000000\n", "TestForm.Left: number out of range",
     "5000000000"},
    {"SyntaxError", "  Top = 80\n", "  Top 80\n", "expected '='", "Top 80"},
};

class FormLoaderBroken : public ::testing::TestWithParam<BrokenCase> {};

// If the form loads after all, message stays empty, so the search for the culprit fails as well.
// An exception of another type is not caught here and fails the test.
TEST_P(FormLoaderBroken, StopsWithAFormErrorNamingTheCulprit) {
  const BrokenCase& c = GetParam();
  const std::string text = Edit(TTestForm::kStoredForm, c.from, c.to);
  std::string message;
  try {
    CreateForm<TTestForm>(text);
    ADD_FAILURE() << "loaded";
  } catch (const FormError& e) {
    message = e.what();
  }
  EXPECT_NE(message.find(c.culprit), std::string::npos) << message;
  if (!c.lineOf.empty()) {
    const int line = LineOf(text, c.lineOf);
    ASSERT_GT(line, 0) << "the broken form lacks '" << c.lineOf << "'";
    EXPECT_EQ(message.rfind("stored form, line " + std::to_string(line) + ": ", 0), 0u) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Refused, FormLoaderBroken, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
