// How the Qt memo keeps its lines in its document: one block per line,
// control bytes as their pictures, and no undo history.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <memory>

#include "TestForm.h"
#include "toolkit/qt/ControlImpl.h"

namespace {

using Lines = std::vector<std::string>;

class MemoLinesQt : public ::testing::Test {
 protected:
  void SetUp() override {
    form = toolkit::CreateForm<TTestForm>();
    memo = form->meShown;
    memo->Lines().Clear();
  }

  QPlainTextEdit& Edit() { return static_cast<QPlainTextEdit&>(*memo->Impl().widget); }
  void Fill(const Lines& lines) {
    for (const std::string& line : lines) memo->Lines().Add(line);
  }

  std::unique_ptr<TTestForm> form;
  toolkit::TMemo* memo = nullptr;
};

TEST_F(MemoLinesQt, ALineWithLineBreaksInItIsOneBlockOfPictures) {
  memo->Lines().Add("first");
  memo->Lines().Add("a\rb\nc\r\nd\x0B" "e\x0C" "f\x7F");
  QPlainTextEdit& edit = Edit();
  ASSERT_EQ(edit.document()->blockCount(), 2);
  const QTextBlock block = edit.document()->lastBlock();
  EXPECT_EQ(block.text(), QString::fromUtf8("a\u240Db\u240Ac\u240D\u240Ad\u240Be\u240Cf\u2421"));
  // The memo does not wrap, so the block is laid out as exactly one line.
  edit.document()->documentLayout()->blockBoundingRect(block);
  ASSERT_NE(block.layout(), nullptr);
  EXPECT_EQ(block.layout()->lineCount(), 1);
}

// With undo on, the document keeps every edit and a memo rewritten many
// times a second grows without bound; and a user's undo could take back the
// program's own lines.
TEST_F(MemoLinesQt, KeepsNoUndoHistory) {
  QPlainTextEdit& edit = Edit();
  memo->SetReadOnly(false);
  Fill({"one", "two", "three"});
  memo->Lines().Delete(1);
  memo->Lines().Clear();
  Fill({"four", "five"});
  memo->Lines().Delete(1);
  EXPECT_FALSE(edit.document()->isUndoRedoEnabled());
  EXPECT_EQ(edit.document()->availableUndoSteps(), 0);

  edit.moveCursor(QTextCursor::End);
  QTest::keyClicks(&edit, "xy");
  QTest::keySequence(&edit, QKeySequence::Undo);
  EXPECT_EQ(LinesOf(*memo), (Lines{"fourxy"}));
}

}  // namespace
