// The objects and event shapes every part of the toolkit shares.
//
// Events are plain callable members of the controls (OnClick, OnKeyPress,
// OnTimer, ...). An empty one is simply not called.
#pragma once

#include <functional>

namespace toolkit {

// The common base of everything that can send an event.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Key is the typed character as one byte of the Windows-1252 code page. A
// handler may change it; setting it to 0 keeps the control from inserting it.
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

// What happens to a form that is closing. caNone keeps it open; any other
// value lets it close, and closing the main form ends the program.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

}  // namespace toolkit
