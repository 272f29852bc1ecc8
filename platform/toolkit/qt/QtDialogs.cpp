#include <QApplication>
#include <QMessageBox>

#include "toolkit/Dialogs.h"
#include "toolkit/TApplication.h"
#include "toolkit/qt/Text.h"

namespace toolkit {
namespace {

int boxesShowing = 0;

}  // namespace

void ShowMessage(const std::string& text) {
  const std::string title = Application ? Application->Title() : std::string();
  QMessageBox box(QMessageBox::NoIcon, TextToQString(title), TextToQString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  ++boxesShowing;
  // exec runs a nested event loop: timers keep firing while the box is up.
  box.exec();
  --boxesShowing;
}

bool MessageBoxShowing() { return boxesShowing > 0; }

}  // namespace toolkit
