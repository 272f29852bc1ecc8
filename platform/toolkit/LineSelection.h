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
  // shortened. A selection whose text went with a clear becomes empty.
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

// A position on the lines, clamped: rows to 0 .. Count() - 1, columns to
// 0 .. the line's length.
TextPosition ClampPosition(const LineStore& lines, TextPosition at);

}  // namespace toolkit
