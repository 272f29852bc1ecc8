// The widget behind a memo: a plain-text editor that reports each typed
// character to the memo's OnKeyPress before inserting it, and clicks to its
// OnClick. Screen readers see it through MemoEditAccessible.
#pragma once

#include <QPlainTextEdit>

namespace toolkit {

class TMemo;

class MemoEdit : public QPlainTextEdit {
 public:
  explicit MemoEdit(TMemo& memo);

  const TMemo& Memo() const { return memo_; }

  // Whether the memo holds no lines at all, as opposed to one empty line:
  // the editor's document cannot tell the two apart.
  bool hasLines = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Runs OnKeyPress for one typed character and inserts what it leaves;
  // a character without a Windows-1252 byte is refused with a beep.
  void TypeAsKeyPress(char32_t ch);
  // Inserts a character that a handler put in place of the typed one.
  void TypeCharacter(char32_t ch);

  TMemo& memo_;
};

}  // namespace toolkit
