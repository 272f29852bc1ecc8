// A program the benchmarks start and stop: a display server, a session bus,
// the program itself. Its output goes to /dev/null.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv36::bench {

class ChildProcess {
 public:
  // Starts argv[0], looked up in PATH, with this process's environment and
  // the variables in `setEnvironment` set over it. A descriptor given as
  // `announceFd` is the program's descriptor 3. Throws if it cannot be
  // started.
  explicit ChildProcess(const std::vector<std::string>& argv,
                        const std::map<std::string, std::string>& setEnvironment = {}, int announceFd = -1);
  // Stops the program: SIGTERM, then SIGKILL if it is still there after a
  // second.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// A server that says where it can be reached by writing one line to a
// descriptor it is given: Xvfb's -displayfd, dbus-daemon's --print-address.
struct Announced {
  std::unique_ptr<ChildProcess> process;
  std::string line;  // what it wrote, without the line break
};

// Starts argv with every "%fd" in it replaced by 3, its descriptor 3 being
// a pipe to this process, and waits up to `limit` for its first line.
Announced StartAnnounced(std::vector<std::string> argv, std::chrono::milliseconds limit);

}  // namespace kv36::bench
