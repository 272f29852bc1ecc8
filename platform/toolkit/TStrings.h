// The lines of a memo.
//
// Each line is a string of Windows-1252 bytes, and one line added is always
// exactly one line of the memo, whatever bytes it holds: control bytes show
// as visible symbols instead of breaking or hiding the line, and reading a
// line gives back exactly the bytes that were added.
//
// Adding or deleting the last line costs the same however many lines the
// memo holds.
#pragma once

#include <string>

namespace toolkit {

class TMemo;

class TStrings {
 public:
  explicit TStrings(TMemo& memo) : memo_(memo) {}

  int Count() const;
  // The line at a 0-based index; an empty string outside 0 .. Count() - 1.
  std::string Strings(int index) const;
  std::string operator[](int index) const { return Strings(index); }

  void Add(const std::string& line);
  // Removes the line at a 0-based index; an index outside 0 .. Count() - 1
  // changes nothing.
  void Delete(int index);
  void Clear();

 private:
  TMemo& memo_;
};

}  // namespace toolkit
