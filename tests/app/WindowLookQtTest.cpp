// The column scale over the received view, measured on the Qt widgets.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "WindowFixture.h"
#include "toolkit/qt/ControlImpl.h"

namespace {

// The scale's characters stand over the received view's columns: a user
// reads a byte's column off the scale.
TEST_F(WindowTest, TheScaleStandsOverTheColumnsOfTheReceivedView) {
  Create();
  form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Impl().window));
  comm.Arrive(std::string(32, 'x'));
  inspect->CheckForData();

  auto* view = static_cast<QPlainTextEdit*>(form->meRecd->Impl().widget.data());
  auto* scale = static_cast<QLabel*>(form->laScale->Impl().widget.data());
  QWidget* window = form->Impl().window;
  const QTextBlock line = view->document()->lastBlock();
  ASSERT_EQ(line.length() - 1, 34);
  const QFontMetricsF scaleMetrics(scale->font());
  const QRect scaleText = scale->contentsRect();
  for (int column : {0, 2, 17, 33}) {
    SCOPED_TRACE(column);
    QTextCursor at(line);
    at.setPosition(line.position() + column);
    const int viewX = view->viewport()->mapTo(window, view->cursorRect(at).topLeft()).x();
    const double scaleX = scale->mapTo(window, scaleText.topLeft()).x() +
                          scaleMetrics.horizontalAdvance(scale->text().left(column));
    EXPECT_NEAR(viewX, scaleX, 2.0);
  }
}

}  // namespace
