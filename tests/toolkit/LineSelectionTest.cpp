// A selection over a line store: which columns of each row it marks, the
// text it copies (as shown: control bytes as their pictures, rows joined
// by newlines), the word a double-click takes, and the character offsets a
// screen reader counts in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LineStoreOf.h"
#include "toolkit/LineSelection.h"

namespace {

using toolkit::LineSelection;
using toolkit::LineStore;
using toolkit::TextPosition;

// Start puts down the anchor and ExtendTo moves the active end only, so the active end may come
// before the anchor, as in the backwards cases.
LineSelection Selecting(TextPosition anchor, TextPosition active) {
  LineSelection selection;
  selection.Start(anchor);
  selection.ExtendTo(active);
  return selection;
}

// The middle row is 6 bytes long: its carriage return and newline are ordinary columns inside the
// row, not row breaks.
const std::vector<std::string> kLines = {"banner", "  a\r\nb", "  xyz"};

struct TextCase {
  const char* name;
  TextPosition anchor, active;
  std::u32string text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// A break between rows is copied as a newline, whereas a newline byte inside a row is copied as
// its picture, so the two stay distinct. In PastTheEndsIsClamped the ends become {1, 6} and {2,
// 5}, which leaves the break after row 1 and the whole of row 2.
const TextCase kTexts[] = {
    {"Nothing", {1, 3}, {1, 3}, U""},
    {"WithinARow", {1, 2}, {1, 5}, U"a\u240D\u240A"},
    {"BackwardsIsTheSame", {1, 5}, {1, 2}, U"a\u240D\u240A"},
    {"AcrossRows", {0, 3}, {2, 3}, U"ner\n  a\u240D\u240Ab\n  x"},
    {"FromTheEndOfARowTakesItsBreak", {0, 6}, {1, 0}, U"\n"},
    {"PastTheEndsIsClamped", {1, 100}, {9, 100}, U"\n  xyz"},
    {"Everything", {0, 0}, {2, 5}, U"banner\n  a\u240D\u240Ab\n  xyz"},
};

class SelectionText : public ::testing::TestWithParam<TextCase> {};

TEST_P(SelectionText, IsTheTextAsShown) {
  const LineStore store = StoreOf(kLines);
  EXPECT_EQ(Selecting(GetParam().anchor, GetParam().active).Text(store), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionText, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// Every byte is one character of the copied text, the one the view shows.
TEST(SelectionText, EachByteIsItsGlyph) {
  // Bytes below 20 hex map to 2400 hex plus the byte, and 7F has a picture of its own at 2421. The
  // byte AD is expected as a visible hyphen, 2010, not as the soft hyphen.
  const struct {
    unsigned char byte;
    char32_t shown;
  } kBytes[] = {
      {0x00, U'\u2400'}, {0x09, U'\u2409'}, {0x0A, U'\u240A'}, {0x0D, U'\u240D'}, {0x1B, U'\u241B'},
      {0x1F, U'\u241F'}, {0x20, U' '},      {0x41, U'A'},      {0x7F, U'\u2421'}, {0x80, U'\u20AC'},
      {0x81, U'\u0081'}, {0xA0, U'\u00A0'}, {0xAD, U'\u2010'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
  };
  std::string line;
  std::u32string expected;
  for (const auto& b : kBytes) {
    // Appended as a single char, so the zero byte is kept and doesn't end the line.
    line += static_cast<char>(b.byte);
    expected += b.shown;
  }
  const LineStore store = StoreOf({line});
  LineSelection selection;
  selection.SelectAll(store);
  EXPECT_EQ(selection.Text(store), expected);
}

// The row's length is passed in, so no store is needed here. The columns are a first one and the
// one after the last, and {0, 0} means nothing is marked.
struct ColumnsCase {
  const char* name;
  TextPosition anchor, active;
  int row, length;
  std::pair<int, int> columns;
};

void PrintTo(const ColumnsCase& c, std::ostream* os) { *os << c.name; }

// A row the selection leaves downwards is marked one column past its length, for its break: length
// 10 gives an end of 11, and a length of 6 gives 7. A row where the selection ends stops at the
// length, so {1, 50} is cut to 10. A start past the line is cut as well, which leaves just the
// break, {10, 11}.
const ColumnsCase kColumns[] = {
    {"EmptySelection", {1, 2}, {1, 2}, 1, 10, {0, 0}},
    {"RowAbove", {1, 2}, {2, 4}, 0, 10, {0, 0}},
    {"RowBelow", {1, 2}, {2, 4}, 3, 10, {0, 0}},
    {"OneRow", {1, 2}, {1, 5}, 1, 10, {2, 5}},
    {"OneRowBackwards", {1, 5}, {1, 2}, 1, 10, {2, 5}},
    {"FirstRowRunsOnToItsBreak", {1, 2}, {3, 4}, 1, 10, {2, 11}},
    {"MiddleRowWholeWithItsBreak", {1, 2}, {3, 4}, 2, 6, {0, 7}},
    {"LastRowUpToTheEnd", {1, 2}, {3, 4}, 3, 10, {0, 4}},
    {"EndPastAShorterLine", {1, 2}, {1, 50}, 1, 10, {2, 10}},
    {"StartPastAShorterLine", {1, 20}, {2, 3}, 1, 10, {10, 11}},
};

class SelectionColumns : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(SelectionColumns, MarkTheSelectedColumnsOfARow) {
  const ColumnsCase& c = GetParam();
  EXPECT_EQ(Selecting(c.anchor, c.active).ColumnsIn(c.row, c.length), c.columns);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionColumns, ::testing::ValuesIn(kColumns),
                         [](const auto& info) { return std::string(info.param.name); });

struct WordCase {
  const char* name;
  int column;
  std::pair<int, int> word;
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

// "  foo_bar2, caf\xE9\r\n  x": margin, a word, a comma, a space, an
// accented word, two control bytes, two spaces, a letter.
const std::string kWordLine = "  foo_bar2, caf\xE9\r\n  x";

// The word fills columns 2 to 9, so its end is 10, where the comma stands. The carriage return at
// 16 is taken without the newline after it, unlike a run of spaces. The line has 21 bytes, so
// column 40 falls back to the last one, at 20.
const WordCase kWords[] = {
    {"StartOfAWord", 2, {2, 10}},
    {"InsideAWord", 5, {2, 10}},
    {"Punctuation", 10, {10, 11}},
    {"RunOfSpaces", 0, {0, 2}},
    {"AccentedLetters", 13, {12, 16}},
    {"AControlByteAlone", 16, {16, 17}},
    {"PastTheEndTakesTheLastByte", 40, {20, 21}},
};

class SelectionWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(SelectionWord, TakesTheRunUnderThePosition) {
  // The line is put on row 1, so that a selection made on row 0 by mistake would show.
  const LineStore store = StoreOf({"before", kWordLine});
  LineSelection selection;
  selection.SelectWord(store, {1, GetParam().column});
  EXPECT_EQ(selection.Begin(), (TextPosition{1, GetParam().word.first}));
  EXPECT_EQ(selection.End(), (TextPosition{1, GetParam().word.second}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionWord, ::testing::ValuesIn(kWords),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty line has no byte to fall back on, unlike a column past the end of a line with text.
TEST(Selection, WordOnAnEmptyLineSelectsNothing) {
  const LineStore store = StoreOf({"a", ""});
  LineSelection selection;
  selection.SelectWord(store, {1, 0});
  EXPECT_TRUE(selection.Empty());
}

TEST(Selection, SelectAllRunsFromTheFirstByteToTheLast) {
  const LineStore store = StoreOf(kLines);
  LineSelection selection;
  selection.SelectAll(store);
  EXPECT_EQ(selection.Begin(), (TextPosition{0, 0}));
  EXPECT_EQ(selection.End(), (TextPosition{2, 5}));
  // The selection still covers the earlier store, so selecting all of an empty one must also clear
  // what was there.
  selection.SelectAll(LineStore());
  EXPECT_TRUE(selection.Empty());
}

TEST(Selection, ClampKeepsItOnTextThatIsLeft) {
  LineStore store = StoreOf(kLines);
  // The end stands at column 5 of the last row, which is then replaced by one of 3 bytes, so it
  // has to come back to {2, 3}.
  LineSelection selection = Selecting({1, 3}, {2, 5});
  store.Delete(2);
  store.Add("  x");
  selection.Clamp(store);
  EXPECT_EQ(selection.End(), (TextPosition{2, 3}));
  // Now the end's row is gone: it moves to the end of the new last row, {1, 6}, while the start at
  // {1, 3} is still on text and stays.
  store.Delete(2);
  selection.Clamp(store);
  EXPECT_EQ(selection.Begin(), (TextPosition{1, 3}));
  EXPECT_EQ(selection.End(), (TextPosition{1, 6}));
  store.Clear();
  selection.Clamp(store);
  EXPECT_TRUE(selection.Empty());
}

// Offsets count the characters of the rows joined by '\n'.
TEST(Offsets, MapPositionsToCharactersAndBack) {
  // Each row starts one past the end of the row before, for the newline: row 1 at 3 and row 2 at
  // 4. The total is 2 + 1 + 0 + 1 + 3 = 7.
  const LineStore store = StoreOf({"ab", "", "cde"});  // "ab\n\ncde"
  EXPECT_EQ(toolkit::CharacterCount(store), 7);
  // {0, 2} and {1, 0} are the two sides of a single newline, at offsets 2 and 3, so the mapping
  // can be reversed without loss.
  const struct {
    TextPosition at;
    int offset;
  } kCases[] = {
      {{0, 0}, 0}, {{0, 2}, 2}, {{1, 0}, 3}, {{2, 0}, 4}, {{2, 3}, 7},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(toolkit::OffsetOf(store, c.at), c.offset);
    EXPECT_EQ(toolkit::PositionAtOffset(store, c.offset), c.at);
  }
  // Outside the text, both sides are clamped.
  EXPECT_EQ(toolkit::OffsetOf(store, {0, 10}), 2);
  // A row past the last gives the end of the text, 7, whatever the column, while a column too
  // large stops at the end of its own row, as above.
  EXPECT_EQ(toolkit::OffsetOf(store, {10, 0}), 7);
  EXPECT_EQ(toolkit::PositionAtOffset(store, -5), (TextPosition{0, 0}));
  EXPECT_EQ(toolkit::PositionAtOffset(store, 99), (TextPosition{2, 3}));
  EXPECT_EQ(toolkit::CharacterCount(LineStore()), 0);
  // A newline counts only between rows, so a single empty row has as many characters as no rows at
  // all.
  EXPECT_EQ(toolkit::CharacterCount(StoreOf({""})), 0);
}

}  // namespace
