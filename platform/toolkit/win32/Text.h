// Windows-1252 bytes to the system's UTF-16 text and back.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// Plain text, as in captions: each byte as its Windows-1252 character.
std::wstring TextToWide(std::string_view bytes);
std::string TextFromWide(const std::wstring& text);

// Memo lines: control bytes as visible control pictures, one column each.
std::wstring LineToWide(std::string_view bytes);
std::string LineFromWide(const std::wstring& text);

// Characters beyond the Basic Multilingual Plane take two UTF-16 units.
void AppendUtf16(std::wstring& text, char32_t ch);

}  // namespace toolkit
