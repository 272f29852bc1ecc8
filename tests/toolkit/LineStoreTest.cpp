// The line store of a read-only view: lines read back as exactly the bytes
// added, whatever they hold and however long; and its record of changes,
// by which a view repaints only what changed, and nothing for a last line
// deleted and added back as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/LineStore.h"

namespace {

using toolkit::LineStore;
using Lines = std::vector<std::string>;

Lines Read(const LineStore& store) {
  Lines lines;
  for (int i = 0; i < store.Count(); ++i) lines.emplace_back(store.Line(i));
  return lines;
}

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// One step done to the store.
struct Step {
  enum Kind { Add, Delete, Clear } kind;
  std::string line = {};
  int index = 0;
};

Step Add(std::string line) { return {Step::Add, std::move(line)}; }
Step Del(int index) { return {Step::Delete, {}, index}; }
Step Clear() { return {Step::Clear}; }

void Apply(LineStore& store, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::Add: store.Add(step.line); break;
      case Step::Delete: store.Delete(step.index); break;
      case Step::Clear: store.Clear(); break;
    }
  }
}

struct ContentCase {
  const char* name;
  std::vector<Step> steps;
  Lines after;
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

const std::string kAll = AllBytes();

const ContentCase kContents[] = {
    {"AddsInOrder", {Add("one"), Add("two"), Add("three")}, {"one", "two", "three"}},
    {"EmptyLinesAreLines", {Add(""), Add(""), Add("x")}, {"", "", "x"}},
    {"DeleteFirst", {Add("one"), Add("two"), Add("three"), Del(0)}, {"two", "three"}},
    {"DeleteMiddle", {Add("one"), Add("two"), Add("three"), Del(1)}, {"one", "three"}},
    {"DeleteLast", {Add("one"), Add("two"), Add("three"), Del(2)}, {"one", "two"}},
    {"DeleteOutsideChangesNothing", {Add("one"), Del(-1), Del(1), Del(100)}, {"one"}},
    {"DeleteFromNothing", {Del(0)}, {}},
    {"RewriteOfTheLastLine", {Add("banner"), Add("  ab"), Del(1), Add("  abcd")}, {"banner", "  abcd"}},
    {"RewriteShorter", {Add("banner"), Add("  abcd"), Del(1), Add("  a")}, {"banner", "  a"}},
    {"RewriteToEmpty", {Add("banner"), Add("  abcd"), Del(1), Add("")}, {"banner", ""}},
    {"DeleteThenAddAfterAMiddleDelete", {Add("a"), Add("bb"), Add("ccc"), Del(0), Del(1), Add("dd")}, {"bb", "dd"}},
    {"ClearEmptiesIt", {Add("one"), Add("two"), Clear()}, {}},
    {"AddAfterClear", {Add("one"), Clear(), Add("notice")}, {"notice"}},
    {"EveryByteValue", {Add(kAll), Add(kAll + kAll)}, {kAll, kAll + kAll}},
    {"LineBreaksStayInTheLine", {Add("a\rb\nc\r\nd"), Add(std::string("\0z", 2))}, {"a\rb\nc\r\nd", std::string("\0z", 2)}},
};

class LineStoreContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(LineStoreContent, HoldsExactlyTheLinesLeft) {
  LineStore store;
  Apply(store, GetParam().steps);
  EXPECT_EQ(Read(store), GetParam().after);
  EXPECT_EQ(store.Count(), static_cast<int>(GetParam().after.size()));
  EXPECT_EQ(store.Line(-1), "");
  EXPECT_EQ(store.Line(store.Count()), "");
}

INSTANTIATE_TEST_SUITE_P(Steps, LineStoreContent, ::testing::ValuesIn(kContents),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines of every length from nothing to well past a view's width of 34,
// next to each other, so that each line's end is where the next begins.
TEST(LineStore, LinesOfEveryLengthReadBackWhole) {
  LineStore store;
  Lines expected;
  for (int length = 0; length <= 300; ++length) {
    std::string line;
    for (int i = 0; i < length; ++i) line += static_cast<char>((length + i) % 256);
    store.Add(line);
    expected.push_back(line);
  }
  EXPECT_EQ(Read(store), expected);
  EXPECT_EQ(store.WidestLine(), 300u);
  // Rewriting the last line at each length, as the poll does.
  for (int length = 0; length <= 40; ++length) {
    store.Delete(store.Count() - 1);
    expected.back() = std::string(static_cast<std::size_t>(length), 'x');
    store.Add(expected.back());
    ASSERT_EQ(store.Line(store.Count() - 1), expected.back());
    ASSERT_EQ(store.Line(store.Count() - 2), expected[expected.size() - 2]);
  }
}

TEST(LineStore, ClearGivesTheMemoryBack) {
  LineStore store;
  for (int i = 0; i < 65000; ++i) store.Add(std::string(34, 'x'));
  const std::size_t full = store.BytesReserved();
  EXPECT_GE(full, 65000u * 34);
  // The text and one offset a line, with room to grow: no more.
  EXPECT_LE(full, 2 * 65000u * (34 + sizeof(std::size_t)));
  store.Clear();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.BytesReserved(), 0u);
  EXPECT_EQ(store.WidestLine(), 0u);
}

// What TakeChanges reports after some steps on a store that held
// "banner", "  ab", "  cd" when changes were last taken.
struct ChangeCase {
  const char* name;
  std::vector<Step> steps;
  bool any;
  bool cleared;
  int firstChangedRow;  // when any
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

const ChangeCase kChanges[] = {
    {"Nothing", {}, false, false, 0},
    {"LastLineBackUnchanged", {Del(2), Add("  cd")}, false, false, 0},
    {"LastLineBackUnchangedTwice", {Del(2), Add("  cd"), Del(2), Add("  cd")}, false, false, 0},
    {"LastLineRewritten", {Del(2), Add("  cde")}, true, false, 2},
    {"LastLineBackShorter", {Del(2), Add("  c")}, true, false, 2},
    {"LastLineGone", {Del(2)}, true, false, 2},
    {"LinesAddedAfterARewriteBackUnchanged", {Del(2), Add("  cd"), Add("  ef")}, true, false, 3},
    {"ARewriteAfterAChangeKeepsTheChange", {Add("x"), Del(3), Add("x")}, true, false, 3},
    // Only one deleted line is remembered: the rows after the first one
    // put back count as changed, which costs a repaint and nothing worse.
    {"TwoLinesDeletedAndAddedBack", {Del(2), Del(1), Add("  ab"), Add("  cd")}, true, false, 2},
    {"MiddleLineDeleted", {Del(1)}, true, false, 1},
    {"DeleteOutsideIsNoChange", {Del(3), Del(-1)}, false, false, 0},
    {"ClearedAndRefilledTheSame", {Clear(), Add("banner"), Add("  ab"), Add("  cd")}, true, true, 0},
};

class LineStoreChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(LineStoreChanges, ReportsWhatChanged) {
  const ChangeCase& c = GetParam();
  LineStore store;
  Apply(store, {Add("banner"), Add("  ab"), Add("  cd")});
  const LineStore::Changes first = store.TakeChanges();
  EXPECT_TRUE(first.any);
  EXPECT_EQ(first.countBefore, 0);

  Apply(store, c.steps);
  const LineStore::Changes changes = store.TakeChanges();
  EXPECT_EQ(changes.any, c.any);
  EXPECT_EQ(changes.cleared, c.cleared);
  if (c.any) {
    EXPECT_EQ(changes.firstChangedRow, c.firstChangedRow);
  }
  EXPECT_EQ(changes.countBefore, 3);
  // Taken once, the changes are gone.
  EXPECT_FALSE(store.TakeChanges().any);
}

INSTANTIATE_TEST_SUITE_P(Steps, LineStoreChanges, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// The record of a deleted last line lasts only until the changes are
// taken: a line added after that is a change, whatever it holds.
TEST(LineStore, ADeleteTakenInBeforeTheAddIsAChange) {
  LineStore store;
  store.Add("a");
  store.TakeChanges();
  store.Delete(0);
  EXPECT_TRUE(store.TakeChanges().any);
  store.Add("a");
  const LineStore::Changes changes = store.TakeChanges();
  EXPECT_TRUE(changes.any);
  EXPECT_EQ(changes.firstChangedRow, 0);
  EXPECT_EQ(changes.countBefore, 0);
}

}  // namespace
