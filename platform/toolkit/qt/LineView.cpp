#include "toolkit/qt/LineView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "toolkit/ControlPicture.h"
#include "toolkit/Cp1252.h"
#include "toolkit/TMemo.h"
#include "toolkit/qt/KeyText.h"
#include "toolkit/qt/QuietScrollBar.h"

namespace toolkit {
namespace {

QString ToQString(const std::u32string& text) {
  return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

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
  UpdateScrollBars();
  // A scroll repaints the whole viewport (scrollContentsBy); otherwise
  // only the rows from the first changed one down can look different.
  if (bar.value() == topBefore) {
    const int y = kMargin + (changes.firstChangedRow - bar.value()) * rowHeight_;
    if (y < viewport()->height()) viewport()->update(0, std::max(0, y), viewport()->width(), viewport()->height());
  }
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

// --- Selection and the clipboard -------------------------------------------

void LineView::SelectAll() {
  selection_.SelectAll(lines_);
  SelectionChanged();
}

void LineView::SetSelection(TextPosition anchor, TextPosition active) {
  selection_.Start(ClampPosition(lines_, anchor));
  selection_.ExtendTo(ClampPosition(lines_, active));
  SelectionChanged();
}

void LineView::Copy() const {
  if (selection_.Empty()) return;
  QGuiApplication::clipboard()->setText(ToQString(selection_.Text(lines_)), QClipboard::Clipboard);
}

void LineView::SelectionChanged() {
  viewport()->update();
  AnnounceSelection(*this);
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

// --- Painting ----------------------------------------------------------------

namespace {

QColor ToQColor(Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// A control byte's picture in its cell, stretched to fill it (see
// toolkit/ControlPicture.h), on paper unless paper is invalid (the
// selection's colour stays behind it then).
void DrawControlPicture(QPainter& painter, const QFont& font, QChar glyph, const QRectF& cell, const QColor& paper,
                        const QColor& ink) {
  if (paper.isValid()) painter.fillRect(cell, paper);
  QPainterPath picture;
  picture.addText(QPointF(0, 0), font, QString(glyph));
  const QRectF box = picture.boundingRect();
  const PictureFit fit =
      FitPicture({box.left(), box.top(), box.width(), box.height()}, {cell.left(), cell.top(), cell.width(), cell.height()});
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(QTransform(fit.scaleX, 0, 0, fit.scaleY, fit.offsetX, fit.offsetY), true);
  painter.fillPath(picture, ink);
  // The font's strokes are thin for letters this size: a line of half a
  // pixel round them keeps them dark.
  QPen outline(ink, 0.5);
  outline.setCosmetic(true);
  painter.strokePath(picture, outline);
  painter.restore();
}

}  // namespace

void LineView::paintEvent(QPaintEvent* event) {
  ++paints_;
  QPainter painter(viewport());
  painter.setFont(font());
  const QRect area = event->rect();
  const int top = verticalScrollBar()->value();
  const int firstColumn = std::max(0, static_cast<int>(std::floor((area.left() - ColumnX(0)) / columnWidth_)));
  const int lastColumn = static_cast<int>(std::ceil((area.right() + 1 - ColumnX(0)) / columnWidth_)) + 1;
  const int firstShown = std::max(0, (area.top() - kMargin) / rowHeight_);
  for (int shown = firstShown;; ++shown) {
    const int row = top + shown;
    const int y = kMargin + shown * rowHeight_;
    if (row >= lines_.Count() || y > area.bottom()) break;
    DrawRow(painter, row, y, firstColumn, lastColumn);
  }
  DrawCaret(painter);
}

void LineView::DrawRow(QPainter& painter, int row, int y, int firstColumn, int lastColumn) {
  const std::string_view line = lines_.Line(row);
  const int length = static_cast<int>(line.size());
  const QPalette::ColorGroup group =
      !isEnabled() ? QPalette::Disabled : (hasFocus() ? QPalette::Active : QPalette::Inactive);
  const auto [selFirst, selLast] = selection_.ColumnsIn(row, length);
  if (selFirst < selLast) {
    // selLast may be one past the text: the row's line break is selected.
    painter.fillRect(QRectF(ColumnX(selFirst), y, (selLast - selFirst) * columnWidth_, rowHeight_),
                     palette().brush(group, QPalette::Highlight));
  }
  const int from = std::min(firstColumn, length);
  const int to = std::min(lastColumn, length);
  const qreal baseline = y + ascent_;
  // Before, inside and after the selection, each in its own colour.
  const int cuts[] = {from, std::clamp(selFirst, from, to), std::clamp(selLast, from, to), to};
  for (int part = 0; part < 3; ++part) {
    if (cuts[part] >= cuts[part + 1]) continue;
    painter.setPen(palette().color(group, part == 1 ? QPalette::HighlightedText : QPalette::Text));
    DrawGlyphs(painter, line.substr(static_cast<std::size_t>(cuts[part]),
                                    static_cast<std::size_t>(cuts[part + 1] - cuts[part])),
               cuts[part], baseline);
  }
  // The control bytes' pictures, over paper of their own outside the selection.
  for (int column = from; column < to; ++column) {
    const auto byte = static_cast<unsigned char>(line[static_cast<std::size_t>(column)]);
    if (!IsControlByte(byte)) continue;
    const bool marked = column >= selFirst && column < selLast;
    DrawControlPicture(painter, font(), glyphs_[byte], QRectF(ColumnX(column), y, columnWidth_, rowHeight_),
                       marked ? QColor() : ToQColor(kControlPaper),
                       marked ? palette().color(group, QPalette::HighlightedText) : ToQColor(kControlInk));
  }
}

// Runs of glyphs that are one column wide are drawn as one text, which
// keeps them in their columns; any other glyph is drawn by itself at its
// column, so it cannot push the rest of the row out of line. Control bytes
// are left to DrawRow, which draws their pictures.
void LineView::DrawGlyphs(QPainter& painter, std::string_view bytes, int firstColumn, qreal baseline) {
  QString run;
  int runStart = firstColumn;
  auto flush = [&] {
    if (!run.isEmpty()) painter.drawText(QPointF(ColumnX(runStart), baseline), run);
    run.clear();
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const int column = firstColumn + static_cast<int>(i);
    if (IsControlByte(byte)) {
      flush();
      continue;
    }
    if (fitsColumn_[byte]) {
      if (run.isEmpty()) runStart = column;
      run += glyphs_[byte];
      continue;
    }
    flush();
    painter.drawText(QPointF(ColumnX(column), baseline), QString(glyphs_[byte]));
  }
  flush();
}

void LineView::scrollContentsBy(int, int) { viewport()->update(); }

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

// --- Mouse and keys --------------------------------------------------------

void LineView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const TextPosition at = PositionAt(event->position());
  if (event->modifiers() & Qt::ShiftModifier) {
    selection_.ExtendTo(at);
  } else {
    selection_.Start(at);
  }
  caret_.Placed();
  dragging_ = true;
  SelectionChanged();
}

void LineView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
    QAbstractScrollArea::mouseMoveEvent(event);
    return;
  }
  // Dragging past an edge scrolls that way, a row or a column a move.
  const QPointF point = event->position();
  if (point.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (point.y() > viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  if (point.x() < 0) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (point.x() > viewport()->width()) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  const TextPosition to = PositionAt(point);
  if (to == selection_.Active()) return;
  selection_.ExtendTo(to);
  SelectionChanged();
}

void LineView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  dragging_ = false;
  if (selection_.Empty()) {
    // A click, not a selection: the memo's OnClick may send the focus
    // elsewhere. A drag that selected keeps the focus, so that Ctrl+C
    // copies what it selected.
    if (memo_.OnClick) memo_.OnClick(&memo_);
    return;
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard->supportsSelection()) clipboard->setText(ToQString(selection_.Text(lines_)), QClipboard::Selection);
}

void LineView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    return;
  }
  selection_.SelectWord(lines_, PositionAt(event->position()));
  dragging_ = true;
  // The first click's OnClick may have sent the focus away; the word is
  // selected here, so the focus comes back for Ctrl+C.
  setFocus(Qt::MouseFocusReason);
  SelectionChanged();
}

void LineView::keyPressEvent(QKeyEvent* event) {
  // Keys typed here reach OnKeyPress as in any memo; a read-only one
  // inserts nothing, whatever the handler makes of them.
  const QString typed = TypedText(*event);
  if (!typed.isEmpty() && !IsFocusKey(*event)) {
    for (char32_t ch : typed.toUcs4()) {
      const std::optional<std::uint8_t> byte = UnicodeToCp1252(ch);
      if (!byte) {
        QApplication::beep();
        continue;
      }
      char key = static_cast<char>(*byte);
      if (memo_.OnKeyPress) memo_.OnKeyPress(&memo_, key);
    }
  }
  if (event->matches(QKeySequence::Copy)) {
    Copy();
  } else if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
  } else if (!MoveCaretFor(*event)) {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

void LineView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(QStringLiteral("&Copy"));
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(!selection_.Empty());
  menu.addSeparator();
  QAction* all = menu.addAction(QStringLiteral("Select All"));
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(lines_.Count() > 0);
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == copy) {
    Copy();
  } else if (chosen == all) {
    SelectAll();
  }
}

}  // namespace toolkit
