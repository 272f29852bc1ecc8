// The lines of a read-only text view, kept as the bytes that were added.
//
// All lines live in one growing buffer of bytes, with one offset per line:
// no object, string or layout per line. Adding, deleting or rewriting the
// last line costs the same at 2 lines as at 65 000; Clear gives the memory
// back. Painting and selection read the lines through Line(), which hands
// out views into the buffer; a view stays valid until the next change.
//
// The store knows nothing of how a line is drawn; it records which rows a
// change touched, so that a view can repaint those rows alone, and only if
// their text really changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace toolkit {

class LineStore {
 public:
  int Count() const { return static_cast<int>(starts_.size()); }
  // The line at a 0-based index; empty outside 0 .. Count() - 1.
  std::string_view Line(int index) const;
  // The length of the longest line the store has held since it was last
  // cleared (a view's horizontal extent must not shrink as lines come and go).
  std::size_t WidestLine() const { return widest_; }

  void Add(std::string_view line);
  // Removes the line at a 0-based index; an index outside 0 .. Count() - 1
  // changes nothing. Removing the last line is cheap; any other line costs
  // a move of the lines after it.
  void Delete(int index);
  void Clear();

  // Bytes held for the text and the offsets together: what the store costs.
  std::size_t BytesReserved() const;

  // Changes since the last TakeChanges(). A deleted last line that is added
  // again with the same bytes is no change at all.
  struct Changes {
    bool any = false;
    bool cleared = false;      // everything went at some point
    int firstChangedRow = 0;   // rows from here on may differ (when any)
    int countBefore = 0;       // Count() at the last TakeChanges()
  };
  Changes TakeChanges();

 private:
  void MarkChanged(int row);

  std::vector<char> bytes_;
  std::vector<std::size_t> starts_;  // offset of each line in bytes_
  std::size_t widest_ = 0;

  // Change tracking.
  bool changed_ = false;
  bool cleared_ = false;
  int firstChanged_ = 0;
  int countBefore_ = 0;
  // The last line, as it was before Delete removed it, while no other
  // change has come after: an Add of the same bytes puts it back unchanged.
  std::vector<char> removedLast_;
  bool hasRemovedLast_ = false;
  bool changedBeforeRemoval_ = false;
  int firstChangedBeforeRemoval_ = 0;
};

}  // namespace toolkit
