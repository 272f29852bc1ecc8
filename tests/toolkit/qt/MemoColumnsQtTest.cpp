// One byte, one column: in a fixed-pitch memo every byte's glyph is exactly
// as wide as any other, so the columns of received data line up under the
// scale. Also which installed faces stand in for the forms' Windows faces.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <memory>

#include "TestForm.h"
#include "toolkit/Cp1252.h"
#include "toolkit/qt/ControlImpl.h"
#include "toolkit/qt/Fonts.h"
#include "toolkit/qt/LineView.h"

namespace {

struct FaceCase {
  const char* formFace;
  const char* standIn;
  bool fixedPitch;
};

const FaceCase kFaces[] = {
    {"Courier New", "Liberation Mono", true},
    {"MS Sans Serif", "Liberation Sans", false},
};

TEST(Fonts, WindowsFacesAreStoodInForByMetricCompatibleOnes) {
  for (const FaceCase& c : kFaces) {
    SCOPED_TRACE(c.formFace);
    toolkit::TFont font;
    font.Name = c.formFace;
    font.Height = -16;
    const QFontInfo info(toolkit::ToQFont(font));
    EXPECT_EQ(info.family(), c.standIn);
    EXPECT_EQ(info.fixedPitch(), c.fixedPitch);
    EXPECT_EQ(info.pixelSize(), 16);
  }
}

class MemoColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    form = toolkit::CreateForm<TTestForm>();
    memo = form->meShown;  // Courier New -16, read-only, as the received view
    view = dynamic_cast<toolkit::LineView*>(memo->Impl().widget.data());
    ASSERT_NE(view, nullptr);
  }

  std::unique_ptr<TTestForm> form;
  toolkit::TMemo* memo = nullptr;
  toolkit::LineView* view = nullptr;
};

// A glyph the face lacks comes from a fallback face; a proportional one, or
// none at all, would show here as a different width.
TEST_F(MemoColumns, EveryBytesGlyphIsAsWideAsM) {
  const QFontMetricsF metrics(view->font());
  const qreal column = metrics.horizontalAdvance(QLatin1Char('M'));
  ASSERT_GT(column, 0);
  for (int b = 0; b < 256; ++b) {
    const char32_t glyph = toolkit::ByteToGlyph(static_cast<std::uint8_t>(b));
    const QString text = QString::fromUcs4(&glyph, 1);
    EXPECT_EQ(metrics.horizontalAdvance(text), column)
        << "byte 0x" << std::hex << b << " shown as U+" << std::uint32_t(glyph);
  }
}

// The same in the view itself: in a line of all 256 bytes, each byte has
// its own column, one advance of the font wide, and a point in a column
// finds that byte.
TEST_F(MemoColumns, ALineOfEveryBytePutsEachByteInItsOwnColumn) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  memo->Lines().Clear();
  memo->Lines().Add(all);
  ASSERT_EQ(view->Lines().Line(0).size(), 256u);  // one column per byte

  const qreal column = QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char('M'));
  for (int b = 0; b < 256; ++b) {
    const QRectF cell = view->CellRect({0, b});
    EXPECT_NEAR(view->CellRect({0, b + 1}).left() - cell.left(), column, 0.01) << "byte 0x" << std::hex << b;
    EXPECT_EQ(view->PositionAt(cell.center() - QPointF(column / 4, 0)).column, b) << "byte 0x" << std::hex << b;
  }
  EXPECT_NEAR(view->CellRect({0, 256}).left() - view->CellRect({0, 0}).left(), 256 * column, 0.01);
}

}  // namespace
