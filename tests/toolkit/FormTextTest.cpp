// The stored-form parser: the values and structure it accepts, and the
// texts it refuses with the line of the fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/FormText.h"

namespace {

using toolkit::FormError;
using toolkit::FormObject;
using toolkit::FormValue;
using toolkit::ParseFormText;
using Kind = FormValue::Kind;

// One value the parser accepts and all it should yield. The test compares integer, text and items
// whatever the kind, so a row fills the members its kind doesn't use with 0, an empty text or an
// empty list, and the parser must leave them so.
struct ValueCase {
  const char* name;
  std::string source;  // the text after "P = "
  Kind kind;
  std::int64_t integer;
  std::string text;
  std::vector<std::string> items;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

// Inside quotes a doubled quote stands for one: OnlyQuotes is an outer pair around two doubled
// quotes and gives two characters. Quoted parts and # codes that touch join into one string, while
// white space between parts in a list starts a new item, so 'a'#9 'b''c' '' makes three items.
// CodeZero gives its length of 2 because a std::string built from a plain literal would end at the
// zero byte.
const ValueCase kValues[] = {
    {"PositiveInteger", "627", Kind::Integer, 627, "", {}},
    {"NegativeInteger", "-11", Kind::Integer, -11, "", {}},
    {"Zero", "0", Kind::Integer, 0, "", {}},
    {"PlainString", "'Send \"Hello\"'", Kind::String, 0, "Send \"Hello\"", {}},
    {"DoubledQuoteIsAQuote", "'<- program''s'", Kind::String, 0, "<- program's", {}},
    {"EmptyString", "''", Kind::String, 0, "", {}},
    {"OnlyQuotes", "''''''", Kind::String, 0, "''", {}},
    {"CodeJoinsStrings", "'a'#9'b'", Kind::String, 0, "a\tb", {}},
    {"CodesAlone", "#13#10", Kind::String, 0, "\r\n", {}},
    {"CodeOfAHighByte", "'caf'#233", Kind::String, 0, "caf\xE9", {}},
    {"CodeZero", "#0'x'", Kind::String, 0, std::string("\0x", 2), {}},
    {"Identifier", "clBtnFace", Kind::Identifier, 0, "clBtnFace", {}},
    {"IdentifierWithDigitsAndUnderscore", "DEFAULT_CHARSET2", Kind::Identifier, 0, "DEFAULT_CHARSET2", {}},
    {"EmptySet", "[]", Kind::Set, 0, "", {}},
    {"SetOfOne", "[fsBold]", Kind::Set, 0, "", {"fsBold"}},
    {"SetOfTwo", "[fsBold, fsItalic]", Kind::Set, 0, "", {"fsBold", "fsItalic"}},
    {"StringListOverLines", "(\n    'first'\n    'second')", Kind::StringList, 0, "", {"first", "second"}},
    {"EmptyStringList", "()", Kind::StringList, 0, "", {}},
    {"StringListOfJoinedParts", "('a'#9 'b''c' '')", Kind::StringList, 0, "", {"a\t", "b'c", ""}},
};

class FormTextValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FormTextValue, IsParsedToItsKindAndContent) {
  const ValueCase& c = GetParam();
  FormObject root = ParseFormText("object A: TA\n  P = " + c.source + "\n  Q = 1\nend\n");
  // Stops the test here on a wrong count, since the lines below index both properties and would
  // read outside the vector.
  ASSERT_EQ(root.properties.size(), 2u);
  const FormValue& value = root.properties[0].value;
  EXPECT_EQ(root.properties[0].name, "P");
  EXPECT_EQ(value.kind, c.kind);
  EXPECT_EQ(value.integer, c.integer);
  EXPECT_EQ(value.text, c.text);
  EXPECT_EQ(value.items, c.items);
  // The value ends where it should: the next property is read as such.
  EXPECT_EQ(root.properties[1].name, "Q");
  EXPECT_EQ(root.properties[1].value.integer, 1);
}

// The generator's result becomes part of the test's name, so each case name must be unique in its
// table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Accepted, FormTextValue, ::testing::ValuesIn(kValues),
                         [](const auto& info) { return std::string(info.param.name); });

const char kNested[] =
    "object KV36f1: TKV36f1\n"          // 1
    "  Left = 192\n"                     // 2
    "  Font.Name = 'MS Sans Serif'\n"    // 3
    "  object buQuit: TButton\n"         // 4
    "    Caption = 'Quit'\n"             // 5
    "    OnClick = buQuitClick\n"        // 6
    "  end\n"                            // 7
    "\n"                                 // 8
    "  object meRecd: TMemo\n"           // 9
    "    Lines.Strings = (\n"            // 10
    "      'meRecd')\n"                  // 11
    "    object inner: TInner\n"         // 12
    "    end\n"                          // 13
    "  end\n"                            // 14
    "  TextHeight = 13\n"                // 15
    "end\n";

// The whole tree, with every name, kind and line, in one comparable text.
std::string Describe(const FormObject& object, const std::string& indent = "") {
  std::string out = indent + object.name + ":" + object.kind + "@" + std::to_string(object.line) + "\n";
  for (const auto& p : object.properties) out += indent + "  " + p.name + "@" + std::to_string(p.line) + "\n";
  // Each level adds two spaces, so a child attached to the wrong parent changes the text even if
  // its name and line are right.
  for (const auto& child : object.children) out += Describe(child, indent + "  ");
  return out;
}

const char kNestedTree[] =
    "KV36f1:TKV36f1@1\n"
    "  Left@2\n"
    "  Font.Name@3\n"
    "  TextHeight@15\n"
    "  buQuit:TButton@4\n"
    "    Caption@5\n"
    "    OnClick@6\n"
    "  meRecd:TMemo@9\n"
    "    Lines.Strings@10\n"
    "    inner:TInner@12\n";

TEST(FormText, NestedObjectsKeepTheirOrderNamesAndLines) {
  EXPECT_EQ(Describe(ParseFormText(kNested)), kNestedTree);
}

TEST(FormText, WindowsLineEndingsParseTheSame) {
  std::string crlf;
  for (char c : std::string(kNested)) {
    // Puts a carriage return ahead of each newline. The expected tree keeps its line numbers, so
    // the pair has to count as one line break.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  EXPECT_EQ(Describe(ParseFormText(crlf)), kNestedTree);
}

struct RefusedCase {
  const char* name;
  std::string text;
  int line;
  std::string what;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const RefusedCase kRefused[] = {
    {"EmptyText", "", 1, "expected a name"},
    {"NotAnObject", "objet A: TA\nend\n", 1, "expected 'object'"},
    {"KindWithoutColon", "object A TA\nend\n", 1, "expected ':'"},
    {"PropertyWithoutEquals", "object A: TA\n  Left 1\nend\n", 2, "expected '='"},
    {"NoValue", "object A: TA\n  Left = )\nend\n", 2, "expected a value"},
    {"DottedNameEndsInDot", "object A: TA\n  Font. = 1\nend\n", 2, "expected a name"},
    {"MinusAlone", "object A: TA\n  Left = -\nend\n", 2, "bad number"},
    {"NumberTooLarge", "object A: TA\n  Left = 99999999999999999999\nend\n", 2, "bad number"},
    {"UnterminatedString", "object A: TA\n  Caption = 'abc\nend\n", 2, "unterminated string"},
    {"CodeAbove255", "object A: TA\n  Caption = 'a'#256\nend\n", 2, "character code out of range"},
    {"CodeWithoutDigits", "object A: TA\n  Caption = 'a'#x\nend\n", 2, "bad number"},
    {"SetWithoutComma", "object A: TA\n  Font.Style = [fsBold fsItalic]\nend\n", 2, "expected ','"},
    {"SetOfNumbers", "object A: TA\n  Font.Style = [1]\nend\n", 2, "expected a name"},
    {"ListWithANumber", "object A: TA\n  Lines.Strings = (\n    'a'\n    5)\nend\n", 4,
     "expected a string in the list"},
    {"MissingEnd", "object A: TA\n  object B: TB\n  end", 3, "missing 'end' of object A"},
    {"TextAfterEnd", "object A: TA\nend\nobject B: TB\nend\n", 3, "text after the last 'end'"},
};

class FormTextRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(FormTextRefused, NamesTheLineAndTheFault) {
  const RefusedCase& c = GetParam();
  try {
    ParseFormText(c.text);
    // Reached only if nothing was thrown; without it a text wrongly accepted would pass the test.
    ADD_FAILURE() << "accepted";
  } catch (const FormError& e) {
    EXPECT_EQ(std::string(e.what()), "stored form, line " + std::to_string(c.line) + ": " + c.what);
  }
}

INSTANTIATE_TEST_SUITE_P(Refused, FormTextRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
