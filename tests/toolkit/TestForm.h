// A small form of every kind of control, for the toolkit's tests. Its
// handlers only record what they saw, so a test can tell when and with what
// the toolkit called them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Published.h"
#include "toolkit/TButton.h"
#include "toolkit/TForm.h"
#include "toolkit/TLabel.h"
#include "toolkit/TMemo.h"
#include "toolkit/TTimer.h"

class TTestForm : public toolkit::TForm {
 public:
  // The stored form the tests start from; broken variants are edits of it.
  static const std::string kStoredForm;

  explicit TTestForm(std::string_view storedForm = kStoredForm) : TForm(storedForm) {}
  const char* ClassName() const override { return "TTestForm"; }

  toolkit::TMemo* meTyped = nullptr;   // editable, with OnKeyPress
  toolkit::TMemo* meShown = nullptr;   // read-only, fixed pitch, no tab stop
  toolkit::TButton* buOther = nullptr;
  toolkit::TButton* buPress = nullptr;
  toolkit::TLabel* laCaption = nullptr;
  toolkit::TTimer* tiTick = nullptr;

  // A key press as meTypedKeyPress saw it, with meTyped's lines at that
  // moment.
  struct KeySeen {
    char key;
    std::vector<std::string> linesBefore;
  };

  // What the handlers saw.
  bool controlsExistedAtCreate = false;
  int creates = 0;
  int shows = 0;
  int closes = 0;
  int clicks = 0;
  std::vector<KeySeen> keys;
  // Runs inside meTypedKeyPress after recording, so a test can change Key.
  std::function<void(char& key)> changeKey;
  toolkit::TCloseAction closeAction = toolkit::TCloseAction::caHide;

 protected:
  void Publish(toolkit::Published& table) override;

 private:
  void FormCreate(toolkit::TObject* Sender);
  void FormClose(toolkit::TObject* Sender, toolkit::TCloseAction& Action);
  void buPressClick(toolkit::TObject* Sender);
  void meTypedKeyPress(toolkit::TObject* Sender, char& Key);
};

// A memo's lines, in order.
std::vector<std::string> LinesOf(const toolkit::TMemo& memo);
