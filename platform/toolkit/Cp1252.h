// The program's text is bytes of the Windows-1252 code page. These pure
// mappings turn those bytes into characters to show and back.
#pragma once

#include <cstdint>
#include <optional>

namespace toolkit {

// The character of a Windows-1252 byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code points of the
// same value, as the system's own conversion does, so every byte has one.
char32_t Cp1252ToUnicode(std::uint8_t byte);

// The byte of a character, or nothing for a character the code page lacks.
std::optional<std::uint8_t> UnicodeToCp1252(char32_t ch);

// The character that shows a byte in one column of a memo: control bytes
// (0x00 to 0x1F, 0x7F) as their control pictures (U+2400 to U+241F, U+2421),
// the soft hyphen (0xAD) as a hyphen (U+2010), because text layout draws a
// soft hyphen only where it breaks a line and gives it no width elsewhere,
// and every other byte as its Windows-1252 character.
char32_t ByteToGlyph(std::uint8_t byte);

// The inverse of ByteToGlyph, with typed control characters taken as
// themselves; nothing for a character that has no byte.
std::optional<std::uint8_t> GlyphToByte(char32_t ch);

}  // namespace toolkit
