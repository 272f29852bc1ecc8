/*
 * Runs the built device as a child process, signals it, waits for it and reads back what it
 * printed. The object's state hangs on pid_: posix_spawn sets it, and it stays positive until
 * waitForExit() reaps the child, so the destructor knows whether there is still something to kill.
 * Output goes to files, not pipes, so the child cannot block on a full pipe and its text can be
 * read while it runs or after it has exited.
 */
#include "DeviceProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace vdev::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::string fileText(const std::string& path) {
  // A file that cannot be opened yields an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TempDir::TempDir() {
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char name[] = "/tmp/kv36-vdev-test-XXXXXX";
  if (mkdtemp(name) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary directory: " << std::strerror(errno);
    return;
  }
  path_ = name;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  // The error_code overload reports a failed removal instead of throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

DeviceProcess::DeviceProcess(const std::vector<std::string>& args, const std::string& dir)
    : stdoutPath_(dir + "/device.out"), stderrPath_(dir + "/device.err") {
  std::vector<std::string> argv{KV36_VIRTUAL_DEVICE_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // The pointers lead into argv's own strings, so argv must be complete before this loop and stay
  // unchanged until the spawn.
  for (auto& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int error = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number, so errno is not consulted; resetting pid_ makes
  // started() false.
  if (error != 0) {
    pid_ = -1;
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(error);
  }
}

DeviceProcess::~DeviceProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // SIGKILL cannot be caught or ignored, so this wait ends; it also keeps the child from staying a
  // zombie.
  waitpid(pid_, nullptr, 0);
}

void DeviceProcess::signal(int number) {
  ASSERT_TRUE(started());
  ASSERT_EQ(kill(pid_, number), 0) << std::strerror(errno);
}

std::optional<int> DeviceProcess::waitForExit(milliseconds limit) {
  if (pid_ <= 0) {
    ADD_FAILURE() << "the device was never started";
    return std::nullopt;
  }
  auto deadline = Clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Once reaped, the number may be given to another process, which the destructor must not
      // kill.
      pid_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      ADD_FAILURE() << "the device was killed by signal " << WTERMSIG(status);
      return std::nullopt;
    }
    if (done < 0) {
      ADD_FAILURE() << "cannot wait for the device: " << std::strerror(errno);
      return std::nullopt;
    }
    // Checked after waitpid, so even a zero limit looks once. On a timeout pid_ is kept and the
    // destructor still kills the child.
    if (Clock::now() >= deadline) {
      ADD_FAILURE() << "the device did not exit within " << limit.count() << " ms";
      return std::nullopt;
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
}

std::string DeviceProcess::standardOutput() const {
  return fileText(stdoutPath_);
}

std::string DeviceProcess::standardError() const {
  return fileText(stderrPath_);
}

void waitForPath(const std::string& path, milliseconds limit) {
  auto deadline = Clock::now() + limit;
  struct stat info {};
  // lstat does not follow links, so a symlink counts as present even if its target is missing.
  while (lstat(path.c_str(), &info) != 0) {
    ASSERT_LT(Clock::now(), deadline) << path << " did not appear within " << limit.count()
                                      << " ms";
    std::this_thread::sleep_for(milliseconds(5));
  }
}

}  // namespace vdev::test
