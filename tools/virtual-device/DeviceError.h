// The one kind of failure the virtual device reports to its user.
//
// Every message names what failed and, for a failed system call, why:
// "cannot open pseudo-terminal master: No such device". main prints it after
// the program's name and exits non-zero.
#pragma once

#include <stdexcept>
#include <string>

namespace vdev {

class DeviceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The error for a system call that has just failed: `what` followed by the
// system's text for the current errno.
DeviceError systemError(const std::string& what);

// The error for a failure with a known errno value.
DeviceError systemError(const std::string& what, int errorNumber);

}  // namespace vdev
