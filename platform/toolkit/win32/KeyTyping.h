// A typed character on its way into a memo: the memo's OnKeyPress sees its
// Windows-1252 byte first and may change or swallow it.
#pragma once

#include <optional>

namespace toolkit {

class TMemo;

// Joins the UTF-16 units of WM_CHAR into characters: a character beyond
// the Basic Multilingual Plane comes as two messages.
class TypedUnits {
 public:
  std::optional<char32_t> Feed(wchar_t unit);

 private:
  wchar_t high_ = 0;
};

struct KeyPress {
  enum class Outcome {
    Refused,    // no Windows-1252 byte: beeped, the handler never saw it
    Swallowed,  // the handler set the key to 0
    Unchanged,  // the control does what the key means
    Changed,    // the control inserts `key` instead
  };
  Outcome outcome;
  char key;
};

// Runs the memo's OnKeyPress for one typed character.
KeyPress PressKey(TMemo& memo, char32_t ch);

}  // namespace toolkit
