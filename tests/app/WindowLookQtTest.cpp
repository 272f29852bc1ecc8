// The column scale over the received view, measured on the Qt widgets.
#include <QLabel>
#include <QTest>

#include "WindowFixture.h"
#include "toolkit/qt/ControlImpl.h"
#include "toolkit/qt/LineView.h"

namespace {

// The scale's characters stand over the received view's columns: a user
// reads a byte's column off the scale.
TEST_F(WindowTest, TheScaleStandsOverTheColumnsOfTheReceivedView) {
  Create();
  form->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Impl().window));
  comm.Arrive(std::string(32, 'x'));
  inspect->CheckForData();

  auto* view = dynamic_cast<toolkit::LineView*>(form->meRecd->Impl().widget.data());
  ASSERT_NE(view, nullptr);
  auto* scale = static_cast<QLabel*>(form->laScale->Impl().widget.data());
  QWidget* window = form->Impl().window;
  const int line = form->meRecd->Lines().Count() - 1;
  ASSERT_EQ(form->meRecd->Lines()[line].size(), 34u);
  const QFontMetricsF scaleMetrics(scale->font());
  const QRect scaleText = scale->contentsRect();
  for (int column : {0, 2, 17, 33}) {
    SCOPED_TRACE(column);
    const double viewX = view->viewport()->mapTo(window, view->CellRect({line, column}).topLeft()).x();
    const double scaleX = scale->mapTo(window, scaleText.topLeft()).x() +
                          scaleMetrics.horizontalAdvance(scale->text().left(column));
    EXPECT_NEAR(viewX, scaleX, 2.0);
  }
}

}  // namespace
