// The Windows-1252 mappings: every byte has a character and comes back from
// it, control bytes show as control pictures, and characters outside the
// code page have no byte.
#include <gtest/gtest.h>

#include <set>

#include "toolkit/Cp1252.h"

namespace {

using toolkit::ByteToGlyph;
using toolkit::Cp1252ToUnicode;
using toolkit::GlyphToByte;
using toolkit::UnicodeToCp1252;

struct ByteCase {
  std::uint8_t byte;
  char32_t character;
};

// Where the code page differs from Latin-1, and its edges.
const ByteCase kCodePage[] = {
    {0x41, U'A'},      {0x7E, U'~'},      {0x80, U'\u20AC'}, {0x81, U'\u0081'}, {0x82, U'\u201A'},
    {0x85, U'\u2026'}, {0x8A, U'\u0160'}, {0x8C, U'\u0152'}, {0x8D, U'\u008D'}, {0x8E, U'\u017D'},
    {0x8F, U'\u008F'}, {0x90, U'\u0090'}, {0x91, U'\u2018'}, {0x96, U'\u2013'}, {0x99, U'\u2122'},
    {0x9C, U'\u0153'}, {0x9D, U'\u009D'}, {0x9E, U'\u017E'}, {0x9F, U'\u0178'}, {0xA0, U'\u00A0'},
    {0xAD, U'\u00AD'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
};

TEST(Cp1252, BytesMapToTheCodePagesCharacters) {
  for (const ByteCase& c : kCodePage) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(c.byte));
    EXPECT_EQ(Cp1252ToUnicode(c.byte), c.character);
    EXPECT_EQ(UnicodeToCp1252(c.character), c.byte);
  }
}

TEST(Cp1252, EveryByteRoundTripsThroughItsCharacterAndItsGlyph) {
  std::set<char32_t> characters, glyphs;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << b);
    EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(byte)), byte);
    EXPECT_EQ(GlyphToByte(ByteToGlyph(byte)), byte);
    characters.insert(Cp1252ToUnicode(byte));
    glyphs.insert(ByteToGlyph(byte));
  }
  EXPECT_EQ(characters.size(), 256u);
  EXPECT_EQ(glyphs.size(), 256u);
}

// Every glyph must take a column: control characters and the soft hyphen
// would not.
TEST(Cp1252, ControlBytesShowAsControlPicturesAndTheSoftHyphenAsAHyphen) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << b);
    if (b < 0x20) {
      EXPECT_EQ(ByteToGlyph(byte), char32_t(0x2400 + b));
    } else if (b == 0x7F) {
      EXPECT_EQ(ByteToGlyph(byte), U'\u2421');
    } else if (b == 0xAD) {
      EXPECT_EQ(ByteToGlyph(byte), U'\u2010');
    } else {
      EXPECT_EQ(ByteToGlyph(byte), Cp1252ToUnicode(byte));
    }
  }
  // The hyphen only shows the byte; typed, it has none.
  EXPECT_EQ(UnicodeToCp1252(U'\u2010'), std::nullopt);
}

TEST(Cp1252, TypedControlCharactersAreTheirOwnBytes) {
  for (char32_t ch : {U'\0', U'\b', U'\t', U'\n', U'\r', U'\x1B', U'\x7F'}) {
    EXPECT_EQ(GlyphToByte(ch), static_cast<std::uint8_t>(ch)) << int(ch);
  }
}

TEST(Cp1252, CharactersOutsideTheCodePageHaveNoByte) {
  const char32_t outside[] = {
      U'\u0080',      // a C1 control whose byte holds the euro sign
      U'\u009F',      // likewise, for Y with diaeresis
      U'\u0100',      // just past Latin-1
      U'\u20AD',      // next to the euro sign
      U'\u2420',      // the space picture, which no byte shows as
      U'\u2422',      // past the delete picture
      U'\u4E2D',      // CJK
      U'\U0001F600',  // outside the Basic Multilingual Plane
  };
  for (char32_t ch : outside) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << std::uint32_t(ch));
    EXPECT_EQ(UnicodeToCp1252(ch), std::nullopt);
    EXPECT_EQ(GlyphToByte(ch), std::nullopt);
  }
}

}  // namespace
