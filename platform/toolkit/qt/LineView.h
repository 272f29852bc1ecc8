// The widget behind a read-only memo: a thin painter and input handler over
// a LineStore and a LineSelection.
//
// Each byte is one column of the memo's fixed-pitch font, drawn as its
// glyph (ByteToGlyph); only the rows on screen are painted. Changes to the
// lines are taken in at most once per turn of the event loop, and a turn
// whose changes left the text as it was (the last line deleted and added
// back unchanged) repaints nothing and leaves the scroll bars alone.
//
// What it does for its user: scroll bars (rows vertically, pixels
// sideways), following new lines while scrolled to the end, the wheel,
// drag to select, double-click for a word, shift-click to extend, a
// context menu with Copy and Select All, Ctrl+C and Ctrl+A, and the memo's
// OnClick for a click that selects nothing. With the focus, a caret that
// the reading keys move (LineCaret; Shift extends the selection). Screen
// readers see it through LineViewAccessible, and hear the text added
// after it was first shown through an Announcement (NewTextAnnouncer says
// what and when). Typed keys fire the memo's OnKeyPress, as in any memo,
// and insert nothing.
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <string_view>

#include "toolkit/LineCaret.h"
#include "toolkit/LineSelection.h"
#include "toolkit/LineStore.h"
#include "toolkit/qt/accessible/Announcement.h"
#include "toolkit/qt/accessible/LineViewAccessible.h"
#include "toolkit/speech/NewTextAnnouncer.h"

namespace toolkit {

class TMemo;

class LineView : public QAbstractScrollArea {
 public:
  explicit LineView(TMemo& memo);

  const TMemo& Memo() const { return memo_; }

  const LineStore& Lines() const { return lines_; }
  void Add(std::string_view line);
  void Delete(int index);
  void Clear();
  // Bytes just sent to the device whose text this view shows.
  void NoteSent(std::string_view bytes);
  // A line of the view's own, announced among the new text.
  void Tell(std::string_view line);

  const LineSelection& Selection() const { return selection_; }
  void SelectAll();
  // A selection from anchor to active end, each clamped to the text.
  void SetSelection(TextPosition anchor, TextPosition active);
  // Puts the selected text, as shown, on the clipboard; an empty selection
  // leaves the clipboard alone.
  void Copy() const;

  // Where a column boundary of a row lies, and the row's top and height,
  // in the viewport's coordinates (scrolling included).
  QRectF CellRect(TextPosition at) const;
  // The position nearest a point of the viewport, clamped to the text.
  TextPosition PositionAt(QPointF point) const;
  // Scrolls the least that brings the position's row into view.
  void ScrollTo(TextPosition at);

  // How many times the viewport has been painted: a test counts repaints.
  int PaintCount() const { return paints_; }
  // Hears each change of the text as a screen reader is told it, also
  // when none is listening (as in a test).
  std::function<void(const TextChange&)> onTextChange;
  // Hears each announcement of new text, also when none is listening.
  std::function<void(const QString&)> onAnnouncement;

  // The distance of the text from the viewport's edges.
  static constexpr int kMargin = 4;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Runs TakeInChanges on the next turn of the event loop, once however
  // many changes come before it.
  void ScheduleTakeIn();
  void TakeInChanges();
  // Repaints `area` for text that has come: at once when the last such
  // repaint is a frame ago, else a frame after it, with whatever else has
  // come by then. A view taking in a burst is repainted a frame at a time,
  // not at every batch, and the window's events go on between batches.
  void RepaintForNewText(const QRect& area);
  // The screen reader's record of the text before this turn's changes:
  // rows from `row` on may be about to change.
  void AboutToChange(int row);
  // Sets the bars for the lines and the size now; a view scrolled to its
  // end stays there.
  void UpdateScrollBars();
  void UpdateFontMetrics();
  void SelectionChanged();
  // The reading keys; false for any other key.
  bool MoveCaretFor(const QKeyEvent& event);
  // Sets the timer for the next announcement, or says what is due now.
  void ScheduleAnnouncement();
  void Say(const QString& text);
  void DrawCaret(QPainter& painter);
  // A caret out of sight, with nothing selected, comes to the start of the
  // lowest row shown, where the newest lines are: the keyboard's way in
  // starts reading where the eye would.
  void PlaceCaretInSight();
  void DrawRow(QPainter& painter, int row, int y, int firstColumn, int lastColumn);
  void DrawGlyphs(QPainter& painter, std::string_view bytes, int firstColumn, qreal baseline);
  int FullRowsShown() const;
  qreal ColumnX(int column) const;

  TMemo& memo_;
  LineStore lines_;
  LineSelection selection_;
  LineCaret caret_;
  NewTextAnnouncer announcer_;
  QTimer announceTimer_;
  QPointer<Announcement> announcement_;
  bool shownOnce_ = false;

  // Columns keep the font's own advance, fractions included, as the
  // labels over the view lay out their text.
  qreal columnWidth_ = 1;
  int rowHeight_ = 1;
  qreal ascent_ = 0;
  // The glyph of each byte, and whether it is one column wide in the
  // font as it is (a glyph from a fallback face may not be); such glyphs
  // are drawn one by one in their own column.
  std::array<QChar, 256> glyphs_{};
  std::array<bool, 256> fitsColumn_{};
  // The outline of each control byte's picture in the font, made once per
  // font: shaping a glyph into a path at every paint is what costs.
  std::array<QPainterPath, 256> picturePaths_{};

  bool takeInPending_ = false;
  bool takingIn_ = false;
  static constexpr int kFrameMs = 16;
  QElapsedTimer lastTextRepaint_;
  QTimer repaintTimer_;
  QRect repaintWanted_;
  bool dragging_ = false;
  int paints_ = 0;

  // What has changed for a screen reader since the last announcement:
  // the text the rows from changedFrom_ on held before (empty when no
  // change is on record).
  bool recordingChange_ = false;
  int changedFrom_ = 0;
  QString textBefore_;
};

}  // namespace toolkit
