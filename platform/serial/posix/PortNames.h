// The port table: which device a port name stands for, and whether that
// device may be opened at all.
//
// "COMn", n from 1 to 256 in any case, is the device named by the environment
// variable KV36_COMn when it is set and not empty (for example
// KV36_COM1=/dev/ttyUSB0, or the slave of a pseudo-terminal), and
// /dev/ttyS<n-1> otherwise. No other name is a port.
//
// A device that is an active system console is held by the system and must
// never be opened by this program: opening it, let alone setting it raw and
// writing to it, would disturb the machine's own console. consoleStatus()
// decides this from names and stat() alone, before anything opens the
// device. The consoles are /dev/console, /dev/tty and every device the kernel
// lists in /sys/class/tty/console/active; a device is one of them when its
// resolved path is the console's, or when its device number is the one in
// /sys/class/tty/NAME/dev.
//
// Where these lookups go is a PortLookup, so that tests can point them at a
// fake sysfs and a fake /dev and never go near a real console.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace serial::posix {

struct PortLookup {
  // The value of an environment variable, or nothing when it is not set.
  std::function<std::optional<std::string>(const std::string& name)> environment;
  // The kernel's class directory of ttys ("/sys/class/tty").
  std::filesystem::path sysfsTtyRoot;
  // Where the kernel's device nodes are ("/dev").
  std::filesystem::path devRoot;

  // The running system's environment, /sys/class/tty and /dev.
  static PortLookup system();
};

// The device path a port name stands for, or nothing when the name is not a
// port.
std::optional<std::string> portDevicePath(std::string_view portName, const PortLookup& lookup);

enum class ConsoleStatus {
  NotConsole,
  Console,
  // The list of active consoles could not be read, so nothing can be
  // opened safely.
  Unknown,
};

// Whether devicePath is an active system console. Never opens devicePath.
ConsoleStatus consoleStatus(const std::string& devicePath, const PortLookup& lookup);

}  // namespace serial::posix
