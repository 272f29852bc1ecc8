// Reading what a native window shows on screen, pixel by pixel.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// The colours (0xRRGGBB as GDI keeps them, without the unused top byte) of
// the rows `top` to `bottom` (exclusive) of the window's client area, all
// of its width, row by row from the top.
std::vector<std::uint32_t> WindowPixels(HWND window, int top, int bottom);
