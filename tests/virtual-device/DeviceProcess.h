// The built kv36-virtual-device, run as a child process of a test, with its
// standard output and error caught in files.
//
// Nothing here waits without a limit: a device that does not stop in time
// fails the test, and the destructor kills whatever is still running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vdev::test {

// A private directory under /tmp, removed with its contents at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class DeviceProcess {
 public:
  // Starts the device with `args`; its output goes to files in `dir`.
  DeviceProcess(const std::vector<std::string>& args, const std::string& dir);
  ~DeviceProcess();

  DeviceProcess(const DeviceProcess&) = delete;
  DeviceProcess& operator=(const DeviceProcess&) = delete;

  bool started() const { return pid_ > 0; }

  void signal(int number);

  // The exit code once the device has exited by itself within `limit`;
  // nullopt (and a test failure) if it is still running then or was killed
  // by a signal.
  std::optional<int> waitForExit(std::chrono::milliseconds limit);

  std::string standardOutput() const;
  std::string standardError() const;

 private:
  pid_t pid_ = -1;
  std::string stdoutPath_;
  std::string stderrPath_;
};

// Waits until something exists at `path`, failing the test after `limit`.
void waitForPath(const std::string& path, std::chrono::milliseconds limit);

}  // namespace vdev::test
