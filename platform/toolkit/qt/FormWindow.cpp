#include "toolkit/qt/FormWindow.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "toolkit/TForm.h"
#include "toolkit/qt/ControlImpl.h"
#include "toolkit/qt/ViewSwitch.h"

namespace toolkit {

FormWindow::FormWindow(TForm& form) : form_(form) { InstallViewSwitch(*this); }

void FormWindow::FitOuterSize() {
  const FormImpl& impl = form_.Impl();
  QSize frameExtra = isVisible() ? frameGeometry().size() - geometry().size() : QSize(0, 0);
  QSize wanted(std::max(1, impl.outerWidth - frameExtra.width()), std::max(1, impl.outerHeight - frameExtra.height()));
  if (size() != wanted) resize(wanted);
}

void FormWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  if (!shownOnce_) {
    shownOnce_ = true;
    // Where the platform knows its frame before the first show, the client
    // area can be sized to keep the stored outer size right away.
    FitOuterSize();
    // OnShow runs once the window is on screen, so focus set there sticks.
    if (form_.OnShow) form_.OnShow(&form_);
  }
}

bool FormWindow::event(QEvent* event) {
  bool handled = QWidget::event(event);
  // The frame's size is known only once the window manager has framed the
  // window: then, once, size the client area to keep the stored outer size.
  // Later moves and resizes are the user's.
  if (!frameFitted_ && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Move) &&
      frameGeometry().size() != geometry().size()) {
    frameFitted_ = true;
    FitOuterSize();
  }
  return handled;
}

void FormWindow::closeEvent(QCloseEvent* event) {
  TCloseAction action = TCloseAction::caHide;
  if (form_.OnClose) form_.OnClose(&form_, action);
  if (action == TCloseAction::caNone) {
    event->ignore();
  } else {
    event->accept();
  }
}

}  // namespace toolkit
