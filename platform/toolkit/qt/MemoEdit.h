// The widget behind a memo: a plain-text editor that reports each typed
// character to the memo's OnKeyPress before inserting it, and clicks to its
// OnClick.
#pragma once

#include <QPlainTextEdit>

namespace toolkit {

class TMemo;

class MemoEdit : public QPlainTextEdit {
 public:
  explicit MemoEdit(TMemo& memo);

  // Whether the memo holds no lines at all, as opposed to one empty line:
  // the editor's document cannot tell the two apart.
  bool hasLines = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Inserts a character that a handler put in place of the typed one.
  void TypeCharacter(char32_t ch);

  TMemo& memo_;
};

}  // namespace toolkit
