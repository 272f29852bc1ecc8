// OnKeyPress of a memo, driven by real key events: it sees each typed
// character as its Windows-1252 byte before the memo inserts it, may change
// or swallow it, and does not fire for Tab, for characters without a byte,
// or for text that arrives without a key press.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "TestForm.h"
#include "toolkit/qt/ControlImpl.h"

namespace {

using Lines = std::vector<std::string>;

class MemoKeyPress : public ::testing::Test {
 protected:
  void SetUp() override {
    form = toolkit::CreateForm<TTestForm>();
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Impl().window));
    form->meTyped->SetFocus();
    ASSERT_TRUE(form->meTyped->Focused());
  }

  // Whichever widget stands behind the memo: a read-only one is a line view.
  QWidget* Edit(toolkit::TMemo* memo) const { return memo->Impl().widget.data(); }
  QWidget* Typed() const { return Edit(form->meTyped); }

  // A key as the window system delivers it: its key code and its text.
  void Type(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, text, modifiers);
  }

  std::vector<char> KeysSeen() const {
    std::vector<char> keys;
    for (const auto& k : form->keys) keys.push_back(k.key);
    return keys;
  }

  std::unique_ptr<TTestForm> form;
};

TEST_F(MemoKeyPress, SeesEachCharacterBeforeTheMemoInsertsIt) {
  QTest::keyClicks(Typed(), "ab");
  ASSERT_EQ(form->keys.size(), 2u);
  EXPECT_EQ(form->keys[0].key, 'a');
  EXPECT_EQ(form->keys[0].linesBefore, Lines{});
  EXPECT_EQ(form->keys[1].key, 'b');
  EXPECT_EQ(form->keys[1].linesBefore, Lines{"a"});
  EXPECT_EQ(LinesOf(*form->meTyped), Lines{"ab"});
}

struct KeyCase {
  const char* name;
  Qt::Key key;
  QString text;
  Qt::KeyboardModifiers modifiers;
  char byte;       // what OnKeyPress sees
  Lines after;     // the memo after "ab" and this key, left unchanged by the handler
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

const KeyCase kKeys[] = {
    {"Letter", Qt::Key_Z, "Z", Qt::ShiftModifier, 'Z', {"abZ"}},
    {"Space", Qt::Key_Space, " ", Qt::NoModifier, ' ', {"ab "}},
    {"Enter", Qt::Key_Return, "\r", Qt::NoModifier, '\x0D', {"ab", ""}},
    {"Backspace", Qt::Key_Backspace, "\b", Qt::NoModifier, '\x08', {"a"}},
    {"Escape", Qt::Key_Escape, "\x1B", Qt::NoModifier, '\x1B', {"ab"}},
    {"CtrlA", Qt::Key_A, "\x01", Qt::ControlModifier, '\x01', {"ab"}},
    {"CtrlZ", Qt::Key_Z, "\x1A", Qt::ControlModifier, '\x1A', {"ab"}},
    // Some platforms report Ctrl with a letter as the letter itself.
    {"CtrlGAsTheLetter", Qt::Key_G, "g", Qt::ControlModifier, '\x07', {"ab"}},
    {"CtrlBracketAsTheBracket", Qt::Key_BracketLeft, "[", Qt::ControlModifier, '\x1B', {"ab"}},
    {"Euro", Qt::Key_unknown, QString(QChar(0x20AC)), Qt::NoModifier, '\x80', {"ab\x80"}},
    {"EAcute", Qt::Key_Eacute, QString(QChar(0xE9)), Qt::NoModifier, '\xE9', {"ab\xE9"}},
    {"LeftQuote", Qt::Key_unknown, QString(QChar(0x2018)), Qt::NoModifier, '\x91', {"ab\x91"}},
};

class MemoKeyByte : public MemoKeyPress, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MemoKeyByte, HandlerGetsTheCharactersByteFirst) {
  const KeyCase& c = GetParam();
  QTest::keyClicks(Typed(), "ab");
  form->keys.clear();
  Type(c.key, c.text, c.modifiers);
  ASSERT_EQ(form->keys.size(), 1u);
  EXPECT_EQ(form->keys[0].key, c.byte);
  EXPECT_EQ(form->keys[0].linesBefore, Lines{"ab"});
  EXPECT_EQ(LinesOf(*form->meTyped), c.after);
}

INSTANTIATE_TEST_SUITE_P(Keys, MemoKeyByte, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoKeyPress, KeySetToZeroIsNotInserted) {
  form->changeKey = [](char& key) { key = 0; };
  QTest::keyClicks(Typed(), "ab");
  QTest::keyClick(Typed(), Qt::Key_Return);
  QTest::keyClick(Typed(), Qt::Key_Backspace);
  EXPECT_EQ(KeysSeen(), (std::vector<char>{'a', 'b', '\r', '\b'}));
  EXPECT_EQ(form->meTyped->Lines().Count(), 0);

  // Swallowing one key leaves the others alone.
  form->changeKey = [](char& key) {
    if (key == 'x') key = 0;
  };
  QTest::keyClicks(Typed(), "axbx");
  EXPECT_EQ(LinesOf(*form->meTyped), Lines{"ab"});
}

TEST_F(MemoKeyPress, AChangedKeyIsInsertedInstead) {
  form->changeKey = [](char& key) {
    if (key == 'e') key = '\xE9';
    if (key == ';') key = '\r';
  };
  QTest::keyClicks(Typed(), "caf;e");
  EXPECT_EQ(LinesOf(*form->meTyped), (Lines{"caf", "\xE9"}));
}

TEST_F(MemoKeyPress, AReadOnlyMemoInsertsNothingEvenWhenTheKeyIsChanged) {
  form->meTyped->SetReadOnly(true);
  form->changeKey = [](char& key) { key = key == 'a' ? 'b' : '\r'; };
  QTest::keyClicks(Typed(), "ac");
  Type(Qt::Key_unknown, "aa");
  EXPECT_EQ(KeysSeen(), (std::vector<char>{'a', 'c', 'a', 'a'}));
  EXPECT_EQ(form->meTyped->Lines().Count(), 0);
}

// An event may carry several characters at once; each is a key press of its
// own, and one without a byte is left out.
TEST_F(MemoKeyPress, ABurstOfCharactersIsOneKeyPressEach) {
  QTest::keyClicks(Typed(), "ab");
  form->keys.clear();
  form->changeKey = [](char& key) {
    if (key == 'x') key = 0;
  };
  Type(Qt::Key_unknown, QString::fromUtf8("c\u20ACx\u4E2Dd"));
  ASSERT_EQ(KeysSeen(), (std::vector<char>{'c', '\x80', 'x', 'd'}));
  EXPECT_EQ(form->keys[1].linesBefore, Lines{"abc"});
  EXPECT_EQ(LinesOf(*form->meTyped), Lines{"abc\x80" "d"});

  // Without a handler, every character that has a byte goes in.
  form->meShown->SetReadOnly(false);
  form->meShown->Lines().Clear();
  form->meShown->SetFocus();
  Type(Qt::Key_unknown, QString::fromUtf8("c\u20ACx\u4E2Dd"));
  EXPECT_EQ(LinesOf(*form->meShown), Lines{"c\x80x" "d"});
}

// The beep that goes with it makes no sound the offscreen platform could
// show; only what the memo and its handler see is checked.
TEST_F(MemoKeyPress, ACharacterWithoutAByteFiresNothingAndInsertsNothing) {
  // The same for a memo without a handler.
  toolkit::TMemo* memos[] = {form->meTyped, form->meShown};
  form->meShown->SetReadOnly(false);
  form->meShown->Lines().Clear();
  for (toolkit::TMemo* memo : memos) {
    SCOPED_TRACE(memo->Name());
    memo->SetFocus();
    QTest::keyClicks(Edit(memo), "ab");
    form->keys.clear();
    for (const QString& text : {QString(QChar(0x4E2D)), QString::fromUcs4(U"\U0001F600", 1), QString(QChar(0x0100))}) {
      Type(Qt::Key_unknown, text);
    }
    EXPECT_TRUE(form->keys.empty());
    EXPECT_EQ(LinesOf(*memo), Lines{"ab"});
  }
}

TEST_F(MemoKeyPress, TabMovesTheFocusInTabOrderWithoutFiring) {
  form->buOther->SetEnabled(true);
  // In the order of creation the next would be buOther; by TabOrder it is
  // buPress. meShown has no tab stop.
  QTest::keyClick(Typed(), Qt::Key_Tab);
  EXPECT_TRUE(form->buPress->Focused());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(form->buOther->Focused());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(form->meTyped->Focused());
  QTest::keyClick(Typed(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(form->buOther->Focused());
  EXPECT_TRUE(form->keys.empty());
  EXPECT_EQ(form->meTyped->Lines().Count(), 0);
}

TEST_F(MemoKeyPress, TextArrivingWithoutAKeyPressFiresNothing) {
  QApplication::clipboard()->setText("pasted");
  auto* editor = qobject_cast<QPlainTextEdit*>(Typed());
  ASSERT_NE(editor, nullptr);
  editor->paste();
  editor->insertPlainText(" inserted");
  EXPECT_TRUE(form->keys.empty());
  EXPECT_EQ(LinesOf(*form->meTyped), Lines{"pasted inserted"});
}

}  // namespace

namespace {

// Dead keys, compose sequences and input methods deliver what was typed as a
// committed text rather than as a key press; it is typed all the same.
TEST_F(MemoKeyPress, TextAnInputMethodCommitsIsTypedCharacterByCharacter) {
  QInputMethodEvent composing(QString::fromUtf8("\u00b4"), {});
  QApplication::sendEvent(Typed(), &composing);
  EXPECT_TRUE(form->keys.empty()) << "a composition under way is not typed yet";

  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("\u00e9\u4e2dx"));
  QApplication::sendEvent(Typed(), &commit);

  EXPECT_EQ(KeysSeen(), (std::vector<char>{'\xE9', 'x'})) << "the character without a byte is refused";
  ASSERT_EQ(form->keys.size(), 2u);
  EXPECT_EQ(form->keys[1].linesBefore, Lines{"\xE9"});
  EXPECT_EQ(LinesOf(*form->meTyped), Lines{"\xE9x"});
}

}  // namespace
