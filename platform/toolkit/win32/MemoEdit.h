// A memo on a system EDIT control, subclassed so that each typed character
// goes through OnKeyPress before the EDIT inserts it.
#pragma once

#include <memory>

#include "toolkit/win32/KeyTyping.h"
#include "toolkit/win32/MemoWindow.h"

namespace toolkit {

class MemoEdit : public MemoWindow {
 public:
  MemoEdit(HWND parent, TMemo& memo, const MemoStyle& style);
  ~MemoEdit() override;

  HWND Window() const override { return hwnd_; }
  int Count() const override;
  std::string Line(int index) const override;
  void Add(const std::string& line) override;
  void Delete(int index) override;
  void Clear() override;
  void SetReadOnly(bool readOnly) override;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Forward(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnChar(WPARAM unit, LPARAM lParam);
  LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
  LRESULT OnLeftButtonUp(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);
  void TypeCharacter(char key, LPARAM lParam);

  std::wstring Text() const;
  // Replaces the characters [from, to) without moving the user's caret or
  // selection more than the change itself does.
  void Replace(std::size_t from, std::size_t to, const std::wstring& with);

  TMemo& memo_;
  HWND hwnd_ = nullptr;
  WNDPROC editProc_ = nullptr;
  TypedUnits units_;
  // An EDIT cannot tell no lines from one empty line.
  bool hasLines_ = false;
};

}  // namespace toolkit
