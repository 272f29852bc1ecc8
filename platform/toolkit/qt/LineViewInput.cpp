// The line view's input: selection and the clipboard, the mouse (drag,
// double-click, Shift+click, a plain click for the memo's OnClick), typed
// keys and the context menu.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <optional>

#include "toolkit/Cp1252.h"
#include "toolkit/TMemo.h"
#include "toolkit/qt/KeyText.h"
#include "toolkit/qt/LineView.h"

namespace toolkit {
namespace {

QString ToQString(const std::u32string& text) {
  return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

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
