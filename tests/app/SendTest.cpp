// Sending: the switch from reading to writing and back, every way it can
// fail, and what was received just before a keystroke. Real key presses:
// SendTypingQtTest.cpp.
#include "WindowFixture.h"

namespace {

const std::string kNoWrite = "Could not open port during attempt to write";
const std::string kNoReopen = "Was not able to re-open for read after a write";

const std::vector<std::string> kSetUpSteps = {"SetupComm", "GetCommState", "BuildCommDCBA", "SetCommState",
                                              "SetCommTimeouts"};

std::string SetUpFailed(int code) { return "Failed to setup serial port, error:" + std::to_string(code); }

struct SendCase {
  std::string what;
  std::function<void(ScriptedComm&)> script;
  std::vector<std::string> boxes;
  std::uint8_t stateAfter;
  bool reopenTried;
  std::string written;
};

std::vector<SendCase> SendCases() {
  std::vector<SendCase> cases = {
      {"all goes well", [](ScriptedComm&) {}, {}, PortOpenForRead, true, "a"},
      {"port cannot be opened for writing",
       [](ScriptedComm& c) { c.Fail("CreateFileA(write)"); },
       {"Unable to open for write COM1", kNoWrite},
       PortClosed,
       false,
       ""},
      {"write fails", [](ScriptedComm& c) { c.Fail("WriteFile"); }, {"Unable to send"}, PortOpenForRead, true, ""},
      {"write gets nothing out in time", [](ScriptedComm& c) { c.writeLimit = 0; }, {"Unable to send"},
       PortOpenForRead, true, ""},
      {"port cannot be opened for reading again",
       [](ScriptedComm& c) { c.Fail("CreateFileA(read)"); },
       {kNoReopen},
       PortClosed,
       true,
       "a"},
  };
  for (size_t i = 0; i < kSetUpSteps.size(); ++i) {
    const std::string step = kSetUpSteps[i];
    const int code = static_cast<int>(i) + 1;
    cases.push_back({"writing port's " + step + " fails", [=](ScriptedComm& c) { c.Fail(step, 1); },
                     {SetUpFailed(code), kNoWrite}, PortClosed, false, ""});
    cases.push_back({"reopened port's " + step + " fails", [=](ScriptedComm& c) { c.Fail(step, 2); },
                     {SetUpFailed(code), kNoReopen}, PortClosed, true, "a"});
  }
  return cases;
}

TEST_F(WindowTest, EachFailureOfASendIsShownInOrderAndLeavesAKnownState) {
  for (const SendCase& c : SendCases()) {
    SCOPED_TRACE(c.what);
    comm = ScriptedComm();
    Create();
    ASSERT_EQ(inspect->PortState(), PortOpenForRead);
    serial::HANDLE before = inspect->PortHandle();
    boxes.Clear();
    comm.ClearCalls();
    c.script(comm);

    inspect->SendString("a");

    EXPECT_EQ(boxes.Texts(), c.boxes);
    EXPECT_EQ(inspect->PortState(), c.stateAfter);
    EXPECT_EQ(comm.Written(), c.written);
    EXPECT_EQ(comm.CountOf("CreateFileA(read)"), c.reopenTried ? 1 : 0);
    if (c.stateAfter == PortOpenForRead) {
      EXPECT_EQ(comm.OpenHandles(), std::set<serial::HANDLE>{inspect->PortHandle()});
      EXPECT_NE(inspect->PortHandle(), before);
      const serial::COMMTIMEOUTS t = comm.TimeoutsOf(inspect->PortHandle());
      EXPECT_EQ(t.ReadIntervalTimeout, serial::MAXDWORD);
      EXPECT_EQ(t.ReadTotalTimeoutConstant, 0u);
    } else {
      EXPECT_TRUE(comm.OpenHandles().empty()) << "a failed send must leave the port free";
    }
    form.reset();
  }
}

TEST_F(WindowTest, TheNextKeystrokeAfterAFailedSendTriesItAllAgain) {
  Create();
  comm.Fail("CreateFileA(write)");
  inspect->SendString("a");
  ASSERT_EQ(inspect->PortState(), PortClosed);
  boxes.Clear();
  comm.ClearCalls();

  inspect->SendString("b");

  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(comm.Written(), "b");
  EXPECT_EQ(inspect->PortState(), PortOpenForRead);
  // Nothing left open from the failed attempt.
  EXPECT_EQ(comm.OpenHandles().size(), 1u);
  EXPECT_EQ(comm.Calls().front(), "CreateFileA(write)");
}

TEST_F(WindowTest, WhatArrivedBeforeAKeystrokeIsShownNotLost) {
  // The port discards unread input when it closes, as a real driver does.
  for (size_t size : {size_t{5}, size_t{256}, size_t{600}}) {
    SCOPED_TRACE(size);
    comm = ScriptedComm();
    Create();
    std::string echo(size, 'e');
    comm.Arrive(echo);
    comm.ClearCalls();

    inspect->SendString("x");

    EXPECT_EQ(comm.Written(), "x");
    std::string shown;
    std::vector<std::string> lines = ViewLines();
    for (size_t i = 1; i < lines.size(); ++i) shown += lines[i].substr(2);
    EXPECT_EQ(shown, echo);
    EXPECT_EQ(inspect->LineCount(), lines.size());
    // The port's reads never wait, so the send takes in what is there
    // with reads alone, before it lets go of the reading port.
    ASSERT_GE(comm.Calls().size(), 2u);
    EXPECT_EQ(comm.Calls()[0], "ReadFile");
    EXPECT_EQ(comm.CountOf("SetCommTimeouts"), 2) << "one for each open's set-up";
    EXPECT_TRUE(boxes.Texts().empty());
    form.reset();
  }
}

// A key typed while the device sends without pause goes out at once: the
// send takes in only a little of what is waiting, bounded in bytes and in
// time, before it lets go of the reading port.
TEST_F(WindowTest, AKeyTypedDuringABurstGoesOutAtOnce) {
  struct Case {
    const char* what;
    bool clockMoves;  // each look at the clock costs 1 ms
    int mostReads;
  };
  for (const Case& c : {Case{"quick reads", false, 16}, Case{"slow reads", true, 3}}) {
    SCOPED_TRACE(c.what);
    comm = ScriptedComm();
    Create();
    auto now = std::chrono::steady_clock::now();
    if (c.clockMoves) {
      inspect->SetClock([&now] { return now += std::chrono::milliseconds(1); });
    } else {
      inspect->StopClock();
    }
    std::string burst;
    for (int i = 0; i < 1 << 20; ++i) burst += static_cast<char>('A' + i % 26);
    comm.Arrive(burst);
    int readsBeforeWrite = -1;
    comm.onWrite = [&] { readsBeforeWrite = comm.CountOf("ReadFile"); };
    comm.ClearCalls();

    inspect->SendString("k");

    EXPECT_EQ(comm.Written(), "k");
    EXPECT_GE(readsBeforeWrite, 1);
    EXPECT_LE(readsBeforeWrite, c.mostReads);
    const std::string shown = ShownSinceBanner();
    EXPECT_EQ(shown, burst.substr(0, shown.size())) << "what was taken in shows in order";
    EXPECT_EQ(inspect->PortState(), PortOpenForRead);
    EXPECT_TRUE(boxes.Texts().empty());
    form.reset();
  }
}

TEST_F(WindowTest, HelloGoesOutAsFiveBytesInOneWrite) {
  Create();
  comm.ClearCalls();
  form->buSendHelloClick(nullptr);
  EXPECT_EQ(comm.Written(), "Hello");
  EXPECT_EQ(comm.CountOf("WriteFile"), 1);
}

}  // namespace
