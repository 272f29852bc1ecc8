// The line view itself: its lines and how their changes are taken in, its
// geometry and scroll bars, and the widget's own events. Painting is in
// LineViewPainting.cpp, selection, mouse and keys in LineViewInput.cpp, the
// caret in LineViewCaret.cpp, announcements in LineViewAnnouncing.cpp.
#include "toolkit/qt/LineView.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "toolkit/ControlPicture.h"
#include "toolkit/Cp1252.h"
#include "toolkit/TMemo.h"
#include "toolkit/qt/QuietScrollBar.h"

namespace toolkit {

LineView::LineView(TMemo& memo) : memo_(memo) {
  setVerticalScrollBar(new QuietScrollBar(Qt::Vertical));
  setHorizontalScrollBar(new QuietScrollBar(Qt::Horizontal));
  // A scroll area lays its bars out again after every change of their
  // range, which raises them and repaints the whole view and the form
  // behind it. A memo's bars are always on or always off, so only a
  // resize or a change of policy needs that, and both still get it.
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    QObject::disconnect(bar, SIGNAL(rangeChanged(int, int)), this, SLOT(_q_showOrHideScrollBars()));
  }
  InstallLineViewAccessible();
  repaintTimer_.setSingleShot(true);
  repaintTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&repaintTimer_, &QTimer::timeout, this, [this] { RepaintForNewText({}); });
  announceTimer_.setSingleShot(true);
  QObject::connect(&announceTimer_, &QTimer::timeout, this, [this] { ScheduleAnnouncement(); });
  viewport()->setCursor(Qt::IBeamCursor);
  UpdateFontMetrics();
  UpdateScrollBars();
}

// --- The lines -------------------------------------------------------------

void LineView::Add(std::string_view line) {
  AboutToChange(lines_.Count());
  lines_.Add(line);
  ScheduleTakeIn();
}

void LineView::Delete(int index) {
  if (index < 0 || index >= lines_.Count()) return;
  AboutToChange(index);
  lines_.Delete(index);
  ScheduleTakeIn();
}

void LineView::Clear() {
  AboutToChange(0);
  lines_.Clear();
  ScheduleTakeIn();
}

void LineView::ScheduleTakeIn() {
  if (takeInPending_) return;
  takeInPending_ = true;
  QTimer::singleShot(0, this, [this] { TakeInChanges(); });
}

void LineView::TakeInChanges() {
  takeInPending_ = false;
  const LineStore::Changes changes = lines_.TakeChanges();
  if (recordingChange_) {
    recordingChange_ = false;
    if (changes.any) {
      // The rows before changedFrom_ are as they were, so the change starts
      // at the same offset in the old text as in the new: at the line break
      // before that row, which goes with the text that follows it.
      const int position = changedFrom_ > 0 ? OffsetOf(lines_, {changedFrom_, 0}) - 1 : 0;
      AnnounceTextChange(*this, position, textBefore_, TextFromRow(lines_, changedFrom_));
    }
    textBefore_.clear();
  }
  if (!changes.any) return;

  caret_.Follow(selection_, lines_, changes);
  if (shownOnce_) {
    announcer_.SetRunningText(memo_.RunningTextIndent());
    announcer_.TakeIn(lines_, changes, NewTextAnnouncer::Clock::now());
    ScheduleAnnouncement();
  }
  const QScrollBar& bar = *verticalScrollBar();
  const int topBefore = bar.value();
  takingIn_ = true;
  UpdateScrollBars();
  takingIn_ = false;
  // A scroll repaints the whole viewport (scrollContentsBy); otherwise
  // only the rows from the first changed one down can look different.
  if (bar.value() == topBefore) {
    const int y = kMargin + (changes.firstChangedRow - bar.value()) * rowHeight_;
    if (y < viewport()->height()) {
      RepaintForNewText(QRect(0, std::max(0, y), viewport()->width(), viewport()->height()));
    }
  }
}

void LineView::RepaintForNewText(const QRect& area) {
  repaintWanted_ |= area;
  if (repaintTimer_.isActive() || repaintWanted_.isEmpty()) return;
  const qint64 since = lastTextRepaint_.isValid() ? lastTextRepaint_.elapsed() : kFrameMs;
  if (since < kFrameMs) {
    repaintTimer_.start(static_cast<int>(kFrameMs - since));
    return;
  }
  viewport()->update(repaintWanted_);
  repaintWanted_ = {};
  lastTextRepaint_.start();
}

void LineView::AboutToChange(int row) {
  if (!QAccessible::isActive() && !onTextChange) return;
  if (!recordingChange_) {
    recordingChange_ = true;
    changedFrom_ = row;
    textBefore_ = TextFromRow(lines_, row);
  } else if (row < changedFrom_) {
    // The rows between are still as they were: nothing before
    // changedFrom_ has changed yet.
    textBefore_.prepend(TextOfRows(lines_, row, changedFrom_));
    changedFrom_ = row;
  }
}

// --- Geometry ----------------------------------------------------------------

void LineView::UpdateFontMetrics() {
  const QFontMetricsF metrics(font());
  columnWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
  rowHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.height())));
  ascent_ = metrics.ascent();
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = ByteToGlyph(static_cast<std::uint8_t>(byte));
    glyphs_[static_cast<std::size_t>(byte)] = QChar(static_cast<char16_t>(glyph));
    const qreal advance = metrics.horizontalAdvance(QString(glyphs_[static_cast<std::size_t>(byte)]));
    fitsColumn_[static_cast<std::size_t>(byte)] = std::abs(advance - columnWidth_) < 0.01;
    QPainterPath picture;
    if (IsControlByte(static_cast<std::uint8_t>(byte))) {
      picture.addText(QPointF(0, 0), font(), QString(glyphs_[static_cast<std::size_t>(byte)]));
    }
    picturePaths_[static_cast<std::size_t>(byte)] = picture;
  }
}

int LineView::FullRowsShown() const {
  return std::max(1, (viewport()->height() - 2 * kMargin) / rowHeight_);
}

void LineView::UpdateScrollBars() {
  const int shown = FullRowsShown();
  auto& vertical = static_cast<QuietScrollBar&>(*verticalScrollBar());
  {
    // The range and the value change together: the bar is drawn again
    // only if the two leave it looking different.
    const QuietScrollBar::Batch batch(vertical);
    const bool atEnd = vertical.value() == vertical.maximum();
    vertical.setRange(0, std::max(0, lines_.Count() - shown));
    vertical.setPageStep(shown);
    vertical.setSingleStep(1);
    if (atEnd) vertical.setValue(vertical.maximum());
  }

  const int textWidth =
      static_cast<int>(std::ceil(static_cast<qreal>(lines_.WidestLine()) * columnWidth_)) + 2 * kMargin;
  QScrollBar& horizontal = *horizontalScrollBar();
  horizontal.setRange(0, std::max(0, textWidth - viewport()->width()));
  horizontal.setPageStep(viewport()->width());
  horizontal.setSingleStep(std::max(1, static_cast<int>(std::lround(columnWidth_))));
}

qreal LineView::ColumnX(int column) const {
  return kMargin - horizontalScrollBar()->value() + column * columnWidth_;
}

QRectF LineView::CellRect(TextPosition at) const {
  const qreal y = kMargin + (at.row - verticalScrollBar()->value()) * rowHeight_;
  return {ColumnX(at.column), y, columnWidth_, static_cast<qreal>(rowHeight_)};
}

TextPosition LineView::PositionAt(QPointF point) const {
  const int row = verticalScrollBar()->value() + static_cast<int>(std::floor((point.y() - kMargin) / rowHeight_));
  // The nearer boundary between two columns.
  const int column = static_cast<int>(std::lround((point.x() - ColumnX(0)) / columnWidth_));
  return ClampPosition(lines_, {std::max(0, row), std::max(0, column)});
}

void LineView::ScrollTo(TextPosition at) {
  QScrollBar& bar = *verticalScrollBar();
  if (at.row < bar.value()) {
    bar.setValue(at.row);
  } else if (at.row >= bar.value() + FullRowsShown()) {
    bar.setValue(at.row - FullRowsShown() + 1);
  }
}

// --- Events of the widget ----------------------------------------------------

void LineView::scrollContentsBy(int, int) {
  if (takingIn_) {
    RepaintForNewText(viewport()->rect());
  } else {
    viewport()->update();
  }
}

void LineView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void LineView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    UpdateFontMetrics();
    UpdateScrollBars();
    viewport()->update();
  }
}

void LineView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  if (event->reason() != Qt::MouseFocusReason) PlaceCaretInSight();
  // The selection is drawn in the colours of a focused view, and the
  // caret only there.
  viewport()->update();
}

void LineView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void LineView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  // What the view holds when it first appears is not news.
  if (shownOnce_) return;
  // Changes still to be taken in (the lines the form was created with,
  // after a clear) are part of that.
  if (takeInPending_) TakeInChanges();
  shownOnce_ = true;
  announcer_.MarkHeard(lines_);
}

}  // namespace toolkit
