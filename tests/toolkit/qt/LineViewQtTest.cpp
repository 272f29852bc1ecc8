// The view behind a read-only memo, as its user meets it: repaints only
// for a real change and at most once a turn of the event loop, follows new
// lines only while scrolled to the end, selects with the mouse, copies with
// Ctrl+C, and reads to a screen reader as its lines joined by newlines.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <functional>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "PaintCount.h"
#include "ControlPictureLook.h"
#include "TestForm.h"
#include "toolkit/qt/ControlImpl.h"
#include "toolkit/qt/LineView.h"

namespace {

using toolkit::LineView;
using toolkit::TextPosition;

class LineViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = toolkit::CreateForm<TTestForm>();
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Impl().window));
    memo = form->meShown;
    view = dynamic_cast<LineView*>(memo->Impl().widget.data());
    ASSERT_NE(view, nullptr) << "a read-only memo is shown by a LineView";
    memo->OnClick = [this](toolkit::TObject*) { ++clicks; };
    memo->Lines().Clear();
    Settle();
  }

  // Lets the view take in its changes and paint them.
  static void Settle() { QTest::qWait(30); }

  void Fill(int count, const std::string& prefix = "line ") {
    for (int i = 0; i < count; ++i) memo->Lines().Add(prefix + std::to_string(i));
  }

  // The middle of the cell left of a column boundary's position: a press
  // there lands on that boundary.
  QPoint At(TextPosition at) const {
    const QRectF cell = view->CellRect(at);
    return QPointF(cell.left() + 1, cell.center().y()).toPoint();
  }
  QWidget* Viewport() const { return view->viewport(); }

  void Drag(TextPosition from, TextPosition to) {
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, At(from));
    QTest::mouseMove(Viewport(), At({from.row, from.column + 1}));
    QTest::mouseMove(Viewport(), At(to));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, At(to));
  }

  static QString Clipboard() { return QApplication::clipboard()->text(); }

  struct Bars {
    int value, maximum, hValue, hMaximum;
    friend bool operator==(const Bars&, const Bars&) = default;
  };
  Bars BarsNow() const {
    return {view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum(),
            view->horizontalScrollBar()->value(), view->horizontalScrollBar()->maximum()};
  }

  std::unique_ptr<TTestForm> form;
  toolkit::TMemo* memo = nullptr;
  LineView* view = nullptr;
  int clicks = 0;
};

// An idle poll deletes the last line and adds it back as it was: the
// screen must not change, so nothing is painted and no scroll bar moves.
TEST_F(LineViewTest, ALastLineAddedBackUnchangedPaintsNothing) {
  Fill(100);
  memo->Lines().Add("  pending");
  Settle();
  const Bars bars = BarsNow();
  ASSERT_GT(bars.maximum, 0);
  const int paints = view->PaintCount();
  for (int poll = 0; poll < 5; ++poll) {
    memo->Lines().Delete(memo->Lines().Count() - 1);
    memo->Lines().Add("  pending");
    Settle();
  }
  EXPECT_EQ(view->PaintCount(), paints);
  EXPECT_EQ(BarsNow(), bars);
  EXPECT_EQ(memo->Lines()[memo->Lines().Count() - 1], "  pending");
}

TEST_F(LineViewTest, ManyChangesInOneTurnPaintOnce) {
  Fill(10);
  Settle();
  struct Turn {
    const char* what;
    std::function<void()> change;
  } turns[] = {
      {"lines added past the bottom", [&] { Fill(50, "more "); }},
      {"the last line rewritten many times",
       [&] {
         for (int i = 0; i < 20; ++i) {
           memo->Lines().Delete(memo->Lines().Count() - 1);
           memo->Lines().Add("  " + std::string(static_cast<std::size_t>(i), 'x'));
         }
       }},
      {"cleared and filled again", [&] {
         memo->Lines().Clear();
         Fill(30);
       }},
  };
  for (const Turn& turn : turns) {
    SCOPED_TRACE(turn.what);
    const int paints = view->PaintCount();
    turn.change();
    Settle();
    EXPECT_EQ(view->PaintCount() - paints, 1);
    // Scrolled to the end before, so still there.
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
  }
}

// New text after a quiet spell is painted at the next turn, as an echo
// wants; text that keeps coming, as in a burst, is painted a frame at a
// time (16 ms), and what came last is painted within a frame of it.
TEST_F(LineViewTest, TextThatKeepsComingIsPaintedAFrameAtATime) {
  Fill(10);
  Settle();
  int paints = view->PaintCount();
  memo->Lines().Add("after a quiet spell");
  for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
  EXPECT_EQ(view->PaintCount() - paints, 1) << "painted at once";

  Settle();
  paints = view->PaintCount();
  QElapsedTimer spell;
  spell.start();
  int added = 0;
  while (spell.elapsed() < 160) {
    memo->Lines().Add("burst " + std::to_string(added++));
    QTest::qWait(1);
  }
  const int during = view->PaintCount() - paints;
  EXPECT_GE(added, 40);
  EXPECT_GE(during, 3) << "the view goes on being painted during the burst";
  EXPECT_LE(during, 13) << "painted more often than a frame at a time";
  const int beforeLast = view->PaintCount();
  memo->Lines().Add("the last");
  QTest::qWait(40);
  EXPECT_GE(view->PaintCount() - beforeLast, 1) << "the last of it is painted";
}

// A long view that follows its end moves the thumb of its scroll bar by
// less than a pixel for a few new lines: the bar, and the form behind it,
// are then left alone. A short view's thumb moves, and its bar is redrawn.
TEST_F(LineViewTest, TheScrollBarIsRedrawnOnlyWhenItsThumbMoves) {
  QScrollBar& bar = *view->verticalScrollBar();
  PaintCount barPaints(&bar);
  struct Case {
    const char* what;
    int linesBefore;
    int linesAPoll;
    bool thumbMoves;
  } cases[] = {{"a view of 20 000 lines", 20000, 8, false}, {"a view of a screenful", 3, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memo->Lines().Clear();
    Fill(c.linesBefore);
    Settle();
    ASSERT_EQ(bar.value(), bar.maximum());
    barPaints.count = 0;
    for (int poll = 0; poll < 3; ++poll) {
      Fill(c.linesAPoll, "new ");
      Settle();
    }
    EXPECT_EQ(bar.value(), bar.maximum()) << "it still follows the end";
    if (c.thumbMoves) {
      EXPECT_GE(barPaints.count, 3);
    } else {
      EXPECT_EQ(barPaints.count, 0);
    }
  }
}

TEST_F(LineViewTest, FollowsNewLinesOnlyWhileScrolledToTheEnd) {
  Fill(100);
  Settle();
  QScrollBar& bar = *view->verticalScrollBar();
  ASSERT_EQ(bar.value(), bar.maximum());
  const int shown = 100 - bar.maximum();
  ASSERT_GT(shown, 1);

  // The user moves the caret up a page to read: new lines leave the view
  // where it is.
  QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_PageUp);
  const int reading = bar.value();
  ASSERT_LT(reading, bar.maximum());
  Fill(20);
  Settle();
  EXPECT_EQ(bar.value(), reading);
  EXPECT_EQ(bar.maximum(), 120 - shown);

  // Back at the end, it follows again.
  QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
  ASSERT_EQ(bar.value(), bar.maximum());
  Fill(5);
  Settle();
  EXPECT_EQ(bar.value(), 125 - shown);
  EXPECT_EQ(bar.value(), bar.maximum());
}

TEST_F(LineViewTest, TheWheelScrolls) {
  Fill(100);
  Settle();
  QScrollBar& bar = *view->verticalScrollBar();
  const int before = bar.value();
  const QPoint centre = Viewport()->rect().center();
  QWheelEvent wheel(centre, Viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Viewport(), &wheel);
  EXPECT_LT(bar.value(), before);
}

TEST_F(LineViewTest, DragSelectsAndCtrlCCopiesAsShown) {
  memo->Lines().Add("first line");
  memo->Lines().Add("  a\r\n\x01z");
  Settle();
  QApplication::clipboard()->setText("old");
  Drag({0, 2}, {1, 6});
  // A drag that selects is no click: the focus stays for Ctrl+C.
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(view->hasFocus());
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), QString::fromUtf8("rst line\n  a\u240D\u240A\u2401"));

  // Backwards, the same text.
  Drag({1, 6}, {0, 2});
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), QString::fromUtf8("rst line\n  a\u240D\u240A\u2401"));
  EXPECT_EQ(clicks, 0);
}

TEST_F(LineViewTest, AClickSelectsNothingAndFiresOnClick) {
  memo->Lines().Add("first line");
  Settle();
  Drag({0, 0}, {0, 5});
  ASSERT_FALSE(view->Selection().Empty());
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, At({0, 3}));
  EXPECT_TRUE(view->Selection().Empty());
  EXPECT_EQ(clicks, 1);
  // Ctrl+C with nothing selected leaves the clipboard alone.
  QApplication::clipboard()->setText("kept");
  view->setFocus();
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "kept");
}

TEST_F(LineViewTest, ShiftClickExtendsTheSelection) {
  memo->Lines().Add("first line");
  memo->Lines().Add("second line");
  Settle();
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, At({0, 6}));
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier, At({1, 6}));
  view->setFocus();
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "line\nsecond");
}

TEST_F(LineViewTest, DoubleClickSelectsAWord) {
  memo->Lines().Add("  hello, world");
  Settle();
  QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, At({0, 10}));
  EXPECT_TRUE(view->hasFocus());
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "world");
}

TEST_F(LineViewTest, CtrlASelectsEverything) {
  memo->Lines().Add("banner");
  memo->Lines().Add(std::string("  \0\x7F\xE9", 5));
  Settle();
  view->setFocus();
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), QString::fromUtf8("banner\n  \u2400\u2421\u00E9"));
}

TEST_F(LineViewTest, TheSelectionGoesWithAClear) {
  memo->Lines().Add("banner");
  memo->Lines().Add("  data");
  view->SelectAll();
  memo->Lines().Clear();
  memo->Lines().Add("Memo cleared");
  Settle();
  EXPECT_TRUE(view->Selection().Empty());
}

// The rows line up under a label that stands 4 pixels right of the
// memo's left edge, column for column, as the scale stands over the
// received view.
TEST_F(LineViewTest, ColumnsAreOneAdvanceOfTheFontApart) {
  memo->Lines().Add(std::string(64, 'x'));
  Settle();
  const qreal advance = QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char('M'));
  const qreal left = view->CellRect({0, 0}).left();
  EXPECT_EQ(left, LineView::kMargin);
  for (int column : {1, 2, 17, 33, 63}) {
    EXPECT_NEAR(view->CellRect({0, column}).left() - left, column * advance, 0.001) << column;
    EXPECT_EQ(view->PositionAt(view->CellRect({0, column}).center() - QPointF(advance * 0.4, 0)),
              (TextPosition{0, column}));
  }
}

// A control byte is drawn on a light paper of its own, its picture
// stretched to the full height of its cell: told apart from data at a
// glance, and at least as tall as a digit. Data bytes keep the view's paper.
TEST_F(LineViewTest, ControlBytesStandOutOnPaperOfTheirOwn) {
  memo->Lines().Add(picture_look::kLine);
  Settle();
  const QImage image = Viewport()->grab().toImage();
  const QRgb paper = QColor(toolkit::kControlPaper.red, toolkit::kControlPaper.green, toolkit::kControlPaper.blue).rgb();
  picture_look::ExpectControlBytesStandOut([&](int column) {
    const QRectF cell = view->CellRect({0, column});
    const int left = static_cast<int>(std::ceil(cell.left()));
    const int right = static_cast<int>(std::floor(cell.right()));
    const int background = image.pixelColor(left, static_cast<int>(cell.top())).lightness();
    picture_look::CellReader reader;
    for (int y = static_cast<int>(cell.top()); y < static_cast<int>(cell.bottom()); ++y) {
      for (int x = left; x < right; ++x) {
        const QColor pixel = image.pixelColor(x, y);
        reader.Pixel(y, pixel.rgb() == paper, std::abs(pixel.lightness() - background) > 64);
      }
    }
    return reader.Look();
  });
}

// What a screen reader is told of the view. The offscreen platform has no
// accessibility bus, so the changes are heard through the view's own hook,
// which hears what the bus would be told.
class LineViewAccessibility : public LineViewTest {
 protected:
  void SetUp() override {
    LineViewTest::SetUp();
    view->onTextChange = [this](const toolkit::TextChange& change) { heard.push_back(change); };
  }

  QAccessibleInterface* Interface() const { return QAccessible::queryAccessibleInterface(view); }

  std::vector<toolkit::TextChange> heard;
};

TEST_F(LineViewAccessibility, IsAReadOnlyMultiLineTextOfItsLines) {
  memo->Lines().Add("https://kv36.example/");
  memo->Lines().Add("  a\r\n");
  memo->Lines().Add("");
  Settle();
  QAccessibleInterface* iface = Interface();
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::EditableText);
  EXPECT_TRUE(iface->state().readOnly);
  EXPECT_TRUE(iface->state().multiLine);
  EXPECT_FALSE(iface->state().editable);
  QAccessibleTextInterface* text = iface->textInterface();
  ASSERT_NE(text, nullptr);
  const QString all = QString::fromUtf8("https://kv36.example/\n  a\u240D\u240A\n");
  EXPECT_EQ(text->characterCount(), all.size());
  EXPECT_EQ(text->text(0, -1), all);
  EXPECT_EQ(text->text(22, 25), "  a");
  EXPECT_EQ(text->text(21, 23), "\n ");

  view->SetSelection({1, 2}, {1, 4});
  int start = 0, end = 0;
  EXPECT_EQ(text->selectionCount(), 1);
  text->selection(0, &start, &end);
  EXPECT_EQ(start, 24);
  EXPECT_EQ(end, 26);
}

TEST_F(LineViewAccessibility, ALineIsOneTheDeviceSentNotARow) {
  memo->SetRunningText(2);
  memo->Lines().Add("banner");
  memo->Lines().Add("  print(1+1)\r\n7 is a long lin");
  memo->Lines().Add("  e\r\n>>> ");
  Settle();
  QAccessibleTextInterface* text = Interface()->textInterface();
  ASSERT_NE(text, nullptr);
  // Offsets: "banner" 0-5, "\n" 6, the first row 7-35 ("print" at 9, "7" at
  // 21), "\n" 36, the second row 37-45 ("e" at 39, ">>> " at 42).
  struct Case {
    int offset;
    QString at, before, after;
    int start, end;
  };
  // A line that runs across rows holds their cut; its text is the text
  // between its offsets.
  const QString longLine = "7 is a long lin\n  e";
  for (const Case& c : {Case{40, longLine, "print(1+1)", ">>> ", 21, 40},
                        Case{9, "print(1+1)", "banner", longLine, 9, 19},
                        Case{43, ">>> ", longLine, "", 42, 46}}) {
    SCOPED_TRACE(c.offset);
    int start = -1, end = -1;
    EXPECT_EQ(text->textAtOffset(c.offset, QAccessible::LineBoundary, &start, &end), c.at);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(text->text(start, end), c.at);
    EXPECT_EQ(text->textBeforeOffset(c.offset, QAccessible::LineBoundary, &start, &end), c.before);
    EXPECT_EQ(text->textAfterOffset(c.offset, QAccessible::LineBoundary, &start, &end), c.after);
  }
  // Words and characters stay the rows' own.
  int start = -1, end = -1;
  EXPECT_EQ(text->textAtOffset(7, QAccessible::CharBoundary, &start, &end), " ");
  // With no attributes, the whole text is one run of them: a reader that
  // speaks a line run by run gets all of it.
  text->attributes(40, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, text->characterCount());
}

TEST_F(LineViewAccessibility, AnnouncesOnlyWhatChanged) {
  memo->Lines().Add("banner");
  memo->Lines().Add("  ab");
  Settle();

  const struct {
    const char* what;
    std::function<void()> change;
    std::vector<toolkit::TextChange> told;
  } kCases[] = {
      {"an idle rewrite", [&] {
         memo->Lines().Delete(1);
         memo->Lines().Add("  ab");
       },
       {}},
      {"bytes added to the last line", [&] {
         memo->Lines().Delete(1);
         memo->Lines().Add("  abcd");
       },
       {{11, "", "cd"}}},
      {"a completed line and a new last one", [&] {
         memo->Lines().Delete(1);
         memo->Lines().Add("  abcdef");
         memo->Lines().Add("  g");
       },
       {{13, "", "ef\n  g"}}},
      {"the last line shortened", [&] {
         memo->Lines().Delete(2);
         memo->Lines().Add("");
       },
       {{16, "  g", ""}}},
      {"a middle line deleted", [&] { memo->Lines().Delete(1); }, {{7, "  abcdef\n", ""}}},
      {"cleared for a notice", [&] {
         memo->Lines().Clear();
         memo->Lines().Add("Memo cleared");
       },
       {{0, "banner\n", "Memo cleared"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    heard.clear();
    c.change();
    Settle();
    ASSERT_EQ(heard.size(), c.told.size());
    for (std::size_t i = 0; i < c.told.size(); ++i) {
      EXPECT_EQ(heard[i].position, c.told[i].position);
      EXPECT_EQ(heard[i].removed, c.told[i].removed);
      EXPECT_EQ(heard[i].inserted, c.told[i].inserted);
    }
  }
  EXPECT_EQ(Interface()->textInterface()->text(0, -1), "Memo cleared");
}

}  // namespace
