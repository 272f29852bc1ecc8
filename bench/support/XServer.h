// A display server of the benchmarks' own (Xvfb), and a connection to it
// that sees every top-level window being mapped. Without a window manager
// a program's main window is a child of the root window, so the root's
// MapNotify events say the moment a window appears on the screen.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "support/ChildProcess.h"

namespace kv36::bench {

class XServer {
 public:
  // Starts Xvfb on a free display and connects to it; throws on failure.
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // The value for DISPLAY, such as ":3".
  const std::string& Display() const { return display_; }

  // Waits up to `limit` for a top-level window whose title begins with
  // `titlePrefix` to be mapped, calling `meanwhile` about every
  // millisecond; true when one was. Windows mapped before the call count
  // if their events have not been read yet.
  bool WaitForMap(const std::string& titlePrefix, std::chrono::milliseconds limit,
                  const std::function<void()>& meanwhile);

 private:
  struct Connection;
  Announced server_;
  std::string display_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace kv36::bench
