// The main window on a real serial layer, with a pseudo-terminal as the
// port and the test at its far end as the device.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

#include "Inspector.h"
#include "ShownText.h"
#include "MessageBoxes.h"
#include "serial/posix/PosixCommApi.h"
#include "support/Pty.h"
#include "toolkit/qt/ControlImpl.h"

namespace {

using namespace std::chrono_literals;

const std::string kCreateFailed =
    "Could not open port during form create... This can arise if another app is using the port.";

// Holds the port as another program would: an open descriptor with the
// exclusive lock taken.
class HeldElsewhere {
 public:
  explicit HeldElsewhere(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) throw std::runtime_error("cannot hold " + path);
  }
  ~HeldElsewhere() { ::close(fd_); }

 private:
  int fd_;
};

class PtyWindowTest : public ::testing::Test {
 protected:
  void Create() {
    form = toolkit::CreateForm<TKV36f1>(comm);
    form->Timer1->SetEnabled(false);
    inspect = std::make_unique<TKV36f1Inspector>(*form);
  }
  void ShowForTyping() {
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Impl().window));
    edit = static_cast<QPlainTextEdit*>(form->meSend->Impl().widget.data());
    edit->clear();
  }

  kv36::test::Pty pty;
  serial::PosixCommApi comm;
  MessageBoxes boxes;
  std::unique_ptr<TKV36f1> form;
  std::unique_ptr<TKV36f1Inspector> inspect;
  QPlainTextEdit* edit = nullptr;
};

TEST_F(PtyWindowTest, StartUpOpensThePortRaw9600EightNoneOne) {
  Create();
  EXPECT_TRUE(boxes.Texts().empty());
  ASSERT_EQ(inspect->PortState(), PortOpenBothWays);
  termios line = pty.slaveSettings();
  EXPECT_EQ(cfgetispeed(&line), B9600);
  EXPECT_EQ(cfgetospeed(&line), B9600);
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS | HUPCL), 0u);
  EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(line.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(line.c_oflag & OPOST, 0u);
}

TEST_F(PtyWindowTest, APortThatCannotBeHadShowsOneBoxAndTheWindowCarriesOn) {
  struct Case {
    const char* what;
    bool hold;
    bool missing;
  };
  for (const Case& c : {Case{"held by another program", true, false}, Case{"no such device", false, true}}) {
    SCOPED_TRACE(c.what);
    std::optional<HeldElsewhere> holder;
    if (c.hold) holder.emplace(pty.slavePath());
    if (c.missing) setenv("KV36_COM1", "/nonexistent/kv36-port", 1);
    boxes.Clear();
    Create();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kCreateFailed});
    EXPECT_EQ(inspect->PortState(), PortClosed);
    form.reset();
    setenv("KV36_COM1", pty.slavePath().c_str(), 1);
  }
}

// A port that cannot be had is told once on standard error, at the open
// that failed, and once in the start-up's box; the polls that then open it
// again and again, quietly, add neither.
TEST(PortFailureReport, AMissingPortPolledForSecondsIsToldOnceOnly) {
  setenv("KV36_COM1", "/nonexistent/kv36-port", 1);
  std::vector<std::string> lines;
  serial::PosixCommApi comm(serial::posix::PortLookup::system(),
                            [&lines](const std::string& line) { lines.push_back(line); });
  MessageBoxes boxes;
  std::unique_ptr<TKV36f1> form = toolkit::CreateForm<TKV36f1>(comm);
  const std::vector<std::string> opened = {
      "kv36: cannot open COM1 (/nonexistent/kv36-port): no such device"};
  EXPECT_EQ(lines, opened);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{
                              "Could not open port during form create... This can arise if another app is using the port."});
  RunEventsFor(2000ms);
  EXPECT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(lines, opened);
  form.reset();
}

TEST_F(PtyWindowTest, WhatTheDeviceSendsShowsAtTheNextPoll) {
  Create();
  pty.writeMaster(std::string("hi\r\n\0!", 6));
  inspect->CheckForData();
  EXPECT_EQ(inspect->PendingLine(), std::string("  hi\r\n\0!", 8));
  EXPECT_EQ(form->meRecd->Lines()[1], inspect->PendingLine());
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(PtyWindowTest, AKeyGoesOutAsItsOneByteOnTheHandleHeldOpen) {
  Create();
  ShowForTyping();
  const serial::HANDLE held = inspect->PortHandle();
  for (auto [key, byte] : {std::pair{Qt::Key_A, std::string("a")}, std::pair{Qt::Key_Return, std::string("\r")}}) {
    QTest::keyClick(edit, key);
    EXPECT_EQ(pty.readMaster(2, 300ms), byte) << "exactly one byte";
    EXPECT_EQ(inspect->PortState(), PortOpenBothWays);
    EXPECT_EQ(inspect->PortHandle(), held);
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(PtyWindowTest, AQuickRunOfKeysArrivesWholeAndInOrder) {
  Create();
  ShowForTyping();
  const std::string text = "The quick brown fox jumps over the lazy dog 0123456789";
  QTest::keyClicks(edit, QString::fromStdString(text));
  EXPECT_EQ(pty.readMaster(text.size(), 3s), text);
  EXPECT_EQ(edit->toPlainText().toStdString(), text);
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(PtyWindowTest, BytesReceivedJustBeforeAKeystrokeAreNotLost) {
  Create();
  ShowForTyping();
  std::string received;
  for (char key : std::string("abcdefgh")) {
    std::string echo = std::string("echo ") + key + ";";
    pty.writeMaster(echo);
    received += echo;
    QTest::keyClick(edit, key);  // no poll in between
    ASSERT_EQ(pty.readMaster(1, 300ms), std::string(1, key));
  }
  inspect->CheckForData();
  EXPECT_EQ(ShownSinceBanner(*form), received);
}

TEST_F(PtyWindowTest, AKeyWhileThePortIsAwayIsReportedAndTheNextKeystrokeRecovers) {
  // The adapter is not plugged in: the key's open fails.
  setenv("KV36_COM1", "/nonexistent/kv36-port", 1);
  Create();
  ShowForTyping();
  boxes.Clear();
  QTest::keyClick(edit, Qt::Key_A);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Unable to open for write COM1",
                                                     "Could not open port during attempt to write"}));
  EXPECT_EQ(inspect->PortState(), PortClosed);
  // Plugged in again: the next keystroke goes through.
  setenv("KV36_COM1", pty.slavePath().c_str(), 1);
  boxes.Clear();
  QTest::keyClick(edit, Qt::Key_B);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(pty.readMaster(2, 300ms), "b");
  EXPECT_EQ(inspect->PortState(), PortOpenBothWays);
}

TEST_F(PtyWindowTest, ADeviceThatHangsUpFailsThePollAndThePortIsLetGo) {
  Create();
  const std::string caption = form->Caption();
  pty.closeMaster();
  inspect->CheckForData();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Problem with ReadFile call"});
  EXPECT_EQ(form->meRecd->Lines().Count(), 2);
  EXPECT_EQ(inspect->PortState(), PortClosed);
  EXPECT_EQ(inspect->PortHandle(), serial::INVALID_HANDLE_VALUE) << "the dead port is released at once";
  EXPECT_EQ(form->Caption(), caption + " (COM1 not connected)");
  boxes.Clear();
  // The kernel hands a freed pseudo-terminal number to the next one made, so
  // a test running beside this one may already own the old node: the device
  // stays gone only under a name nobody can take.
  setenv("KV36_COM1", "/nonexistent/kv36-port", 1);
  char key = 'x';
  form->meSendKeyPress(nullptr, key);
  EXPECT_FALSE(boxes.Texts().empty()) << "a send to a vanished device is reported";
  EXPECT_EQ(inspect->PortState(), PortClosed);
}

// The port wakes the window: with no tick at all, what the device sends
// shows as it arrives.
TEST_F(PtyWindowTest, WhatArrivesShowsWithoutATick) {
  Create();  // the fixture stops the poll's timer
  ASSERT_EQ(inspect->PortState(), PortOpenBothWays);
  for (const std::string& piece : {std::string("one;"), std::string("two;"), std::string(3000, 'x')}) {
    const std::string before = ShownSinceBanner(*form);
    pty.writeMaster(piece);
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (ShownSinceBanner(*form) != before + piece && std::chrono::steady_clock::now() < end) RunEventsFor(1ms);
    EXPECT_EQ(ShownSinceBanner(*form), before + piece);
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

// A poll that stops at its bounds with bytes still waiting is followed by
// the next at once, also while the port wakes the window: a port's wake-up
// may come only for bytes that arrive after it is asked for.
TEST_F(PtyWindowTest, APollThatLeavesBytesWaitingIsFollowedAtOnce) {
  Create();
  ASSERT_EQ(inspect->PortState(), PortOpenBothWays);
  const std::string sent(9000, 'w');  // within what the pty holds unread
  pty.writeMaster(sent);
  const auto end = std::chrono::steady_clock::now() + 2s;
  std::size_t shown = ShownSinceBanner(*form).size();
  while (shown < 4096 && std::chrono::steady_clock::now() < end) {
    inspect->CheckForData();
    shown = ShownSinceBanner(*form).size();
  }
  ASSERT_LT(shown, sent.size()) << "one poll took the whole burst";
  EXPECT_EQ(form->Timer1->Interval(), 1);
  while (ShownSinceBanner(*form).size() < sent.size() && std::chrono::steady_clock::now() < end) RunEventsFor(1ms);
  EXPECT_EQ(ShownSinceBanner(*form).size(), sent.size());
}

// The first bytes after a quiet line wake the window at once; a device
// that keeps sending a little at a time is read at a slowing pace, each
// rest twice the last up to a little more than a tick; a quiet spell, or a
// wake-up that takes a whole buffer, brings back the wake-up at once.
TEST_F(PtyWindowTest, ASteadyTrickleIsReadAtASlowingPaceAndAQuietLineAtOnce) {
  struct Step {
    std::chrono::milliseconds later;  // since the previous wake-up
    std::size_t bytes;
    int rest;  // ms, chosen by the wake-up
  };
  const Step steps[] = {
      {1000ms, 1, 0},  {5ms, 8, 4},     {10ms, 8, 8},     {20ms, 8, 16},  {30ms, 8, 32},  {40ms, 8, 64},
      {70ms, 8, 128},  {130ms, 8, 256}, {260ms, 8, 320},  {330ms, 8, 320}, {700ms, 1, 0}, {5ms, 8, 4},
      {5ms, 300, 0},   {5ms, 8, 4},
  };
  Create();
  ASSERT_EQ(inspect->PortState(), PortOpenBothWays);
  auto now = std::chrono::steady_clock::now();
  inspect->SetClock([&now] { return now; });
  std::string sent;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    now += steps[i].later;
    const std::string piece(steps[i].bytes, static_cast<char>('a' + i));
    sent += piece;
    pty.writeMaster(piece);
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (ShownSinceBanner(*form) != sent && std::chrono::steady_clock::now() < end) RunEventsFor(1ms);
    ASSERT_EQ(ShownSinceBanner(*form), sent);
    EXPECT_EQ(inspect->WakeRest(), steps[i].rest);
  }
}

// A burst woken by its own data, with no tick: every byte in order, and the
// keys typed meanwhile reach the device.
TEST_F(PtyWindowTest, ABurstWokenByItsDataArrivesWholeWithKeysTypedDuringIt) {
  Create();
  ASSERT_EQ(inspect->PortState(), PortOpenBothWays);
  std::string burst;
  for (int i = 0; i < 300'000; ++i) burst += static_cast<char>('A' + i % 26);
  std::atomic<bool> sent{false};
  std::thread device([&] {
    for (std::size_t at = 0; at < burst.size(); at += 4096) pty.writeMaster(std::string_view(burst).substr(at, 4096));
    sent = true;
  });
  std::string keys;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while ((!sent || ShownSinceBanner(*form).size() < burst.size()) && std::chrono::steady_clock::now() < end) {
    if (keys.size() < 20) {
      char key = static_cast<char>('a' + keys.size());
      form->meSendKeyPress(nullptr, key);
      keys += key;
    }
    RunEventsFor(2ms);
  }
  device.join();
  EXPECT_EQ(ShownSinceBanner(*form), burst);
  EXPECT_EQ(pty.readMaster(keys.size(), 2s), keys);
  EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
