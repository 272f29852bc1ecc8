// One byte, one column: in a fixed-pitch memo every byte's glyph is exactly
// as wide as any other, so the columns of received data line up under the
// scale. Also which installed faces stand in for the forms' Windows faces.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>

#include "TestForm.h"
#include "toolkit/Cp1252.h"
#include "toolkit/qt/ControlImpl.h"
#include "toolkit/qt/Fonts.h"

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
    memo = form->meShown;  // Courier New -16, not wrapping, as the received view
    edit = static_cast<QPlainTextEdit*>(memo->Impl().widget.data());
  }

  std::unique_ptr<TTestForm> form;
  toolkit::TMemo* memo = nullptr;
  QPlainTextEdit* edit = nullptr;
};

// A glyph the face lacks comes from a fallback face; a proportional one, or
// none at all, would show here as a different width.
TEST_F(MemoColumns, EveryBytesGlyphIsAsWideAsM) {
  const QFontMetricsF metrics(edit->font());
  const qreal column = metrics.horizontalAdvance(QLatin1Char('M'));
  ASSERT_GT(column, 0);
  for (int b = 0; b < 256; ++b) {
    const char32_t glyph = toolkit::ByteToGlyph(static_cast<std::uint8_t>(b));
    const QString text = QString::fromUcs4(&glyph, 1);
    EXPECT_EQ(metrics.horizontalAdvance(text), column)
        << "byte 0x" << std::hex << b << " shown as U+" << std::uint32_t(glyph);
  }
}

// The same in the memo itself, where the layout of the whole line decides
// (shaping, fallback faces within a line): each of 256 bytes in one line
// takes one column.
TEST_F(MemoColumns, ALineOfEveryBytePutsEachByteInItsOwnColumn) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  memo->Lines().Clear();
  memo->Lines().Add(all);

  const QTextBlock block = edit->document()->firstBlock();
  ASSERT_EQ(block.length() - 1, 256);  // one character per byte
  edit->document()->documentLayout()->blockBoundingRect(block);
  const QTextLayout* layout = block.layout();
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->lineCount(), 1);
  const QTextLine line = layout->lineAt(0);
  const qreal column = QFontMetricsF(edit->font()).horizontalAdvance(QLatin1Char('M'));
  for (int b = 0; b < 256; ++b) {
    EXPECT_NEAR(line.cursorToX(b + 1) - line.cursorToX(b), column, 0.01) << "byte 0x" << std::hex << b;
  }
  EXPECT_NEAR(line.naturalTextWidth(), 256 * column, 0.01);
}

}  // namespace
