// The main window as the program builds it, over the real serial layer,
// with a pseudo-terminal as COM1 and the benchmark at the far end.
//
// The window is shown, as the program shows it, but its poll timer is
// stopped: a benchmark decides when a poll runs. Between measured steps,
// Settle() lets the window do what the event loop would (repaint, layout).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Inspector.h"
#include "KV36u1.h"
#include "support/BoxWatcher.h"
#include "support/FarEnd.h"
#include "support/WatchedComm.h"

namespace kv36::bench {

class WindowOnPty {
 public:
  WindowOnPty();
  ~WindowOnPty();

  FarEnd& Line() { return line_; }
  TKV36f1Inspector& Inspect() { return *inspect_; }
  TKV36f1& Form() { return *form_; }
  // The window's serial layer, for a benchmark that watches its reads.
  WatchedComm& Comm() { return comm_; }

  // Runs the events that are waiting, and those they post, as the message
  // loop would.
  void Settle();

  // The bytes the received view has taken since the window was built: the
  // full lines past the banner and the line still filling, margins left
  // out. Valid until the view clears itself at its line limit.
  std::uint64_t BytesShown() const;

  // Brings the view to `lines` lines (LineCount) as data would arrive: the
  // far end sends, and polls take it in, 256 bytes at a time, the last
  // poll taking what is left. Throws if that would clear the view or the
  // data does not arrive.
  void FillTo(std::uint16_t lines);

  // Empty while the window has shown no message box and holds its port
  // open for reading; otherwise what went wrong.
  std::string Fault() const;

 private:
  FarEnd line_;  // first: it sets KV36_COM1 before the window opens the port
  WatchedComm comm_;
  BoxWatcher boxes_;
  std::unique_ptr<TKV36f1> form_;
  std::unique_ptr<TKV36f1Inspector> inspect_;
};

}  // namespace kv36::bench
