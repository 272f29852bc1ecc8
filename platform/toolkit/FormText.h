// The stored-form text: a tree of objects with properties, in this syntax:
//
//   object KV36f1: TKV36f1
//     Left = 100
//     Caption = 'Send "Hello"'
//     Font.Name = 'Courier New'
//     Font.Style = []
//     Lines.Strings = (
//       'first'
//       'second')
//     OnClick = buQuitClick
//     object buQuit: TButton
//       ...
//     end
//   end
//
// Values are integers, quoted strings ('' is a quote; #nn a character by
// its code, joined to neighbouring parts), identifiers, sets in [ ] and
// string lists in ( ). Parsing knows nothing of controls; the form loader
// gives the names their meaning.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace toolkit {

// A stored form that cannot be used; the message names the line and what is
// wrong there.
class FormError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FormValue {
  enum class Kind { Integer, String, Identifier, Set, StringList };
  Kind kind = Kind::Integer;
  std::int64_t integer = 0;
  std::string text;                // String (Windows-1252 bytes) or Identifier
  std::vector<std::string> items;  // Set members or StringList lines
};

struct FormProperty {
  std::string name;  // may be dotted: "Font.Name"
  FormValue value;
  int line = 0;
};

struct FormObject {
  std::string name;
  std::string kind;
  int line = 0;
  std::vector<FormProperty> properties;
  std::vector<FormObject> children;
};

// Parses a whole stored form; throws FormError on a syntax error.
FormObject ParseFormText(std::string_view text);

}  // namespace toolkit
