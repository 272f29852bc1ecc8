// The line view's caret as the system knows it: a system caret at the
// selection's active end while the view has the focus, and the events by
// which screen readers follow it and the selection.
#include <oleacc.h>

#include "toolkit/win32/LineView.h"
#include "toolkit/win32/LineViewUia.h"

namespace toolkit {

void LineView::ShowSystemCaret(bool focused) {
  if (!focused) {
    DestroyCaret();
    return;
  }
  CreateCaret(hwnd_, nullptr, std::max(1, GetSystemMetrics(SM_CXBORDER)), lineHeight_);
  PlaceSystemCaret();
  ShowCaret(hwnd_);
}

// The caret is placed wherever it is, on screen or not: the system shows
// only what falls inside the view.
void LineView::PlaceSystemCaret() {
  if (GetFocus() != hwnd_) return;
  const TextPosition at = ClampPosition(store_, selection_.Active());
  SetCaretPos(kMargin + (at.column - leftColumn_) * charWidth_, (at.row - topRow_) * lineHeight_);
  NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, hwnd_, OBJID_CARET, CHILDID_SELF);
}

void LineView::TellSelectionChanged() {
  NotifyWinEvent(EVENT_OBJECT_TEXTSELECTIONCHANGED, hwnd_, OBJID_CLIENT, CHILDID_SELF);
  if (provider_) provider_->SelectionChanged();
}

}  // namespace toolkit
