// The line view's geometry and scrolling: rows and columns in sight, the
// scroll bars (set only when they change), the wheel, and the position
// under a point.
#include <algorithm>
#include <climits>

#include "toolkit/win32/LineView.h"

namespace toolkit {

int LineView::VisibleRows() const {
  RECT client;
  GetClientRect(hwnd_, &client);
  return std::max(1, static_cast<int>(client.bottom) / lineHeight_);
}

int LineView::VisibleColumns() const {
  RECT client;
  GetClientRect(hwnd_, &client);
  return std::max(1, (static_cast<int>(client.right) - margin_) / charWidth_);
}

int LineView::MaxTopRow() const { return std::max(0, store_.Count() - VisibleRows()); }

// One column more than the widest line, for a selected line break.
int LineView::MaxLeftColumn() const {
  return std::max(0, static_cast<int>(store_.WidestLine()) + 1 - VisibleColumns());
}

void LineView::ScrollTo(int topRow, int leftColumn) {
  topRow = std::clamp(topRow, 0, MaxTopRow());
  leftColumn = std::clamp(leftColumn, 0, MaxLeftColumn());
  if (topRow == topRow_ && leftColumn == leftColumn_) return;
  const int rows = topRow_ - topRow;
  const bool sideways = leftColumn != leftColumn_;
  topRow_ = topRow;
  leftColumn_ = leftColumn;
  RECT pending;
  // Moving what is on screen keeps the rows that stay from being drawn
  // again; anything already waiting to be drawn is drawn anew with it.
  if (!sideways && std::abs(rows) < VisibleRows() && !GetUpdateRect(hwnd_, &pending, FALSE)) {
    ScrollWindowEx(hwnd_, 0, rows * lineHeight_, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  } else {
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  UpdateScrollBars();
  PlaceSystemCaret();
}

// A scroll bar redraws itself at once when it is set, which costs more
// than a rewritten row: a bar is set only when what it shows has changed.
void LineView::SetBar(int bar, BarState wanted) {
  BarState& shown = bar == SB_VERT ? vertical_ : horizontal_;
  if (wanted == shown) return;
  shown = wanted;
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  // The bars the memo asks for stay on screen, greyed while there is
  // nothing to scroll.
  info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  info.nMax = wanted.max;
  info.nPage = static_cast<UINT>(wanted.page);
  info.nPos = wanted.pos;
  SetScrollInfo(hwnd_, bar, &info, TRUE);
}

void LineView::UpdateScrollBars() {
  SetBar(SB_VERT, {std::max(0, store_.Count() - 1), VisibleRows(), topRow_});
  SetBar(SB_HORZ, {static_cast<int>(store_.WidestLine()), VisibleColumns(), leftColumn_});
}

void LineView::InvalidateRows(int first, int last) {
  first = std::max(first, topRow_);
  last = std::min(last, topRow_ + VisibleRows() + 1);
  if (first >= last) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  RECT rows{0, (first - topRow_) * lineHeight_, client.right, (last - topRow_) * lineHeight_};
  InvalidateRect(hwnd_, &rows, FALSE);
}

TextPosition LineView::PositionAt(POINT at) const {
  if (store_.Count() == 0) return {};
  const int rowOnScreen = at.y >= 0 ? at.y / lineHeight_ : -1 - (-at.y - 1) / lineHeight_;
  const int row = topRow_ + rowOnScreen;
  if (row < 0) return {0, 0};
  if (row >= store_.Count()) return ClampPosition(store_, {store_.Count() - 1, INT_MAX});
  const int column = leftColumn_ + std::max(0, static_cast<int>(at.x) - margin_ + charWidth_ / 2) / charWidth_;
  return ClampPosition(store_, {row, column});
}

void LineView::OnSize() {
  ScrollTo(topRow_, leftColumn_);
  UpdateScrollBars();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void LineView::OnScroll(int bar, WORD request) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(hwnd_, bar, &info);
  const int page = static_cast<int>(info.nPage);
  int pos = info.nPos;
  switch (request) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = INT_MAX / 2; break;
    // The track position is 32-bit here; the message's own is 16-bit.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = info.nTrackPos; break;
    default: return;
  }
  if (bar == SB_VERT) {
    ScrollTo(pos, leftColumn_);
  } else {
    ScrollTo(topRow_, pos);
  }
}

void LineView::OnWheel(int delta, bool horizontal) {
  UINT perNotch = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
  wheelRemainder_ += delta;
  const int notches = wheelRemainder_ / WHEEL_DELTA;
  wheelRemainder_ -= notches * WHEEL_DELTA;
  if (notches == 0) return;
  if (horizontal) {
    ScrollTo(topRow_, leftColumn_ + notches * 3);
    return;
  }
  const int rows = perNotch == WHEEL_PAGESCROLL ? VisibleRows() : static_cast<int>(perNotch);
  ScrollTo(topRow_ - notches * rows, leftColumn_);
}

}  // namespace toolkit
