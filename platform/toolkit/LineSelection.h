// A selection over the lines of a LineStore, as a text view keeps it.
//
// Positions are a row and a column; a column is a byte's index within its
// line, and the caret-like position between bytes: column 0 is before the
// first byte, column n after the n-th. Every byte is one column on screen,
// so a backend turns a point into a position by its font's character width
// alone. The selection runs from an anchor (where the drag began) to an
// active end (where the pointer is); either may come first.
#pragma once

#include <algorithm>
#include <string>
#include <utility>

#include "toolkit/LineStore.h"

namespace toolkit {

struct TextPosition {
  int row = 0;
  int column = 0;
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
  friend auto operator<=>(const TextPosition&, const TextPosition&) = default;
};

class LineSelection {
 public:
  bool Empty() const { return anchor_ == active_; }
  TextPosition Anchor() const { return anchor_; }
  TextPosition Active() const { return active_; }
  TextPosition Begin() const { return std::min(anchor_, active_); }
  TextPosition End() const { return std::max(anchor_, active_); }

  // A click: the selection collapses there.
  void Start(TextPosition at);
  // A drag or a shift-click: the active end moves, the anchor stays.
  void ExtendTo(TextPosition to);
  // A double-click: the word (or the run of spaces, or the one other
  // character) under the position.
  void SelectWord(const LineStore& lines, TextPosition at);
  void SelectAll(const LineStore& lines);
  void Clear() { anchor_ = active_ = {}; }

  // Keeps both ends on text that exists, after lines were deleted or
  // shortened; with no lines left the selection is empty. (After a clear
  // that new lines have followed, a view clears its selection itself: the
  // text it stood on is gone even where rows of the same number exist.)
  void Clamp(const LineStore& lines);

  // The columns [first, last) of a row that lie in the selection, for a
  // line of the given length; first == last when none do. A selection that
  // runs on past the end of a row takes in its line break, which a view
  // may show by marking one column past the text.
  std::pair<int, int> ColumnsIn(int row, int lineLength) const;

  // The selected text as the view shows it: each byte as its glyph
  // (control bytes as their control pictures), rows joined by '\n'.
  std::u32string Text(const LineStore& lines) const;

 private:
  TextPosition anchor_;
  TextPosition active_;
};

// How many columns a row has: its bytes.
inline int RowLength(const LineStore& lines, int row) { return static_cast<int>(lines.Line(row).size()); }

// The position after the last byte; the start, {0, 0}, with no lines.
TextPosition EndOfText(const LineStore& lines);

// A position on the lines, clamped: columns to 0 .. the line's length; a
// row before the first is the start of the text, one after the last its
// end.
TextPosition ClampPosition(const LineStore& lines, TextPosition at);

// The lines as one text, as a screen reader is given them: the rows joined
// by '\n', one character per byte. These map between a position and a
// character offset in that text; they walk the rows before the position, so
// they cost time in proportion to it.
int CharacterCount(const LineStore& lines);
// The offset of a (clamped) position.
int OffsetOf(const LineStore& lines, TextPosition at);
// The position at an offset, clamped to 0 .. CharacterCount(). An offset
// that falls on a line break is the end of the row before it.
TextPosition PositionAtOffset(const LineStore& lines, int offset);

}  // namespace toolkit
