// A memo's Lines: adding, deleting and reading lines, the difference between
// no lines and one empty line, any byte in a line, and no undo history.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "TestForm.h"

namespace {

using Lines = std::vector<std::string>;

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Every case runs on the read-only memo and on the editable one, which a
// backend may build on different controls.
class MemoLinesOf : public ::testing::Test {
 protected:
  void Start(const std::string& memoName) {
    form = toolkit::CreateForm<TTestForm>();
    memo = memoName == "meShown" ? form->meShown : form->meTyped;
    memo->Lines().Clear();
  }

  void Fill(const Lines& lines) {
    for (const std::string& line : lines) memo->Lines().Add(line);
  }

  std::unique_ptr<TTestForm> form;
  toolkit::TMemo* memo = nullptr;
};

class MemoLines : public MemoLinesOf, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override { Start(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Memos, MemoLines, ::testing::Values("meShown", "meTyped"),
                         [](const auto& info) { return info.param; });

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

class MemoDelete : public MemoLinesOf,
                   public ::testing::WithParamInterface<std::tuple<DeleteCase, std::string>> {
 protected:
  void SetUp() override { Start(std::get<1>(GetParam())); }
};

TEST_P(MemoDelete, RemovesExactlyTheLineAtTheIndex) {
  const DeleteCase& c = std::get<0>(GetParam());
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

INSTANTIATE_TEST_SUITE_P(Lines, MemoDelete,
                         ::testing::Combine(::testing::ValuesIn(kDeletes), ::testing::Values("meShown", "meTyped")),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

TEST_P(MemoLines, NoLinesDiffersFromOneEmptyLine) {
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

TEST_P(MemoLines, ReadingOutsideTheLinesGivesAnEmptyString) {
  Fill({"one", "two"});
  EXPECT_EQ(memo->Lines()[-1], "");
  EXPECT_EQ(memo->Lines()[2], "");
  EXPECT_EQ(memo->Lines().Strings(1), "two");
}

TEST_P(MemoLines, ALineOfEveryByteReadsBackExactly) {
  const std::string all = AllBytes();
  memo->Lines().Add("before");
  memo->Lines().Add(all);
  memo->Lines().Add(all + all);
  EXPECT_EQ(LinesOf(*memo), (Lines{"before", all, all + all}));
}

// Carriage returns and line feeds in the data must not break the line: each
// Add is one line of the view, however many of them it holds.
TEST_P(MemoLines, ALineWithLineBreaksInItStaysOneLineOfTheView) {
  const std::string broken = "a\rb\nc\r\nd\x0B" "e\x0C" "f\x7F";
  memo->Lines().Add("first");
  memo->Lines().Add(broken);
  EXPECT_EQ(memo->Lines().Count(), 2);
  EXPECT_EQ(memo->Lines()[1], broken);
}

}  // namespace
