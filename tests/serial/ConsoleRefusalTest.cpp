// A system console is never opened as a port. Every "console" here is a
// pseudo-terminal listed in a fake sysfs, so no test goes near a real one.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "TempDir.h"
#include "serial/posix/ConsoleList.h"
#include "serial/posix/PortNames.h"
#include "serial/posix/PosixCommApi.h"
#include "support/Pty.h"

namespace serial::posix {
namespace {

namespace fs = std::filesystem;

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

  // Whether the device at path is a console, by the list as it is now.
  bool isConsole(const std::string& path) const {
    const std::optional<ConsoleList> list = ConsoleList::read(lookup());
    if (!list) throw std::runtime_error("the fake console list cannot be read");
    return list->holdsPath(path);
  }

  HANDLE open(PosixCommApi& api, DWORD access = GENERIC_READ) const {
    return api.CreateFileA("COM1", access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  }

  kv36::test::TempDir root_;
  kv36::test::Pty pty_;
};

TEST_F(ConsoleRefusal, ADeviceWithAListedConsolesNumberIsAConsole) {
  listConsoles("tty0 ttyFAKE");
  giveNumberOf("ttyFAKE", pty_.slavePath());
  kv36::test::Pty other(kv36::test::Pty::Slave::Closed, "KV36_COM2");
  EXPECT_TRUE(isConsole(pty_.slavePath()));
  EXPECT_FALSE(isConsole(other.slavePath()));
}

TEST_F(ConsoleRefusal, APathThatResolvesToAListedConsoleIsAConsole) {
  listConsoles("ttyFAKE");  // no number in the fake sysfs: only the path can tell
  fs::create_symlink(pty_.slavePath(), dev() / "ttyFAKE");
  fs::create_symlink(pty_.slavePath(), root_.path() / "alias");
  EXPECT_TRUE(isConsole(pty_.slavePath()));
  EXPECT_TRUE(isConsole((root_.path() / "alias").string()));
  EXPECT_TRUE(isConsole((dev() / "ttyFAKE").string()));
}

// Another node with a console's device number is that console, wherever it
// is and whatever it is called.
TEST_F(ConsoleRefusal, AnotherNodeForAConsolesDeviceIsAConsole) {
  listConsoles("ttyFAKE");
  giveNumberOf("ttyFAKE", pty_.slavePath());
  struct stat slave {};
  ASSERT_EQ(::stat(pty_.slavePath().c_str(), &slave), 0);
  const fs::path twin = root_.path() / "twin";
  if (::mknod(twin.c_str(), S_IFCHR | 0600, slave.st_rdev) != 0) {
    GTEST_SKIP() << "cannot make a device node here (mknod: " << std::strerror(errno) << ")";
  }
  EXPECT_TRUE(isConsole(twin.string()));

  ::setenv("KV36_COM1", twin.c_str(), 1);
  PosixCommApi api(PortLookup{.environment = PortLookup::system().environment,
                              .sysfsTtyRoot = sysfs(),
                              .devRoot = dev()});
  OpenWatch watch(pty_.slavePath());
  EXPECT_EQ(open(api), INVALID_HANDLE_VALUE);
  EXPECT_EQ(api.lastError().code, EBUSY) << api.lastError().message();
  EXPECT_FALSE(watch.opened()) << "the console was opened before it was refused";
}

TEST_F(ConsoleRefusal, TheConsoleAndTtyNodesAreAlwaysConsoles) {
  listConsoles("");
  std::ofstream(dev() / "console").put('\n');
  std::ofstream(dev() / "tty").put('\n');
  EXPECT_TRUE(isConsole((dev() / "console").string()));
  EXPECT_TRUE(isConsole((dev() / "tty").string()));
  EXPECT_FALSE(isConsole(pty_.slavePath()));
}

TEST_F(ConsoleRefusal, CreateFileARefusesAConsoleBeforeOpeningIt) {
  listConsoles("ttyFAKE");
  giveNumberOf("ttyFAKE", pty_.slavePath());
  OpenWatch watch(pty_.slavePath());
  PosixCommApi api(lookup());

  for (const DWORD access : {GENERIC_READ, GENERIC_WRITE, GENERIC_READ}) {
    EXPECT_EQ(open(api, access), INVALID_HANDLE_VALUE);
    EXPECT_EQ(api.lastError().code, EBUSY) << api.lastError().message();
  }
  EXPECT_FALSE(watch.opened()) << "the console was opened before it was refused";

  // The same device, no longer a console, opens for a program that reads
  // the list afresh; this also shows that the watch sees opens.
  listConsoles("tty0");
  PosixCommApi later(lookup());
  const HANDLE port = open(later);
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << later.lastError().message();
  EXPECT_TRUE(watch.opened());
  EXPECT_TRUE(later.CloseHandle(port));
}

// The list is read once, at the first open: later opens go by it and read
// nothing more of sysfs, whatever has changed there since.
TEST_F(ConsoleRefusal, TheListIsReadAtTheFirstOpenAndKept) {
  listConsoles("ttyFAKE");
  giveNumberOf("ttyFAKE", pty_.slavePath());
  PosixCommApi api(lookup());
  EXPECT_EQ(open(api), INVALID_HANDLE_VALUE);
  fs::remove_all(sysfs());
  EXPECT_EQ(open(api), INVALID_HANDLE_VALUE);
  EXPECT_EQ(api.lastError().code, EBUSY) << "refused as a console, by the list kept: "
                                         << api.lastError().message();

  fs::create_directories(sysfs() / "console");
  listConsoles("tty0");
  PosixCommApi other(lookup());
  const HANDLE port = open(other);
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << other.lastError().message();
  fs::remove_all(sysfs());
  ASSERT_TRUE(other.CloseHandle(port));
  const HANDLE again = open(other, GENERIC_WRITE);
  EXPECT_NE(again, INVALID_HANDLE_VALUE) << "the kept list no longer let the port open: "
                                         << other.lastError().message();
  other.CloseHandle(again);
}

// Without the list nothing can be told safely, so nothing is opened, for as
// long as the list cannot be read.
TEST_F(ConsoleRefusal, WithoutTheConsoleListNoPortCanBeOpened) {
  OpenWatch watch(pty_.slavePath());
  PosixCommApi api(lookup());
  for (const DWORD access : {GENERIC_READ, GENERIC_WRITE, GENERIC_READ}) {
    EXPECT_EQ(open(api, access), INVALID_HANDLE_VALUE);
    EXPECT_EQ(api.lastError().code, EACCES) << api.lastError().message();
  }
  EXPECT_FALSE(watch.opened());

  // Once it can be read, the port opens.
  listConsoles("tty0");
  const HANDLE port = open(api);
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << api.lastError().message();
  EXPECT_TRUE(watch.opened());
  EXPECT_TRUE(api.CloseHandle(port));
}

}  // namespace
}  // namespace serial::posix
