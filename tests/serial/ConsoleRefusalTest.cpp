// A system console is never opened as a port. Every "console" here is a
// pseudo-terminal listed in a fake sysfs, so no test goes near a real one.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "TempDir.h"
#include "serial/posix/PortNames.h"
#include "serial/posix/PosixCommApi.h"
#include "support/Pty.h"

namespace serial::posix {
namespace {

namespace fs = std::filesystem;

class ConsoleRefusal : public ::testing::Test {
 protected:
  ConsoleRefusal() {
    fs::create_directories(sysfs() / "console");
    fs::create_directories(dev());
  }

  fs::path sysfs() const { return root_.path() / "sys"; }
  fs::path dev() const { return root_.path() / "dev"; }

  // A lookup over the fake sysfs and /dev in which COM1 is the pty's slave.
  PortLookup lookup() const {
    const std::string slave = pty_.slavePath();
    return PortLookup{
        .environment = [slave](const std::string& name) -> std::optional<std::string> {
          if (name == "KV36_COM1") return slave;
          return std::nullopt;
        },
        .sysfsTtyRoot = sysfs(),
        .devRoot = dev(),
    };
  }

  void listConsoles(const std::string& names) const {
    std::ofstream(sysfs() / "console" / "active") << names << "\n";
  }

  // Gives the fake console `name` the device number of `path`, as the
  // kernel's /sys/class/tty/NAME/dev does.
  void giveNumberOf(const std::string& name, const std::string& path) const {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
    fs::create_directories(sysfs() / name);
    std::ofstream(sysfs() / name / "dev") << major(info.st_rdev) << ":" << minor(info.st_rdev)
                                          << "\n";
  }

  kv36::test::TempDir root_;
  kv36::test::Pty pty_;
};

TEST_F(ConsoleRefusal, ADeviceWithAListedConsolesNumberIsAConsole) {
  listConsoles("tty0 ttyFAKE");
  giveNumberOf("ttyFAKE", pty_.slavePath());
  kv36::test::Pty other(kv36::test::Pty::Slave::Closed, "KV36_COM2");
  EXPECT_EQ(consoleStatus(pty_.slavePath(), lookup()), ConsoleStatus::Console);
  EXPECT_EQ(consoleStatus(other.slavePath(), lookup()), ConsoleStatus::NotConsole);
}

TEST_F(ConsoleRefusal, APathThatResolvesToAListedConsoleIsAConsole) {
  listConsoles("ttyFAKE");  // no number in the fake sysfs: only the path can tell
  fs::create_symlink(pty_.slavePath(), dev() / "ttyFAKE");
  fs::create_symlink(pty_.slavePath(), root_.path() / "alias");
  EXPECT_EQ(consoleStatus(pty_.slavePath(), lookup()), ConsoleStatus::Console);
  EXPECT_EQ(consoleStatus((root_.path() / "alias").string(), lookup()), ConsoleStatus::Console);
  EXPECT_EQ(consoleStatus((dev() / "ttyFAKE").string(), lookup()), ConsoleStatus::Console);
}

TEST_F(ConsoleRefusal, TheConsoleAndTtyNodesAreAlwaysConsoles) {
  listConsoles("");
  std::ofstream(dev() / "console").put('\n');
  std::ofstream(dev() / "tty").put('\n');
  EXPECT_EQ(consoleStatus((dev() / "console").string(), lookup()), ConsoleStatus::Console);
  EXPECT_EQ(consoleStatus((dev() / "tty").string(), lookup()), ConsoleStatus::Console);
  EXPECT_EQ(consoleStatus(pty_.slavePath(), lookup()), ConsoleStatus::NotConsole);
}

TEST_F(ConsoleRefusal, WithoutTheConsoleListNoPortCanBeOpened) {
  EXPECT_EQ(consoleStatus(pty_.slavePath(), lookup()), ConsoleStatus::Unknown);
  PosixCommApi api(lookup());
  EXPECT_EQ(api.CreateFileA("COM1", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(api.lastError().code, EACCES) << api.lastError().message();
}

// Watches a path for open() calls.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || ::inotify_add_watch(fd_, path.c_str(), IN_OPEN) < 0) {
      throw std::runtime_error("OpenWatch: cannot watch " + path);
    }
  }
  ~OpenWatch() { ::close(fd_); }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // Whether the path was opened since the last call.
  bool opened() {
    alignas(inotify_event) char events[4096];
    bool any = false;
    while (::read(fd_, events, sizeof events) > 0) any = true;
    return any;
  }

 private:
  int fd_;
};

TEST_F(ConsoleRefusal, CreateFileARefusesAConsoleBeforeOpeningIt) {
  listConsoles("ttyFAKE");
  giveNumberOf("ttyFAKE", pty_.slavePath());
  OpenWatch watch(pty_.slavePath());
  PosixCommApi api(lookup());

  EXPECT_EQ(api.CreateFileA("COM1", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(api.lastError().code, EBUSY) << api.lastError().message();
  EXPECT_FALSE(watch.opened()) << "the console was opened before it was refused";

  // The same device, no longer a console, opens; this also shows that the
  // watch sees opens.
  listConsoles("tty0");
  const HANDLE port = api.CreateFileA("COM1", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << api.lastError().message();
  EXPECT_TRUE(watch.opened());
  EXPECT_TRUE(api.CloseHandle(port));
}

}  // namespace
}  // namespace serial::posix
