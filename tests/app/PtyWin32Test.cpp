// The main window on the Win32 serial layer, its COM1 a pseudo-terminal
// whose other side window_on_pty.py holds and plays the device on. Each
// case runs on its own, with the far end window_on_pty.py gives it by name
// (see its FAR_ENDS); the program sends ENQ (0x05) to ask for what the far
// end answers with. The poll's timer is stopped, so that only the port's
// wake-up brings what arrives into the view.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "Inspector.h"
#include "KV36u1.h"
#include "MessageBoxes.h"
#include "ShownText.h"
#include "serial/win32/Win32CommApi.h"
// Last: its macros would stand for names in the serial layer's headers.
#include <windows.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kEnquiry = 0x05;

// What the far end answers the ENQs with, one piece each, in the first case.
const std::string kPieces[] = {"one;", "two;", std::string(3000, 'x')};

// What it answers the ENQ with in the burst's case.
std::string LettersBurst() {
  std::string burst;
  for (int i = 0; i < 300'000; ++i) burst += static_cast<char>('A' + i % 26);
  return burst;
}

// Dispatches the next message of this thread, waiting a little for one.
void DispatchOneMessage() {
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

// Compares a long text with what it should be, telling where they part.
void ExpectSame(const std::string& shown, const std::string& sent) {
  if (shown == sent) return;
  std::size_t at = 0;
  while (at < shown.size() && at < sent.size() && shown[at] == sent[at]) ++at;
  ADD_FAILURE() << "the view shows " << shown.size() << " bytes of the " << sent.size()
                << " sent, the first " << at << " as sent; from there it shows \""
                << shown.substr(at, 40) << "\" where \"" << sent.substr(at, 40) << "\" was sent";
}

class PtyWin32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = toolkit::CreateForm<TKV36f1>(comm);
    form->Timer1->SetEnabled(false);
    inspect = std::make_unique<TKV36f1Inspector>(*form);
    ASSERT_EQ(inspect->PortState(), PortOpenBothWays) << "COM1 did not open";
  }

  void Type(char key) { form->meSendKeyPress(nullptr, key); }

  // The bytes the view shows after its banner, counted from the window's
  // own tally of its lines, without reading them back.
  std::size_t ShownCount() const {
    return (inspect->LineCount() - 2u) * 32u + inspect->PendingLine().size() - 2u;
  }

  serial::Win32CommApi comm;
  MessageBoxes boxes;
  std::unique_ptr<TKV36f1> form;
  std::unique_ptr<TKV36f1Inspector> inspect;
};

// Far end: answers each ENQ with the next of kPieces. With no tick at all,
// what the device sends shows as it arrives.
TEST_F(PtyWin32WindowTest, WhatArrivesShowsWithoutATick) {
  for (const std::string& piece : kPieces) {
    SCOPED_TRACE(piece.substr(0, 8));
    const std::string before = ShownSinceBanner(*form);
    Type(kEnquiry);
    const auto end = Clock::now() + 10s;
    while (ShownCount() < before.size() + piece.size() && Clock::now() < end) RunEventsFor(1ms);
    ExpectSame(ShownSinceBanner(*form), before + piece);
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

// Far end: answers the ENQ with LettersBurst(), and expects the keys after
// it. A burst woken by its own data, with no tick: every byte in order, and
// the keys typed while it comes in reach the device. The test is the
// message loop here, one message a turn as the program's own loop
// (TApplication::Run) is, and types a key at each turn between the burst's
// first wake-up and its last; one check takes in at most 4 KiB, so
// 300 000 bytes take dozens of wake-ups.
TEST_F(PtyWin32WindowTest, ABurstWokenByItsDataArrivesWholeWithKeysTypedDuringIt) {
  const std::string burst = LettersBurst();
  const std::string keys = "abcdefghijklmnopqrst";
  std::size_t typed = 0;
  Type(kEnquiry);
  // Until it is all in, or nothing more has come for a long while.
  std::size_t shown = 0;
  auto lastNew = Clock::now();
  while (shown < burst.size() && Clock::now() - lastNew < 10s) {
    if (shown > 0 && typed < keys.size()) Type(keys[typed++]);
    DispatchOneMessage();
    if (ShownCount() != shown) {
      shown = ShownCount();
      lastNew = Clock::now();
    }
  }
  const std::size_t typedDuring = typed;
  while (typed < keys.size()) Type(keys[typed++]);
  RunEventsFor(10ms);
  ExpectSame(ShownSinceBanner(*form), burst);
  EXPECT_GE(typedDuring, 4u) << "too few turns of the message loop during the burst";
  EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
