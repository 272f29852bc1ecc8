// What the scaling tests ask of the Win32 windows behind a form, in types
// of their own (the program's headers and windows.h do not mix).
#pragma once

#include <set>

#include "WindowProbe.h"

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The window's scale, as the system tells it.
unsigned WindowDpi(toolkit::TForm& form);
// The form's window on the screen, and a control's in the form's client area.
Box WindowBox(toolkit::TForm& form);
Box ControlBox(toolkit::TControl& control);
bool Overlap(const Box& a, const Box& b);

// The height its font was made with (a negative one is the character's).
int FontHeight(toolkit::TControl& control);
// The height of a row of text in its font, and the control's client area.
int RowHeight(toolkit::TControl& control);
Extent ClientOf(toolkit::TControl& control);

// The system's frame of the form's window, as sizes around its client area.
// `storedOuter` less the frame at 96, times dpi / 96: the client area the
// stored form asks for at dpi.
Extent StoredClientAt(toolkit::TForm& form, Extent storedOuter, unsigned dpi);
// The outer rectangle around a client area at (left, top), framed at dpi.
Box FramedAt(toolkit::TForm& form, int left, int top, Extent client, unsigned dpi);

// Tells the window, as the system does, that it moved to a monitor of
// another scale, with the rectangle suggested for it there.
void SendDpiChanged(toolkit::TForm& form, unsigned dpi, const Box& suggested);
// Asks the window, as the system does before such a move, for the size it
// wants at dpi; false if it does not answer.
bool AskScaledSize(toolkit::TForm& form, unsigned dpi, Extent& size);

// Paints the whole window now, and runs events for a moment.
void Repaint(toolkit::TForm& form);
void RunEventsFor(int milliseconds);
// The x positions, in the form's client area, of the pixel columns where a
// band [top, bottom) of the control's client area has anything drawn on
// its background (the colour most of the band has).
std::set<int> InkColumns(toolkit::TControl& control, int top, int bottom);
