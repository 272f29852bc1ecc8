// Nothing the device sends is lost at a keystroke, on a pseudo-terminal made
// to discard unread input at close as a real port's driver does (the
// DiscardAtClose shim, loaded with LD_PRELOAD): at the line's rate with
// frequent keys, and with keys in the middle of a burst.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "Inspector.h"
#include "ShownText.h"
#include "MessageBoxes.h"
#include "serial/posix/PosixCommApi.h"
#include "support/Pty.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The device: writes `data` to the master from a thread of its own, `piece`
// bytes at a time with `pause` between, and takes in what the program sends.
class Device {
 public:
  Device(kv36::test::Pty& pty, std::string data, std::size_t piece, std::chrono::microseconds pause)
      : pty_(pty), data_(std::move(data)), thread_([this, piece, pause] { Run(piece, pause); }) {}
  ~Device() { Stop(); }
  bool Done() const { return done_; }
  // Ends the device; what the program sent is then in Received().
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  const std::string& Received() const { return received_; }

 private:
  void Run(std::size_t piece, std::chrono::microseconds pause) {
    std::size_t at = 0;
    auto next = Clock::now();
    while (!stop_ && at < data_.size()) {
      TakeIn();
      pollfd out{pty_.master(), POLLOUT, 0};
      if (::poll(&out, 1, 10) <= 0) continue;
      const ssize_t wrote = ::write(pty_.master(), data_.data() + at, std::min(piece, data_.size() - at));
      if (wrote > 0) at += static_cast<std::size_t>(wrote);
      next += pause;
      std::this_thread::sleep_until(next);
    }
    done_ = true;
    while (!stop_) {
      TakeIn();
      std::this_thread::sleep_for(5ms);
    }
    TakeIn();
  }
  void TakeIn() {
    char buffer[256];
    ssize_t got;
    while ((got = ::read(pty_.master(), buffer, sizeof buffer)) > 0) received_.append(buffer, got);
  }

  kv36::test::Pty& pty_;
  std::string data_;
  std::string received_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class KeystrokeLossTest : public ::testing::Test {
 protected:
  void Create() {
    form = toolkit::CreateForm<TKV36f1>(comm);
    inspect = std::make_unique<TKV36f1Inspector>(*form);
  }
  std::string Shown() const {
    return ShownSinceBanner(*form);
  }
  // Runs the window, a key every `every` while `keys` last, then until the
  // device is done and `expected` bytes have been shown, or 5 s more.
  std::string RunTyping(const Device& device, std::size_t expected, std::chrono::milliseconds every, int keys) {
    for (int i = 0; i < keys; ++i) {
      RunEventsFor(every);
      char key = static_cast<char>('a' + i % 26);
      form->meSendKeyPress(nullptr, key);
      typed += key;
    }
    while (!device.Done()) RunEventsFor(20ms);
    const auto end = Clock::now() + 5s;
    while (Shown().size() < expected && Clock::now() < end) RunEventsFor(20ms);
    RunEventsFor(300ms);  // anything beyond what was sent would show by now
    return Shown();
  }

  kv36::test::Pty pty;
  serial::PosixCommApi comm;
  MessageBoxes boxes;
  std::unique_ptr<TKV36f1> form;
  std::unique_ptr<TKV36f1Inspector> inspect;
  std::string typed;
};

std::string Text(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}

// Without this the tests below could not fail: the pty must throw away
// what a closed slave had not handed on.
TEST_F(KeystrokeLossTest, ThePseudoTerminalDiscardsUnreadInputAtClose) {
  const int held = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(held, 0);
  pty.writeMaster("lost\n");  // a whole line, readable in the line's first mode
  std::this_thread::sleep_for(50ms);
  ASSERT_EQ(::close(held), 0);
  const int again = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(again, 0);
  char buffer[16];
  EXPECT_LE(::read(again, buffer, sizeof buffer), 0) << "the shim is not loaded";
  ::close(again);
}

TEST_F(KeystrokeLossTest, NothingIsLostAtKeysTypedWhileTheDeviceTalks) {
  struct Case {
    const char* what;
    std::size_t size;
    std::size_t piece;
    std::chrono::microseconds pause;
    std::chrono::milliseconds keyEvery;
    int keys;
  };
  const Case cases[] = {
      // 960 bytes a second, one at a time, and a key every 50 ms.
      {"at the line's rate", 2880, 1, 1042us, 50ms, 50},
      // As fast as the pty takes it, with the first key 5 ms in.
      {"in a burst", 200'000, 4096, 0us, 5ms, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Create();
    typed.clear();
    const std::string data = Text(c.size);
    Device device(pty, data, c.piece, c.pause);
    const std::string shown = RunTyping(device, data.size(), c.keyEvery, c.keys);
    device.Stop();
    form.reset();
    EXPECT_EQ(shown.size(), data.size()) << "bytes lost: " << static_cast<long>(data.size() - shown.size());
    EXPECT_TRUE(shown == data) << "the shown bytes differ from those sent";
    EXPECT_EQ(device.Received(), typed) << "every key reached the device, in order";
    EXPECT_TRUE(boxes.Texts().empty());
  }
}

}  // namespace
