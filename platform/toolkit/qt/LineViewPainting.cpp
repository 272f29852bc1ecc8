// The line view's painting: the rows on screen, each byte in its own
// column, the selection behind them and the control bytes' pictures on
// paper of their own.
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "toolkit/ControlPicture.h"
#include "toolkit/qt/LineView.h"

namespace toolkit {

namespace {

QColor ToQColor(Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// A control byte's picture in its cell, stretched to fill it (see
// toolkit/ControlPicture.h), on paper unless paper is invalid (the
// selection's colour stays behind it then).
void DrawControlPicture(QPainter& painter, const QPainterPath& picture, const QRectF& cell, const QColor& paper,
                        const QColor& ink) {
  if (paper.isValid()) painter.fillRect(cell, paper);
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
    DrawControlPicture(painter, picturePaths_[byte], QRectF(ColumnX(column), y, columnWidth_, rowHeight_),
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

}  // namespace toolkit
