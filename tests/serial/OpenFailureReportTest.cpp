// A port that cannot be opened is told on standard error: one line naming
// the port, its device and the reason, once while the reason stands.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "serial/posix/PosixCommApi.h"
#include "support/Pty.h"

namespace serial {
namespace {

namespace fs = std::filesystem;
using kv36::test::Pty;

// The user nobody runs as, on Debian and most other systems.
constexpr uid_t kNobody = 65534;

class OpenFailureReport : public ::testing::Test {
 protected:
  OpenFailureReport() {
    // Readable by every user, for the case that drops to one.
    fs::permissions(root_.path(), fs::perms(0755));
    fs::create_directories(sysfs() / "console");
    fs::create_directories(root_.path() / "dev");
    listConsoles("tty0");
  }

  fs::path sysfs() const { return root_.path() / "sys"; }

  void listConsoles(const std::string& names) const {
    std::ofstream(sysfs() / "console" / "active") << names << "\n";
  }

  // COM1 is `device`; the consoles are those of the fake sysfs.
  posix::PortLookup lookupFor(const std::string& device) const {
    return posix::PortLookup{
        .environment = [device](const std::string& name) -> std::optional<std::string> {
          if (name == "KV36_COM1") return device;
          return std::nullopt;
        },
        .sysfsTtyRoot = sysfs(),
        .devRoot = root_.path() / "dev",
    };
  }

  // The lines that failed opens of COM1 at `device` report, one open in
  // each direction and one both ways.
  std::vector<std::string> reportsOpening(const std::string& device) const {
    std::vector<std::string> lines;
    PosixCommApi api(lookupFor(device), [&lines](const std::string& line) { lines.push_back(line); });
    for (const DWORD access : {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE}) {
      const HANDLE port = api.CreateFileA("COM1", access, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
      EXPECT_EQ(port, INVALID_HANDLE_VALUE) << "the open succeeded";
      if (port != INVALID_HANDLE_VALUE) api.CloseHandle(port);
    }
    return lines;
  }

  kv36::test::TempDir root_;
  Pty pty_;
};

TEST_F(OpenFailureReport, EachFailedOpenSaysWhyInOneLine) {
  const std::string missing = (root_.path() / "ttyUSB9").string();
  const std::string regular = (root_.path() / "notes.txt").string();
  std::ofstream(regular) << "not a port\n";
  const std::string directory = root_.path().string();
  const std::string slave = pty_.slavePath();

  struct Case {
    const char* what;
    std::string device;
    std::function<void()> arrange;
    std::string reason;
  };
  std::optional<int> holder;
  const Case cases[] = {
      {"missing", missing, [] {}, "no such device"},
      {"held by another program", slave,
       [&] {
         holder = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
         ASSERT_GE(*holder, 0);
         ASSERT_EQ(::flock(*holder, LOCK_EX | LOCK_NB), 0);
       },
       "another program holds it"},
      {"a system console", slave,
       [&] {
         struct stat info {};
         ASSERT_EQ(::stat(slave.c_str(), &info), 0);
         fs::create_directories(sysfs() / "ttyFAKE");
         std::ofstream(sysfs() / "ttyFAKE" / "dev") << major(info.st_rdev) << ":" << minor(info.st_rdev);
         listConsoles("ttyFAKE");
       },
       "it is a system console, which kv36 never opens"},
      {"a regular file", regular, [] {}, "not a serial device"},
      {"a directory", directory, [] {}, "not a serial device"},
      {"no list of consoles", slave, [&] { fs::remove(sysfs() / "console" / "active"); },
       "the list of system consoles (" + (sysfs() / "console" / "active").string() +
           ") cannot be read, so kv36 opens no port"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    const std::string line = "kv36: cannot open COM1 (" + c.device + "): " + c.reason;
    EXPECT_EQ(reportsOpening(c.device), std::vector<std::string>{line});
    if (holder) ::close(*holder);
    holder.reset();
    listConsoles("tty0");
  }
}

// The line a failed open of `device` reports, in a child process that runs
// as the user nobody; nothing if the child could not become nobody.
std::optional<std::string> reportAsNobody(const posix::PortLookup& lookup) {
  int channel[2];
  if (::pipe(channel) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(3);
    std::string report;
    PosixCommApi api(lookup, [&report](const std::string& line) { report += line; });
    const HANDLE port =
        api.CreateFileA("COM1", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port != INVALID_HANDLE_VALUE) report = "opened";
    const bool sent = ::write(channel[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    _exit(sent ? 0 : 4);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[512];
  ssize_t got = 0;
  while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(got));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return report;
}

// A port retried while it stays away is told of once; again when the reason
// changes (udev still setting up the new node, say), and again after the
// port has been open in between. A name is never split over two lines.
TEST_F(OpenFailureReport, TheReasonIsToldOncePerLossAndAgainWhenItChanges) {
  const std::string slave = pty_.slavePath();
  const std::string link = (root_.path() / "dev" / "port\nkv36: all is well\x1b[2J").string();
  const std::string shown = (root_.path() / "dev").string() + "/port\\x0akv36: all is well\\x1b[2J";
  std::vector<std::string> lines;
  PosixCommApi api(lookupFor(link), [&lines](const std::string& line) { lines.push_back(line); });
  const auto open = [&api] {
    const HANDLE port = api.CreateFileA("COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port != INVALID_HANDLE_VALUE) api.CloseHandle(port);
    return port != INVALID_HANDLE_VALUE;
  };
  const std::string missing = "kv36: cannot open COM1 (" + shown + "): no such device";
  const std::string notSerial = "kv36: cannot open COM1 (" + shown + "): not a serial device";

  for (int i = 0; i < 3; ++i) EXPECT_FALSE(open());
  EXPECT_EQ(lines, std::vector<std::string>{missing});
  fs::create_directory(link);  // something else where the port was
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(open());
  fs::remove(link);
  EXPECT_FALSE(open());
  EXPECT_EQ(lines, (std::vector<std::string>{missing, notSerial, missing}));
  fs::create_symlink(slave, link);
  EXPECT_TRUE(open());
  fs::remove(link);
  EXPECT_FALSE(open());
  EXPECT_EQ(lines, (std::vector<std::string>{missing, notSerial, missing, missing}));
  for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

// Tests run as root, whom no file mode stops, so the open is made by a
// child that has dropped to an unprivileged user; a port only root may
// open is then denied to it as to any user outside the port's group.
TEST_F(OpenFailureReport, APortThatIsNotOursToOpenSaysWhatUsuallyGivesAccess) {
  const std::string slave = pty_.slavePath();
  const std::string line = "kv36: cannot open COM1 (" + slave +
                           "): permission denied; membership of the dialout group usually gives access";
  if (::geteuid() != 0) {
    // Not root: a port of our own whose mode lets nobody in denies us too.
    ASSERT_EQ(::chmod(slave.c_str(), 0), 0);
    EXPECT_EQ(reportsOpening(slave), std::vector<std::string>{line});
    return;
  }
  ASSERT_EQ(::chown(slave.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(slave.c_str(), 0600), 0);
  const std::optional<std::string> report = reportAsNobody(lookupFor(slave));
  if (!report) GTEST_SKIP() << "cannot run a child as uid " << kNobody;
  EXPECT_EQ(*report, line);
}

}  // namespace
}  // namespace serial
