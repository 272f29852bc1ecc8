// Typing into the send view with real Qt key events: each key's byte goes
// out before the view shows it, control keys as they are, and neither a
// character without a byte nor pasted text is sent.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

#include "WindowFixture.h"
#include "toolkit/qt/ControlImpl.h"

namespace {

// Typing into the send view with real key events.
class TypingTest : public WindowTest {
 protected:
  void SetUp() override {
    Create();
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Impl().window));
    edit = static_cast<QPlainTextEdit*>(form->meSend->Impl().widget.data());
    edit->clear();
    comm.ClearCalls();
  }
  QPlainTextEdit* edit = nullptr;
};

TEST_F(TypingTest, EachKeyGoesOutAsOneByteBeforeTheViewShowsIt) {
  std::vector<std::string> textAtWrite;
  comm.onWrite = [&] { textAtWrite.push_back(edit->toPlainText().toStdString()); };
  QTest::keyClicks(edit, "ab");
  EXPECT_EQ(comm.Written(), "ab");
  EXPECT_EQ(comm.CountOf("WriteFile"), 2) << "one write per key, nothing gathered";
  EXPECT_EQ(textAtWrite, (std::vector<std::string>{"", "a"}));
  EXPECT_EQ(edit->toPlainText(), "ab");
}

TEST_F(TypingTest, ControlKeysGoOutAsTheyAre) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::string byte;
  };
  for (const Case& c : {Case{Qt::Key_Return, Qt::NoModifier, "\r"}, Case{Qt::Key_Backspace, Qt::NoModifier, "\b"},
                        Case{Qt::Key_Escape, Qt::NoModifier, "\x1b"}, Case{Qt::Key_G, Qt::ControlModifier, "\x07"}}) {
    SCOPED_TRACE(c.byte[0]);
    comm = ScriptedComm();
    form.reset();
    SetUp();
    QTest::keyClick(edit, c.key, c.modifiers);
    EXPECT_EQ(comm.Written(), c.byte);
  }
}

TEST_F(TypingTest, ACharacterWithoutAByteIsNeitherSentNorShown) {
  QKeyEvent euro(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x20AC)));
  QApplication::sendEvent(edit, &euro);
  EXPECT_EQ(comm.Written(), "\x80");
  QKeyEvent han(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x4E2D)));
  QApplication::sendEvent(edit, &han);
  EXPECT_EQ(comm.Written(), "\x80");
  EXPECT_EQ(edit->toPlainText(), QString(QChar(0x20AC)));
}

TEST_F(TypingTest, PastedTextSendsNothing) {
  QApplication::clipboard()->setText("pasted");
  edit->paste();
  EXPECT_EQ(edit->toPlainText(), "pasted");
  EXPECT_EQ(comm.Written(), "");
  EXPECT_EQ(comm.CountOf("WriteFile"), 0);
}

}  // namespace
