// The top-level widget of a form: passes showing and closing to the form's
// events, and moves the focus between its memos by F6 (ViewSwitch).
#pragma once

#include <QWidget>

namespace toolkit {

class TForm;

class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form);

  // Sizes the client area so that the frame comes out at the form's outer
  // size, once the window system has told us how large its frame is.
  void FitOuterSize();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  TForm& form_;
  bool shownOnce_ = false;
  bool frameFitted_ = false;
};

}  // namespace toolkit
