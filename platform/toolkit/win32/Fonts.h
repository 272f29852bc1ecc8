// The GDI font of a stored font.
#pragma once

#include <windows.h>

#include "toolkit/TFont.h"

namespace toolkit {

// The font for a stored font, made once and kept for the program's run
// (a form uses a handful). A negative height is the character height in
// pixels, a positive one the cell height, as CreateFontW takes them.
HFONT FontHandle(const TFont& font);

// Whether the font that the system chose for a face has one pitch for
// every character.
bool IsFixedPitch(HFONT font);

}  // namespace toolkit
