// The system consoles: the devices this program must never open.
//
// A device that is an active system console is held by the system: opening
// it, let alone setting it raw and writing to it, would disturb the
// machine's own console. The consoles are /dev/console, /dev/tty and every
// device the kernel lists in /sys/class/tty/console/active.
//
// The list is read once, into the identities of those devices: their
// device numbers (fixed for /dev/console, 5:1, and /dev/tty, 5:0; from
// /sys/class/tty/NAME/dev for the others) and the nodes that /dev holds for
// them (device and inode, so that a node reached through any path or link
// is known, whatever it is). Checking a device against it then takes one
// stat() or fstat() and no further look at sysfs. The list is not watched:
// a console that the kernel starts after the list was read is not in it.
// Consoles are set when the system starts, so this is rare; a program
// started after such a change reads the new list.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "serial/posix/PortNames.h"

namespace serial::posix {

class ConsoleList {
 public:
  // The consoles as the system lists them now, or nothing when the kernel's
  // list cannot be read, in which case nothing can be opened safely.
  static std::optional<ConsoleList> read(const PortLookup& lookup);

  // Whether the file that stat() or fstat() described is a console: a
  // character device with a console's number, or one of the consoles' own
  // nodes.
  bool holds(const struct stat& file) const;
  // The same for the file at path, following links; a path that names
  // nothing is no console.
  bool holdsPath(const std::string& path) const;

 private:
  std::vector<dev_t> numbers_;
  std::vector<std::pair<dev_t, ino_t>> nodes_;
};

}  // namespace serial::posix
