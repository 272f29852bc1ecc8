// A memo's Lines: adding, deleting and reading lines, the difference between
// no lines and one empty line, any byte in a line, and no undo history.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "TestForm.h"
#include "toolkit/qt/ControlImpl.h"
#include "toolkit/qt/LineView.h"
#include "toolkit/qt/LineViewAccessible.h"

namespace {

using Lines = std::vector<std::string>;

QPlainTextEdit& EditOf(toolkit::TMemo& memo) { return static_cast<QPlainTextEdit&>(*memo.Impl().widget); }

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

class MemoLines : public ::testing::Test {
 protected:
  void SetUp() override {
    form = toolkit::CreateForm<TTestForm>();
    memo = form->meShown;
    memo->Lines().Clear();
  }

  void Fill(const Lines& lines) {
    for (const std::string& line : lines) memo->Lines().Add(line);
  }

  std::unique_ptr<TTestForm> form;
  toolkit::TMemo* memo = nullptr;
};

struct DeleteCase {
  const char* name;
  Lines before;
  int index;
  Lines after;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

const DeleteCase kDeletes[] = {
    {"First", {"one", "two", "three"}, 0, {"two", "three"}},
    {"Middle", {"one", "two", "three"}, 1, {"one", "three"}},
    {"Last", {"one", "two", "three"}, 2, {"one", "two"}},
    {"LastOfTwoLeavesTheFirstWhole", {"one", ""}, 1, {"one"}},
    {"FirstOfTwoEmpty", {"", ""}, 0, {""}},
    {"TheOnlyLine", {"one"}, 0, {}},
    {"TheOnlyLineEmpty", {""}, 0, {}},
    {"BelowZeroChangesNothing", {"one", "two"}, -1, {"one", "two"}},
    {"PastTheEndChangesNothing", {"one", "two"}, 2, {"one", "two"}},
    {"FromNoLines", {}, 0, {}},
};

class MemoDelete : public MemoLines, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(MemoDelete, RemovesExactlyTheLineAtTheIndex) {
  const DeleteCase& c = GetParam();
  Fill(c.before);
  memo->Lines().Delete(c.index);
  EXPECT_EQ(memo->Lines().Count(), static_cast<int>(c.after.size()));
  EXPECT_EQ(LinesOf(*memo), c.after);
  // The memo goes on from there as from any other state.
  memo->Lines().Add("next");
  Lines expected = c.after;
  expected.push_back("next");
  EXPECT_EQ(LinesOf(*memo), expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, MemoDelete, ::testing::ValuesIn(kDeletes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoLines, NoLinesDiffersFromOneEmptyLine) {
  EXPECT_EQ(memo->Lines().Count(), 0);
  memo->Lines().Add("");
  EXPECT_EQ(memo->Lines().Count(), 1);
  EXPECT_EQ(memo->Lines()[0], "");
  memo->Lines().Add("");
  EXPECT_EQ(LinesOf(*memo), (Lines{"", ""}));
  memo->Lines().Clear();
  EXPECT_EQ(memo->Lines().Count(), 0);
  memo->Lines().Add("after");
  EXPECT_EQ(LinesOf(*memo), (Lines{"after"}));
}

TEST_F(MemoLines, ReadingOutsideTheLinesGivesAnEmptyString) {
  Fill({"one", "two"});
  EXPECT_EQ(memo->Lines()[-1], "");
  EXPECT_EQ(memo->Lines()[2], "");
  EXPECT_EQ(memo->Lines().Strings(1), "two");
}

TEST_F(MemoLines, ALineOfEveryByteReadsBackExactly) {
  const std::string all = AllBytes();
  memo->Lines().Add("before");
  memo->Lines().Add(all);
  memo->Lines().Add(all + all);
  EXPECT_EQ(LinesOf(*memo), (Lines{"before", all, all + all}));
}

// Carriage returns and line feeds in the data must not break the line: each
// Add is one line of the view, however many of them it holds.
TEST_F(MemoLines, ALineWithLineBreaksInItStaysOneLineOfTheView) {
  const std::string broken = "a\rb\nc\r\nd\x0B" "e\x0C" "f\x7F";
  memo->Lines().Add("first");
  memo->Lines().Add(broken);
  EXPECT_EQ(memo->Lines().Count(), 2);
  EXPECT_EQ(memo->Lines()[1], broken);

  // The view shows it as one row of control pictures.
  auto* view = dynamic_cast<toolkit::LineView*>(memo->Impl().widget.data());
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Lines().Count(), 2);
  EXPECT_EQ(toolkit::TextOfRows(view->Lines(), 1, 2),
            QString::fromUtf8("\na\u240Db\u240Ac\u240D\u240Ad\u240Be\u240Cf\u2421"));
}

// With undo on, the document keeps every edit and a memo rewritten many
// times a second grows without bound; and a user's undo could take back the
// program's own lines.
TEST_F(MemoLines, KeepsNoUndoHistory) {
  memo->SetReadOnly(false);
  QPlainTextEdit& edit = EditOf(*memo);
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
