// OnKeyPress of a memo on the Win32 backend, driven by real keyboard input
// (SendInput): it sees each typed character as its Windows-1252 byte before
// the EDIT inserts it, may change or swallow it, and does not fire for Tab,
// for characters without a byte, or for pasted text.
#include <gtest/gtest.h>

#include <memory>

#include "Input.h"
#include "MessageBoxes.h"
#include "NativeProbe.h"
#include "TestForm.h"
#include "toolkit/win32/ControlImpl.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

class MemoKeyPressWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    form = toolkit::CreateForm<TTestForm>();
    form->Show();
    ASSERT_TRUE(probe::WaitUntilShown(*form));
    form->meTyped->SetFocus();
    ASSERT_TRUE(form->meTyped->Focused());
  }

  std::vector<char> KeysSeen() const {
    std::vector<char> keys;
    for (const auto& k : form->keys) keys.push_back(k.key);
    return keys;
  }

  std::unique_ptr<TTestForm> form;
};

TEST_F(MemoKeyPressWin32, SeesEachCharacterBeforeTheEditInsertsIt) {
  input::TypeUnits(L"ab");
  ASSERT_EQ(form->keys.size(), 2u);
  EXPECT_EQ(form->keys[0].key, 'a');
  EXPECT_EQ(form->keys[0].linesBefore, Lines{});
  EXPECT_EQ(form->keys[1].key, 'b');
  EXPECT_EQ(form->keys[1].linesBefore, Lines{"a"});
  EXPECT_EQ(LinesOf(*form->meTyped), Lines{"ab"});
}

struct KeyCase {
  const char* name;
  std::initializer_list<WORD> keys;  // virtual keys, pressed together
  char byte;                         // what OnKeyPress sees
  Lines after;                       // the memo's lines after "ab" and the key
};

const KeyCase kKeys[] = {
    {"Letter", {VK_SHIFT, 'Z'}, 'Z', {"abZ"}},
    {"Space", {VK_SPACE}, ' ', {"ab "}},
    {"Enter", {VK_RETURN}, '\x0D', {"ab", ""}},
    {"Backspace", {VK_BACK}, '\x08', {"a"}},
    {"Escape", {VK_ESCAPE}, '\x1B', {"ab"}},
    {"CtrlA", {VK_CONTROL, 'A'}, '\x01', {"ab"}},
    {"CtrlG", {VK_CONTROL, 'G'}, '\x07', {"ab"}},
    {"CtrlZ", {VK_CONTROL, 'Z'}, '\x1A', {"ab"}},
    {"CtrlBracket", {VK_CONTROL, VK_OEM_4}, '\x1B', {"ab"}},
    {"CtrlBackslash", {VK_CONTROL, VK_OEM_5}, '\x1C', {"ab"}},
    {"CtrlUnderscore", {VK_CONTROL, VK_SHIFT, VK_OEM_MINUS}, '\x1F', {"ab"}},
};

class MemoKeyByteWin32 : public MemoKeyPressWin32, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MemoKeyByteWin32, HandlerGetsTheCharactersByteFirst) {
  const KeyCase& c = GetParam();
  input::TypeUnits(L"ab");
  form->keys.clear();
  input::PressKeys(c.keys);
  ASSERT_EQ(KeysSeen(), std::vector<char>{c.byte});
  EXPECT_EQ(form->keys[0].linesBefore, Lines{"ab"});
  EXPECT_EQ(LinesOf(*form->meTyped), c.after);
}

INSTANTIATE_TEST_SUITE_P(Keys, MemoKeyByteWin32, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// Characters beyond ASCII, typed as an input method types them.
TEST_F(MemoKeyPressWin32, TypedCharactersGoThroughWindows1252) {
  input::TypeUnits(L"\u20AC\u00E9\u2018");
  EXPECT_EQ(KeysSeen(), (std::vector<char>{'\x80', '\xE9', '\x91'}));
  EXPECT_EQ(LinesOf(*form->meTyped), Lines{"\x80\xE9\x91"});
}

// The beep that goes with it is not observable here; what the memo and its
// handler see is.
TEST_F(MemoKeyPressWin32, ACharacterWithoutAByteFiresNothingAndInsertsNothing) {
  input::TypeUnits(L"a");
  // A CJK character, one beyond the Basic Multilingual Plane (two units,
  // one character), and one just past Latin-1.
  input::TypeUnits(L"\u4E2D\U0001F600\u0100");
  input::TypeUnits(L"b");
  EXPECT_EQ(KeysSeen(), (std::vector<char>{'a', 'b'}));
  EXPECT_EQ(LinesOf(*form->meTyped), Lines{"ab"});
}

TEST_F(MemoKeyPressWin32, AKeySetToZeroIsNotInsertedAndAChangedOneIsInsertedInstead) {
  form->changeKey = [](char& key) {
    if (key == 'x') key = 0;
    if (key == 'e') key = '\xE9';
    if (key == ';') key = '\r';
  };
  input::TypeUnits(L"caxf;e");
  EXPECT_EQ(KeysSeen(), (std::vector<char>{'c', 'a', 'x', 'f', ';', 'e'}));
  EXPECT_EQ(LinesOf(*form->meTyped), (Lines{"caf", "\xE9"}));
}

TEST_F(MemoKeyPressWin32, AReadOnlyEditInsertsNothingEvenWhenTheKeyIsChanged) {
  form->meTyped->SetReadOnly(true);
  form->meTyped->SetFocus();
  form->changeKey = [](char& key) { key = key == 'a' ? 'b' : '\r'; };
  input::TypeUnits(L"ac");
  EXPECT_EQ(KeysSeen(), (std::vector<char>{'a', 'c'}));
  EXPECT_EQ(form->meTyped->Lines().Count(), 0);
}

TEST_F(MemoKeyPressWin32, TabMovesTheFocusInTabOrderWithoutFiring) {
  form->buOther->SetEnabled(true);
  input::PressKeys({VK_TAB});
  EXPECT_TRUE(form->buPress->Focused());
  input::PressKeys({VK_TAB});
  EXPECT_TRUE(form->buOther->Focused());
  input::PressKeys({VK_TAB});
  EXPECT_TRUE(form->meTyped->Focused());
  input::PressKeys({VK_SHIFT, VK_TAB});
  EXPECT_TRUE(form->buOther->Focused());
  EXPECT_TRUE(form->keys.empty());
  EXPECT_EQ(form->meTyped->Lines().Count(), 0);
}

// Ctrl+V is a key press of its own (0x16); the text it pastes is not typed.
TEST_F(MemoKeyPressWin32, PastedTextIsInsertedWithoutFiring) {
  HWND edit = form->meTyped->Impl().hwnd;
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"pasted"));
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_COPY, 0, 0);
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  ASSERT_EQ(input::ClipboardText(), L"pasted");

  input::PressKeys({VK_CONTROL, 'V'});
  EXPECT_EQ(KeysSeen(), std::vector<char>{'\x16'});
  SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(KeysSeen(), std::vector<char>{'\x16'});
  EXPECT_EQ(LinesOf(*form->meTyped), Lines{"pastedpasted"});
}

}  // namespace
