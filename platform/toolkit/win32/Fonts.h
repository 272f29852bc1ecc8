// The GDI font of a stored font.
#pragma once

#include <windows.h>

#include "toolkit/TFont.h"

namespace toolkit {

// The font for a stored font at a scale (dots per inch), made once and kept
// for the program's run (a form uses a handful at each scale it meets). The
// stored height, at 96 dots per inch, is scaled: a negative one is the
// character height in pixels, a positive one the cell height, as
// CreateFontW takes them.
HFONT FontHandle(const TFont& font, UINT dpi);

// Whether the font that the system chose for a face has one pitch for
// every character.
bool IsFixedPitch(HFONT font);

}  // namespace toolkit
