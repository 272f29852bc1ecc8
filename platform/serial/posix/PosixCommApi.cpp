#include "serial/posix/PosixCommApi.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "serial/posix/ModeText.h"
#include "serial/posix/ConsoleList.h"
#include "serial/posix/ReadTimeouts.h"
#include "serial/posix/TermiosSettings.h"

namespace serial {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Handle values are counted for the whole process, so a handle is never
// reused and a handle from one PosixCommApi means nothing to another. The
// count starts at 1: no handle is ever nullptr, and it never gets near
// INVALID_HANDLE_VALUE.
std::atomic<std::uintptr_t> nextHandleValue{1};

// The one place in this backend that reads errno.
int currentErrno() { return errno; }

bool isRetryable(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// Whole milliseconds until `when`, rounded up so that a wait never ends
// before it; 0 once it has passed.
int millisecondsUntil(Clock::time_point when) {
  const auto left = std::chrono::ceil<milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;

// A name as it can stand in one line of text: control bytes and the
// backslash written as escapes, so that a name holding a line end cannot
// split its line or pass for another.
std::string escaped(const std::string& name) {
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      constexpr const char* kHex = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// The time a write may take: its limit, or, without one, kStallLimit from
// the latest progress.
class PosixCommApi::WriteClock {
 public:
  WriteClock(const COMMTIMEOUTS& timeouts, DWORD count)
      : limited_(timeouts.WriteTotalTimeoutMultiplier != 0 ||
                 timeouts.WriteTotalTimeoutConstant != 0) {
    // Limits beyond INT_MAX ms (24 days) are cut to it, so that the
    // deadline cannot overflow the clock.
    const std::uint64_t asked =
        std::uint64_t{timeouts.WriteTotalTimeoutMultiplier} * count +
        timeouts.WriteTotalTimeoutConstant;
    const auto total = milliseconds(std::min<std::uint64_t>(asked, INT_MAX));
    deadline_ = Clock::now() + (limited_ ? total : kStallLimit);
  }
  void progressed() {
    if (!limited_) deadline_ = Clock::now() + kStallLimit;
  }
  bool expired() const { return Clock::now() >= deadline_; }
  int remainingMs() const { return millisecondsUntil(deadline_); }
  const char* why() const {
    return limited_ ? "within the write limit" : "before the line stalled for too long";
  }

 private:
  bool limited_;
  Clock::time_point deadline_;
};

std::string CommError::message() const {
  return call + ": " + (reason.empty() ? std::generic_category().message(code) : reason);
}

PosixCommApi::PosixCommApi() : PosixCommApi(posix::PortLookup::system()) {}

PosixCommApi::PosixCommApi(posix::PortLookup lookup)
    : PosixCommApi(std::move(lookup), standardErrorReport()) {}

PosixCommApi::PosixCommApi(posix::PortLookup lookup, OpenReport report)
    : lookup_(std::move(lookup)), report_(std::move(report)) {}

PosixCommApi::OpenReport PosixCommApi::standardErrorReport() {
  return [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

PosixCommApi::~PosixCommApi() {
  // Nobody is left to hear of a failure here; the descriptors are released
  // whatever close() says.
  for (const auto& [value, port] : ports_) {
    ::ioctl(port.fd, TIOCNXCL);
    ::close(port.fd);
  }
}

PosixCommApi::Port* PosixCommApi::find(HANDLE handle) {
  const auto it = ports_.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == ports_.end() ? nullptr : &it->second;
}

BOOL PosixCommApi::fail(const char* call, const std::string& device) {
  // errno first: building the text below may allocate, and a library call
  // may change errno even when it succeeds.
  const int code = currentErrno();
  return refuse(device.empty() ? std::string(call) : call + (" " + device), code, {});
}

BOOL PosixCommApi::refuse(std::string call, int code, std::string reason) {
  lastError_ = CommError{std::move(call), code, std::move(reason)};
  return FALSE;
}

HANDLE PosixCommApi::CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                 LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                                 DWORD dwFlagsAndAttributes, HANDLE) {
  constexpr const char* kCall = "CreateFileA";
  constexpr DWORD kBoth = GENERIC_READ | GENERIC_WRITE;
  const std::string name = lpFileName == nullptr ? std::string() : lpFileName;
  const auto badCall = [&](const char* reason) {
    refuse(kCall, EINVAL, reason);
    return refuseOpen(name, {}, OpenRefusal::BadCall);
  };
  if (lpFileName == nullptr) return badCall("no port name");
  if (dwDesiredAccess == 0 || (dwDesiredAccess & ~kBoth) != 0) {
    return badCall("the access must be GENERIC_READ, GENERIC_WRITE or both");
  }
  if (dwShareMode != 0) return badCall("a port cannot be shared (share mode must be 0)");
  if (dwCreationDisposition != OPEN_EXISTING) {
    return badCall("a port can only be opened as OPEN_EXISTING");
  }
  if (dwFlagsAndAttributes != 0 && dwFlagsAndAttributes != FILE_ATTRIBUTE_NORMAL) {
    return badCall("only FILE_ATTRIBUTE_NORMAL is supported");
  }

  const std::optional<std::string> device = posix::portDevicePath(name, lookup_);
  if (!device) {
    refuse(kCall, ENOENT, name + " is not a port name (COM1 to COM256)");
    return refuseOpen(name, {}, OpenRefusal::BadCall);
  }
  const posix::ConsoleList* consoles = consoleList();
  if (consoles == nullptr) {
    refuse(kCall, EACCES, "cannot read the list of active consoles in " + consoleListPath() +
                              ", so no port can be opened safely");
    return refuseOpen(name, *device, OpenRefusal::NoConsoleList);
  }
  // A console is refused before anything opens it; the descriptor is
  // checked again once open, in case the path was changed in between.
  const auto refuseConsole = [&] {
    refuse(kCall, EBUSY, *device + " is a system console, held by the system");
    return refuseOpen(name, *device, OpenRefusal::Console);
  };
  if (consoles->holdsPath(*device)) return refuseConsole();

  const bool readable = (dwDesiredAccess & GENERIC_READ) != 0;
  const bool writable = (dwDesiredAccess & GENERIC_WRITE) != 0;
  const int direction = readable && writable ? O_RDWR : readable ? O_RDONLY : O_WRONLY;
  const int fd = ::open(device->c_str(), direction | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    fail("open", *device);
    return refuseOpen(name, *device, refusalForOpenError(lastError_.code));
  }

  // Each failure below is recorded before close() can change errno.
  std::optional<OpenRefusal> refusal;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    fail("fstat", *device);
    refusal = OpenRefusal::Other;
  } else if (consoles->holds(opened)) {
    ::close(fd);
    return refuseConsole();
  } else if (!::isatty(fd)) {
    fail("isatty", *device);
    refusal = OpenRefusal::NotSerial;
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int code = currentErrno();
    if (code == EWOULDBLOCK) {
      refuse(kCall, EBUSY, *device + " is held by another handle");
      refusal = OpenRefusal::Held;
    } else {
      refuse("flock " + *device, code, {});
      refusal = OpenRefusal::Other;
    }
  } else if (::ioctl(fd, TIOCEXCL) != 0) {
    fail("ioctl(TIOCEXCL)", *device);
    refusal = OpenRefusal::Other;
  }
  if (refusal) {
    ::close(fd);
    return refuseOpen(name, *device, *refusal);
  }

  lastReport_.clear();
  const std::uintptr_t value = nextHandleValue++;
  ports_[value] = Port{.fd = fd, .device = *device, .readable = readable, .writable = writable};
  return reinterpret_cast<HANDLE>(value);
}

const posix::ConsoleList* PosixCommApi::consoleList() {
  // Read at the first open that needs it; while it cannot be read, every
  // open tries again, and is refused.
  if (!consoles_) consoles_ = posix::ConsoleList::read(lookup_);
  return consoles_ ? &*consoles_ : nullptr;
}

std::string PosixCommApi::consoleListPath() const {
  return (lookup_.sysfsTtyRoot / "console" / "active").string();
}

PosixCommApi::OpenRefusal PosixCommApi::refusalForOpenError(int code) {
  switch (code) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return OpenRefusal::Missing;
    case EACCES:
    case EPERM:
      return OpenRefusal::Denied;
    case EBUSY:  // another program set TIOCEXCL
      return OpenRefusal::Held;
    case EISDIR:
      return OpenRefusal::NotSerial;
    default:
      return OpenRefusal::Other;
  }
}

HANDLE PosixCommApi::refuseOpen(const std::string& name, const std::string& device,
                                OpenRefusal why) {
  std::string reason;
  switch (why) {
    case OpenRefusal::Missing:
      reason = "no such device";
      break;
    case OpenRefusal::Denied:
      reason = "permission denied; membership of the dialout group usually gives access";
      break;
    case OpenRefusal::Console:
      reason = "it is a system console, which kv36 never opens";
      break;
    case OpenRefusal::Held:
      reason = "another program holds it";
      break;
    case OpenRefusal::NotSerial:
      reason = "not a serial device";
      break;
    case OpenRefusal::NoConsoleList:
      reason = "the list of system consoles (" + consoleListPath() +
               ") cannot be read, so kv36 opens no port";
      break;
    case OpenRefusal::BadCall:
      reason = lastError_.reason;
      break;
    case OpenRefusal::Other:
      reason = std::generic_category().message(lastError_.code);
      break;
  }
  std::string line = "kv36: cannot open " + escaped(name);
  if (!device.empty()) line += " (" + escaped(device) + ")";
  line += ": " + reason;
  // A port that stays away is opened again and again; its reason is told
  // once, and again only when it changes or after the port has opened.
  if (line == lastReport_) return INVALID_HANDLE_VALUE;
  lastReport_ = line;
  if (report_) report_(line);
  return INVALID_HANDLE_VALUE;
}

BOOL PosixCommApi::SetupComm(HANDLE hFile, DWORD dwInQueue, DWORD dwOutQueue) {
  if (find(hFile) == nullptr) return refuse("SetupComm", EBADF, "the handle is not an open port");
  if (dwInQueue == 0 || dwOutQueue == 0) {
    return refuse("SetupComm", EINVAL, "the queue sizes must not be 0");
  }
  return TRUE;
}

BOOL PosixCommApi::GetCommState(HANDLE hFile, LPDCB lpDCB) {
  const Port* port = find(hFile);
  if (port == nullptr) return refuse("GetCommState", EBADF, "the handle is not an open port");
  if (lpDCB == nullptr) return refuse("GetCommState", EINVAL, "no DCB to fill");
  termios settings{};
  if (::tcgetattr(port->fd, &settings) != 0) return fail("tcgetattr", port->device);
  *lpDCB = posix::dcbForTermios(settings);
  return TRUE;
}

BOOL PosixCommApi::BuildCommDCBA(LPCSTR lpDef, LPDCB lpDCB) {
  if (lpDef == nullptr || lpDCB == nullptr) {
    return refuse("BuildCommDCBA", EINVAL, "no mode text or no DCB");
  }
  if (!posix::applyModeText(lpDef, *lpDCB)) {
    return refuse("BuildCommDCBA", EINVAL, std::string("not a valid mode text: \"") + lpDef + '"');
  }
  return TRUE;
}

BOOL PosixCommApi::SetCommState(HANDLE hFile, LPDCB lpDCB) {
  const Port* port = find(hFile);
  if (port == nullptr) return refuse("SetCommState", EBADF, "the handle is not an open port");
  if (lpDCB == nullptr) return refuse("SetCommState", EINVAL, "no DCB");
  termios current{};
  if (::tcgetattr(port->fd, &current) != 0) return fail("tcgetattr", port->device);
  const posix::LineSettings wanted = posix::termiosForDcb(*lpDCB, current);
  if (!wanted.ok()) return refuse("SetCommState", EINVAL, wanted.refusal);
  if (::tcsetattr(port->fd, TCSANOW, &wanted.settings) != 0) {
    return fail("tcsetattr", port->device);
  }
  termios kept{};
  if (::tcgetattr(port->fd, &kept) != 0) return fail("tcgetattr", port->device);
  const std::string mismatch = posix::settingsMismatch(wanted.settings, kept);
  if (!mismatch.empty()) return refuse("SetCommState " + port->device, EINVAL, mismatch);
  return TRUE;
}

BOOL PosixCommApi::SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
  Port* port = find(hFile);
  if (port == nullptr) return refuse("SetCommTimeouts", EBADF, "the handle is not an open port");
  if (lpCommTimeouts == nullptr) return refuse("SetCommTimeouts", EINVAL, "no time limits");
  port->timeouts = *lpCommTimeouts;
  return TRUE;
}

BOOL PosixCommApi::ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                            LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  constexpr const char* kCall = "ReadFile";
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
  const Port* port = find(hFile);
  if (port == nullptr) return refuse(kCall, EBADF, "the handle is not an open port");
  if (lpNumberOfBytesRead == nullptr || (lpBuffer == nullptr && nNumberOfBytesToRead > 0)) {
    return refuse(kCall, EINVAL, "no buffer or no count to fill");
  }
  if (lpOverlapped != nullptr) return refuse(kCall, EINVAL, "overlapped reads are not supported");
  if (!port->readable) return refuse(kCall, EBADF, "the port was not opened for reading");

  const posix::ReadPlan plan = posix::readPlanFor(port->timeouts, nNumberOfBytesToRead);
  const Clock::time_point start = Clock::now();
  const std::optional<Clock::time_point> deadline =
      plan.total ? std::optional(start + *plan.total) : std::nullopt;
  auto* bytes = static_cast<unsigned char*>(lpBuffer);
  DWORD got = 0;
  Clock::time_point latestByte{};
  bool firstLook = true;
  for (;;) {
    // How long this look may wait: not at all for a read that returns at
    // once, else until the nearer of the limits that apply (-1: no limit).
    int waitMs = -1;
    if (plan.ends == posix::ReadPlan::Ends::AtOnce || nNumberOfBytesToRead == 0) {
      waitMs = 0;
    } else {
      const auto nearer = [&waitMs](Clock::time_point when) {
        const int ms = millisecondsUntil(when);
        waitMs = waitMs < 0 ? ms : std::min(waitMs, ms);
      };
      if (deadline) nearer(*deadline);
      if (plan.interval && got > 0) nearer(latestByte + *plan.interval);
    }
    if (waitMs == 0 && !firstLook) return TRUE;
    firstLook = false;

    pollfd waiting{.fd = port->fd, .events = POLLIN, .revents = 0};
    const int ready = ::poll(&waiting, 1, waitMs);
    if (ready < 0) {
      const int code = currentErrno();
      if (code == EINTR) continue;
      return refuse("poll " + port->device, code, {});
    }
    // What came before a hang-up is handed on; the next read reports it.
    if ((waiting.revents & kGone) != 0) {
      if (got > 0) return TRUE;
      return refuse(kCall, EIO, port->device + " has gone away (hang-up)");
    }
    if (ready == 0 || nNumberOfBytesToRead == 0) {
      if (waitMs == 0) return TRUE;
      continue;  // a limit has passed: the next round returns
    }

    const ssize_t took = ::read(port->fd, bytes + got, nNumberOfBytesToRead - got);
    if (took > 0) {
      got += static_cast<DWORD>(took);
      *lpNumberOfBytesRead = got;
      latestByte = Clock::now();
      if (got == nNumberOfBytesToRead || plan.ends != posix::ReadPlan::Ends::WhenFull) return TRUE;
      continue;
    }
    if (took == 0) {
      if (got > 0) return TRUE;
      return refuse(kCall, EIO, port->device + " has hung up (end of file)");
    }
    const int code = currentErrno();
    if (!isRetryable(code)) {
      if (got > 0) return TRUE;
      return refuse("read " + port->device, code, {});
    }
    if (plan.ends == posix::ReadPlan::Ends::AtOnce) return TRUE;
  }
}

BOOL PosixCommApi::WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                             LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  constexpr const char* kCall = "WriteFile";
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
  const Port* port = find(hFile);
  if (port == nullptr) return refuse(kCall, EBADF, "the handle is not an open port");
  if (lpNumberOfBytesWritten == nullptr || (lpBuffer == nullptr && nNumberOfBytesToWrite > 0)) {
    return refuse(kCall, EINVAL, "no buffer or no count to fill");
  }
  if (lpOverlapped != nullptr) return refuse(kCall, EINVAL, "overlapped writes are not supported");
  if (!port->writable) return refuse(kCall, EBADF, "the port was not opened for writing");

  WriteClock clock(port->timeouts, nNumberOfBytesToWrite);
  const auto* bytes = static_cast<const unsigned char*>(lpBuffer);
  if (sendAll(*port, bytes, nNumberOfBytesToWrite, *lpNumberOfBytesWritten, clock) &&
      awaitDrained(*port, clock)) {
    return TRUE;
  }
  // Whatever is still queued would make the next close() wait until it has
  // gone out, for as long as the driver's closing wait (30 s by default).
  // The failure is already recorded; a flush that fails on a device that
  // has gone away changes nothing.
  ::tcflush(port->fd, TCOFLUSH);
  return FALSE;
}

BOOL PosixCommApi::sendAll(const Port& port, const unsigned char* bytes, DWORD count,
                           DWORD& sent, WriteClock& clock) {
  while (sent < count) {
    const ssize_t wrote = ::write(port.fd, bytes + sent, count - sent);
    if (wrote > 0) {
      sent += static_cast<DWORD>(wrote);
      clock.progressed();
      continue;
    }
    if (wrote < 0) {
      const int code = currentErrno();
      if (!isRetryable(code)) return refuse("write " + port.device, code, {});
    }
    if (!awaitWritable(port, clock, sent, count)) return FALSE;
  }
  return TRUE;
}

BOOL PosixCommApi::awaitWritable(const Port& port, const WriteClock& clock, DWORD sent,
                                 DWORD count) {
  for (;;) {
    if (clock.expired()) {
      return refuse("WriteFile", ETIMEDOUT,
                    "only " + std::to_string(sent) + " of " + std::to_string(count) +
                        " bytes went to " + port.device + " " + clock.why());
    }
    pollfd waiting{.fd = port.fd, .events = POLLOUT, .revents = 0};
    const int ready = ::poll(&waiting, 1, clock.remainingMs());
    if (ready < 0) {
      const int code = currentErrno();
      if (code == EINTR) continue;
      return refuse("poll " + port.device, code, {});
    }
    if ((waiting.revents & kGone) != 0) {
      return refuse("WriteFile", EIO, port.device + " has gone away (hang-up)");
    }
    if ((waiting.revents & POLLOUT) != 0) return TRUE;
  }
}

BOOL PosixCommApi::awaitDrained(const Port& port, WriteClock& clock) {
  // Linux has no drain with a time limit (tcdrain() waits for as long as it
  // takes), so the output queue is watched until it is empty.
  constexpr milliseconds kCheckEvery{2};
  int before = INT_MAX;
  for (;;) {
    int queued = 0;
    if (::ioctl(port.fd, TIOCOUTQ, &queued) != 0) return fail("ioctl(TIOCOUTQ)", port.device);
    if (queued == 0) return TRUE;
    if (queued < before) clock.progressed();
    before = queued;
    if (clock.expired()) {
      return refuse("WriteFile", ETIMEDOUT,
                    std::to_string(queued) + " bytes had not yet gone out of " + port.device +
                        " " + clock.why());
    }
    std::this_thread::sleep_for(std::min(kCheckEvery, milliseconds(clock.remainingMs())));
  }
}

BOOL PosixCommApi::CloseHandle(HANDLE hObject) {
  const auto it = ports_.find(reinterpret_cast<std::uintptr_t>(hObject));
  if (it == ports_.end()) return refuse("CloseHandle", EBADF, "the handle is not an open port");
  const Port port = std::move(it->second);
  ports_.erase(it);
  BOOL result = TRUE;
  if (::ioctl(port.fd, TIOCNXCL) != 0) result = fail("ioctl(TIOCNXCL)", port.device);
  if (::close(port.fd) != 0 && result) result = fail("close", port.device);
  return result;
}

CommApi& SystemCommApi() {
  static PosixCommApi api;
  return api;
}

}  // namespace serial
