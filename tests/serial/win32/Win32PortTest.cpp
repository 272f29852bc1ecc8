// The Win32 serial layer on a real COM1: under Wine, a pseudo-terminal whose
// other side serial_on_pty.py holds and plays the device on. Each case runs
// on its own, with the far end that serial_on_pty.py gives it by name:
//   silent     the far end sends nothing (and checks the line's settings)
//   collect    the far end keeps what arrives and compares it afterwards
//   answer     on ENQ (0x05) the far end sends what the table gives once:
//              the 256 byte values, or a burst of 300 000 bytes
//   no port    COM1 leads to a directory: there is no port to open
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "WineHost.h"
#include "serial/win32/Win32CommApi.h"
#include "toolkit/TApplication.h"
#include "toolkit/TPortWatch.h"

namespace {

using namespace serial;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kPort = "COM1";
constexpr const char* kMode = "baud=9600 parity=n data=8 stop=1";
constexpr DWORD kErrorAccessDenied = 5;  // ERROR_ACCESS_DENIED
constexpr COMMTIMEOUTS kAtOnce{MAXDWORD, 0, 0, 0, 1000};
constexpr char kEnquiry = 0x05;

// What the far end sends in "burst" mode.
std::string Burst() {
  std::string bytes;
  for (int i = 0; i < 300'000; ++i) bytes += static_cast<char>(i * 7 % 251);
  return bytes;
}

// Runs this thread's messages (there is no timer) until done() or limit.
template <class Done>
void RunMessagesUntil(Done done, milliseconds limit) {
  int argc = 0;
  toolkit::TApplication application(argc, nullptr);
  const auto end = Clock::now() + limit;
  while (!done() && Clock::now() < end) {
    application.ProcessMessages();
    std::this_thread::sleep_for(milliseconds(1));
  }
}

std::string AllByteValues() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes;
}

class Win32PortTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (handle != INVALID_HANDLE_VALUE) api.CloseHandle(handle);
  }

  void Open(DWORD access) {
    handle = api.CreateFileA(kPort, access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "CreateFileA(COM1) failed, error " << Win32CommApi::LastError();
  }

  // The program's set-up, step by step; the name of the step that failed
  // (with the system's error), or "" when all took.
  std::string SetUp(COMMTIMEOUTS timeouts) {
    auto failed = [](const char* step) {
      return std::string(step) + " failed, error " + std::to_string(Win32CommApi::LastError());
    };
    if (!api.SetupComm(handle, 256, 256)) return failed("SetupComm");
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!api.GetCommState(handle, &dcb)) return failed("GetCommState");
    if (!api.BuildCommDCBA(kMode, &dcb)) return failed("BuildCommDCBA");
    if (!api.SetCommState(handle, &dcb)) return failed("SetCommState");
    if (!api.SetCommTimeouts(handle, &timeouts)) return failed("SetCommTimeouts");
    return "";
  }

  // Reads until `count` bytes have come or `limit` has passed.
  std::string ReadFor(size_t count, milliseconds limit) {
    std::string got;
    const auto end = Clock::now() + limit;
    while (got.size() < count && Clock::now() < end) {
      char buffer[256];
      DWORD read = 0;
      if (!api.ReadFile(handle, buffer, sizeof buffer, &read, nullptr)) {
        ADD_FAILURE() << "ReadFile failed, error " << Win32CommApi::LastError();
        break;
      }
      got.append(buffer, read);
    }
    return got;
  }

  // Reads what has arrived, up to 16 KiB, as the window's check does.
  void ReadWaiting(std::string& got) {
    for (int reads = 0; reads < 64; ++reads) {
      char buffer[256];
      DWORD read = 0;
      if (!api.ReadFile(handle, buffer, sizeof buffer, &read, nullptr)) {
        ADD_FAILURE() << "ReadFile failed, error " << Win32CommApi::LastError();
        return;
      }
      got.append(buffer, read);
      if (read < sizeof buffer) return;
    }
  }

  Win32CommApi api;
  HANDLE handle = INVALID_HANDLE_VALUE;
};

// Far end: silent; afterwards it checks that the line is at 9600 8N1.
TEST_F(Win32PortTest, OpensForReadingAndTakesTheWholeSetUp) {
  Open(GENERIC_READ);
  EXPECT_EQ(SetUp(kAtOnce), "");
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  ASSERT_TRUE(api.GetCommState(handle, &dcb));
  EXPECT_EQ(dcb.BaudRate, 9600u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
  EXPECT_TRUE(api.CloseHandle(handle));
  handle = INVALID_HANDLE_VALUE;
}

// Far end: collect, expecting the 256 byte values in order.
TEST_F(Win32PortTest, SendsEveryByteValueExactly) {
  Open(GENERIC_READ | GENERIC_WRITE);
  ASSERT_EQ(SetUp(kAtOnce), "");
  const std::string bytes = AllByteValues();
  DWORD written = 0;
  EXPECT_TRUE(api.WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  EXPECT_EQ(written, bytes.size());
}

// Far end: answer.
TEST_F(Win32PortTest, ReceivesEveryByteValueExactly) {
  Open(GENERIC_READ | GENERIC_WRITE);
  ASSERT_EQ(SetUp(kAtOnce), "");
  DWORD written = 0;
  ASSERT_TRUE(api.WriteFile(handle, &kEnquiry, 1, &written, nullptr));
  EXPECT_EQ(ReadFor(256, milliseconds(5000)), AllByteValues());
}

// Far end: silent. With "return at once" a read on an idle line comes back
// with nothing at once; with a total limit it waits that limit, which shows
// that the clock here can tell the two apart.
TEST_F(Win32PortTest, IdleReadReturnsAtOnceWithTheNewTimeouts) {
  struct Case {
    const char* what;
    COMMTIMEOUTS timeouts;
    milliseconds atLeast, below;
  };
  const Case cases[] = {
      {"at once", kAtOnce, milliseconds(0), milliseconds(100)},
      {"200 ms total", {0, 0, 200, 0, 1000}, milliseconds(180), milliseconds(2000)},
  };
  Open(GENERIC_READ);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(SetUp(c.timeouts), "");
    char buffer[256];
    DWORD read = 99;
    const auto start = Clock::now();
    EXPECT_TRUE(api.ReadFile(handle, buffer, sizeof buffer, &read, nullptr));
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    EXPECT_EQ(read, 0u);
    EXPECT_GE(took, c.atLeast);
    EXPECT_LT(took, c.below);
  }
}

// Far end: no port.
TEST_F(Win32PortTest, MissingPortFailsTheOpen) {
  for (DWORD access : {GENERIC_READ, GENERIC_WRITE}) {
    SCOPED_TRACE(access == GENERIC_READ ? "for reading" : "for writing");
    const HANDLE h = api.CreateFileA(kPort, access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) api.CloseHandle(h);
  }
}

// Far end: collect, expecting "a". A handle opened for writing only:
// Windows configures such a handle; Wine
// refuses SetupComm, GetCommState and SetCommState on it, so under Wine
// the set-up is reported as skipped, and only the write is checked.
TEST_F(Win32PortTest, WriteOnlyHandleTakesTheSetUpAndSends_SkippedUnderWine) {
  Open(GENERIC_WRITE);
  const std::string failure = SetUp(kAtOnce);
  const bool wineRefused =
      RunningUnderWine() && failure == "SetupComm failed, error " + std::to_string(kErrorAccessDenied);
  if (!wineRefused) {
    EXPECT_EQ(failure, "");
  }
  COMMTIMEOUTS timeouts = kAtOnce;
  ASSERT_TRUE(api.SetCommTimeouts(handle, &timeouts));
  DWORD written = 0;
  EXPECT_TRUE(api.WriteFile(handle, "a", 1, &written, nullptr));
  EXPECT_EQ(written, 1u);
  if (wineRefused) {
    GTEST_SKIP() << "Wine refuses to set up a write-only COM handle (" << failure
                 << "); the write itself went out. Windows sets such a handle up.";
  }
}

// Far end: hang up, once EOT (0x04) has come. A line that has hung up, as
// one whose USB adapter was pulled out, fails the read; it is never taken
// for a line with nothing to say.
TEST_F(Win32PortTest, AReadOnALineThatHungUpFails) {
  Open(GENERIC_READ | GENERIC_WRITE);
  ASSERT_EQ(SetUp(kAtOnce), "");
  DWORD written = 0;
  ASSERT_TRUE(api.WriteFile(handle, "\x04", 1, &written, nullptr));
  bool failed = false;
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (!failed && Clock::now() < end) {
    char buffer[256];
    DWORD read = 0;
    failed = !api.ReadFile(handle, buffer, sizeof buffer, &read, nullptr);
  }
  EXPECT_TRUE(failed) << "the hung-up line still read as a line with nothing to say";
}

// Far end: answer. With no timer at all, the bytes that arrive wake the
// window's thread through its message loop, and are read there.
TEST_F(Win32PortTest, WhatArrivesWakesTheWatchWithoutATimer) {
  Open(GENERIC_READ | GENERIC_WRITE);
  ASSERT_EQ(SetUp(kAtOnce), "");
  toolkit::TPortWatch watch(nullptr);
  std::string got;
  int wakes = 0;
  watch.OnData = [&](toolkit::TObject*) {
    ++wakes;
    ReadWaiting(got);
  };
  watch.Watch(api.WaitableOf(handle));
  ASSERT_TRUE(watch.Watching());
  RunMessagesUntil([] { return false; }, milliseconds(200));
  EXPECT_EQ(wakes, 0) << "woken with nothing arriving";
  DWORD written = 0;
  ASSERT_TRUE(api.WriteFile(handle, &kEnquiry, 1, &written, nullptr));
  RunMessagesUntil([&] { return got.size() >= 256; }, milliseconds(5000));
  EXPECT_EQ(got, AllByteValues());
  EXPECT_GE(wakes, 1);
  watch.Stop();
  EXPECT_FALSE(watch.Watching());
}

// Far end: answer with the burst, then collect. Woken by
// its own data, every byte is read in order, and the keys written between
// wake-ups reach the far end.
TEST_F(Win32PortTest, ABurstWokenByItsDataArrivesWholeWithKeysWrittenDuringIt) {
  Open(GENERIC_READ | GENERIC_WRITE);
  ASSERT_EQ(SetUp(kAtOnce), "");
  const std::string burst = Burst();
  const std::string keys = "abcdefghijklmnopqrst";
  std::size_t typed = 0;
  auto type = [&] {
    DWORD written = 0;
    EXPECT_TRUE(api.WriteFile(handle, &keys[typed], 1, &written, nullptr));
    ++typed;
  };
  toolkit::TPortWatch watch(nullptr);
  std::string got;
  watch.OnData = [&](toolkit::TObject*) {
    ReadWaiting(got);
    if (typed < keys.size()) type();
  };
  watch.Watch(api.WaitableOf(handle));
  DWORD written = 0;
  ASSERT_TRUE(api.WriteFile(handle, &kEnquiry, 1, &written, nullptr));
  RunMessagesUntil([&] { return got.size() >= burst.size(); }, milliseconds(30000));
  EXPECT_EQ(got.size(), burst.size());
  EXPECT_TRUE(got == burst) << "the burst came out of order or changed";
  EXPECT_GE(typed, 5u) << "too few wake-ups to type during the burst";
  while (typed < keys.size()) type();
}

}  // namespace
