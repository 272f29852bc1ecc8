#pragma once

#include <QFont>

#include "toolkit/TFont.h"

namespace toolkit {

// The Qt font for a stored font. The Windows faces the forms name are
// rarely installed here; Debian's metric-compatible faces stand in.
QFont ToQFont(const TFont& font);

}  // namespace toolkit
