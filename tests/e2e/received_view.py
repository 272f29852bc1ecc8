"""Turns the text of the received view back into the bytes it shows.

The view shows a banner line, then what came from the port in lines of a
two-space margin and 32 byte columns. Each byte is one character: a control
byte as its Control Pictures symbol, DEL as its own symbol, the soft hyphen
as a hyphen, every other byte as its Windows-1252 character (the five bytes
that code page leaves undefined as the same code point)."""

MARGIN = "  "
COLUMNS = 32

_CONTROL_PICTURES = 0x2400
_DELETE_PICTURE = 0x2421
_SOFT_HYPHEN_GLYPH = 0x2010
_UNDEFINED_IN_CP1252 = {0x81, 0x8D, 0x8F, 0x90, 0x9D}


def _byte_for(ch):
    code = ord(ch)
    if _CONTROL_PICTURES <= code < _CONTROL_PICTURES + 0x20:
        return code - _CONTROL_PICTURES
    if code == _DELETE_PICTURE:
        return 0x7F
    if code == _SOFT_HYPHEN_GLYPH:
        return 0xAD
    if code in _UNDEFINED_IN_CP1252:
        return code
    encoded = ch.encode("cp1252")  # raises for a character no byte shows as
    return encoded[0]


def received_bytes(view_text):
    """The bytes shown after the banner line, in order.

    Raises ValueError when a line breaks the view's layout: every line has
    the margin, and every line but the last, which is still filling, holds
    exactly COLUMNS bytes."""
    lines = view_text.split("\n")[1:]
    if lines == [" "]:
        return b""  # the line's slot as the window opens, before the first poll
    data = bytearray()
    for number, line in enumerate(lines, start=2):
        last = number == len(lines) + 1
        width = len(line) - len(MARGIN)
        if not line.startswith(MARGIN) or width > COLUMNS or (width != COLUMNS and not last):
            raise ValueError(f"line {number} of the received view is out of its layout: {line!r}")
        data.extend(_byte_for(ch) for ch in line[len(MARGIN):])
    return bytes(data)
