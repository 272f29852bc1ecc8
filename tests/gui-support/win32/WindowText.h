// Reading a native window as a test sees it: its text, its class, and the
// system's UTF-16 as UTF-8.
#pragma once

#include <windows.h>

#include <string>

std::wstring WindowText(HWND window);
std::wstring WindowClass(HWND window);
std::string Utf8(const std::wstring& text);
