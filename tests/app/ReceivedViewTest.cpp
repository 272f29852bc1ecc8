// The poll: how received bytes are laid out in the view, the clear when the
// view is full, the failures, and that boxes never pile up.
#include <random>

#include "WindowFixture.h"
#include "WindowProbe.h"
#include "toolkit/Dialogs.h"

namespace {

using namespace std::chrono_literals;

const std::string kBanner = "https://kv36.example/";
const std::string kMargin = "  ";

std::string Columns(char first, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(first + i % 26);
  return s;
}

struct LayoutCase {
  const char* what;
  std::vector<std::string> polls;       // what arrives before each poll
  std::vector<std::string> viewAfter;   // the view's lines after the banner
  std::string pending;
};

const std::string k32 = Columns('a', 32);
const std::string k100 = Columns('A', 100);

const LayoutCase kLayouts[] = {
    {"first poll, nothing received", {""}, {kMargin}, kMargin},
    {"a line of exactly 34 stays pending", {k32}, {kMargin + k32}, kMargin + k32},
    {"the 35th character completes it", {k32, "z"}, {kMargin + k32, kMargin + "z"}, kMargin + "z"},
    {"100 characters in one poll",
     {k100},
     {kMargin + k100.substr(0, 32), kMargin + k100.substr(32, 32), kMargin + k100.substr(64, 32),
      kMargin + k100.substr(96)},
     kMargin + k100.substr(96)},
    {"a poll of nothing leaves the last line as it was", {"abc", "", ""}, {kMargin + "abc"}, kMargin + "abc"},
    {"line breaks and zero bytes are columns like any other",
     {std::string("a\r\nb\0c", 6)},
     {kMargin + std::string("a\r\nb\0c", 6)},
     kMargin + std::string("a\r\nb\0c", 6)},
};

TEST_F(WindowTest, ReceivedBytesAreLaidOutInLinesOf32UnderTheMargin) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.what);
    comm = ScriptedComm();
    Create();
    for (const std::string& chunk : c.polls) {
      comm.Arrive(chunk);
      inspect->CheckForData();
    }
    std::vector<std::string> expected = {kBanner};
    expected.insert(expected.end(), c.viewAfter.begin(), c.viewAfter.end());
    EXPECT_EQ(ViewLines(), expected);
    EXPECT_EQ(inspect->PendingLine(), c.pending);
    EXPECT_EQ(inspect->LineCount(), expected.size());
    EXPECT_TRUE(boxes.Texts().empty());
    form.reset();
  }
}

TEST_F(WindowTest, EveryByteReceivedIsInTheViewInOrder) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    comm = ScriptedComm();
    Create();
    std::mt19937 random(seed);
    std::string sent;
    for (int poll = 0; poll < 200; ++poll) {
      std::string chunk(std::uniform_int_distribution<size_t>(0, 300)(random), '\0');
      for (char& ch : chunk) ch = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
      sent += chunk;
      comm.Arrive(chunk);
      inspect->CheckForData();
    }
    // Whatever one poll leaves waits for the next.
    while (!comm.Unread().empty()) inspect->CheckForData();

    std::vector<std::string> lines = ViewLines();
    ASSERT_EQ(lines.size(), inspect->LineCount());
    ASSERT_EQ(lines.front(), kBanner);
    std::string shown;
    for (size_t i = 1; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i].substr(0, 2), kMargin);
      ASSERT_LE(lines[i].size(), 34u);
      if (i + 1 < lines.size()) {
        ASSERT_EQ(lines[i].size(), 34u) << "line " << i;
      }
      shown += lines[i].substr(2);
    }
    EXPECT_EQ(shown, sent);
    EXPECT_EQ(lines.back(), inspect->PendingLine());
    form.reset();
  }
}

// A poll takes in everything that is waiting, up to 4 KiB: a 9600 baud
// line brings up to 288 bytes in a poll's 300 ms, and a device on a USB
// port far more. A poll that found a whole buffer waiting is followed by the
// next at once, so that a burst is taken in as fast as it comes.
TEST_F(WindowTest, APollTakesInWhatIsWaitingUpTo4KiB) {
  struct Case {
    size_t waiting;
    size_t taken;
    int nextInterval;
  };
  const Case cases[] = {
      {0, 0, 300},       {255, 255, 300},   {256, 256, 1},          {288, 288, 1},
      {600, 600, 1},     {4095, 4095, 1},   {4096, 4096, 1},        {4096 + 1000, 4096, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waiting);
    comm = ScriptedComm();
    Create();
    inspect->StopClock();
    std::string sent;
    for (size_t i = 0; i < c.waiting; ++i) sent += static_cast<char>('a' + i % 23);
    comm.Arrive(sent);
    inspect->CheckForData();
    EXPECT_EQ(ShownSinceBanner().size(), c.taken);
    EXPECT_TRUE(ShownSinceBanner() + comm.Unread() == sent) << "every byte in order, the rest left waiting";
    EXPECT_EQ(ViewLines().size(), inspect->LineCount());
    EXPECT_EQ(form->Timer1->Interval(), c.nextInterval);
    form.reset();
  }
}

// Within a burst the port's driver hands bytes on in pieces, and a look
// between two of them finds nothing: a poll that has taken a whole buffer
// looks again, and takes the next piece too if it comes within a moment
// (0.1 ms). A look that finds a few bytes ends the poll, and so does one
// after a short first look: a line at its own rate.
TEST_F(WindowTest, WithinABurstAPollLooksAgainForTheDriversNextPiece) {
  struct Case {
    const char* what;
    size_t waiting;
    int pieceAtLook;  // the look at which the next piece arrives, if it comes
    size_t piece;
    size_t then;  // bytes arriving at the look after that
    std::chrono::microseconds perLook;
    size_t taken;
  };
  const Case cases[] = {
      {"the next piece within a moment", 600, 3, 600, 0, 10us, 1200},
      {"pieces on several looks", 1000, 2, 1000, 1000, 10us, 3000},
      {"the next piece too late", 600, 4, 600, 0, 60us, 600},
      {"a few bytes end it", 600, 2, 10, 600, 10us, 610},
      {"a short first look ends it", 100, 2, 600, 0, 10us, 100},
      {"no piece, with no time passing", 600, 0, 0, 0, 0us, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    comm = ScriptedComm();
    Create();
    auto now = std::chrono::steady_clock::now();
    inspect->SetClock([&now, &c] { return now += c.perLook; });
    std::string arrived(c.waiting, 'w');
    comm.Arrive(arrived);
    int looks = 0;
    comm.onRead = [&] {
      ++looks;
      const std::string bytes = looks == c.pieceAtLook ? std::string(c.piece, 'p')
                                : looks == c.pieceAtLook + 1 ? std::string(c.then, 't')
                                                             : std::string();
      arrived += bytes;
      comm.Arrive(bytes);
    };
    inspect->CheckForData();
    EXPECT_EQ(ShownSinceBanner().size(), c.taken);
    EXPECT_TRUE(ShownSinceBanner() + comm.Unread() == arrived) << "every byte in order, the rest left waiting";
    form.reset();
  }
}

// However fast the bytes come, a poll stops after a quarter of a
// millisecond of work, so that the window answers its user; the rest waits
// for the next poll, which comes at once.
TEST_F(WindowTest, APollStopsAfterItsTimeAndTheNextTakesTheRest) {
  Create();
  auto now = std::chrono::steady_clock::now();
  inspect->SetClock([&now] { return now += 100us; });  // each look costs 0.1 ms
  // The device keeps the driver handing on pieces of 300 bytes.
  std::string sent;
  comm.onRead = [&] {
    if (sent.size() >= 30000) return;
    std::string piece;
    for (int i = 0; i < 300; ++i) piece += static_cast<char>((sent.size() + piece.size()) % 251);
    sent += piece;
    comm.Arrive(piece);
  };
  comm.ClearCalls();
  inspect->CheckForData();
  const int reads = comm.CountOf("ReadFile");
  EXPECT_GE(reads, 2);
  EXPECT_LE(reads, 3) << "a poll went on for more than about 0.25 ms";
  EXPECT_EQ(form->Timer1->Interval(), 1);
  for (int i = 0; i < 1000 && sent.size() < 30000; ++i) inspect->CheckForData();
  while (!comm.Unread().empty()) inspect->CheckForData();
  EXPECT_TRUE(ShownSinceBanner() == sent) << "every byte in order";
  for (int i = 0; i < 300 && form->Timer1->Interval() == 1; ++i) inspect->CheckForData();
  EXPECT_EQ(form->Timer1->Interval(), 300) << "the usual period once the burst is over";
}

// A burst goes on through polls that find nothing, as when the port's
// driver has not yet handed on its next piece, until the line has been
// quiet for 20 ms; a poll that finds less than a buffer ends it at once,
// and an idle line is never polled faster than the timer's period.
TEST_F(WindowTest, ABurstEndsAfterAQuietSpellOrAShortPoll) {
  struct Step {
    size_t arriving;
    std::chrono::milliseconds later;  // from the previous poll
    int nextInterval;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"an idle line", {{0, 0ms, 300}, {0, 1ms, 300}}},
      {"a gap within a burst", {{600, 0ms, 1}, {0, 1ms, 1}, {0, 10ms, 1}, {600, 5ms, 1}, {0, 19ms, 1}}},
      {"a quiet spell ends it", {{600, 0ms, 1}, {0, 1ms, 1}, {0, 18ms, 1}, {0, 1ms, 300}, {0, 1ms, 300}}},
      {"a short poll ends it", {{600, 0ms, 1}, {10, 1ms, 300}, {0, 1ms, 300}}},
      {"a short poll after a gap ends it", {{600, 0ms, 1}, {0, 1ms, 1}, {10, 1ms, 300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    comm = ScriptedComm();
    Create();
    auto now = std::chrono::steady_clock::now();
    inspect->SetClock([&now] { return now; });
    std::string sent;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& step = c.steps[i];
      now += step.later;
      const std::string bytes(step.arriving, static_cast<char>('a' + i));
      sent += bytes;
      comm.Arrive(bytes);
      inspect->CheckForData();
      EXPECT_EQ(form->Timer1->Interval(), step.nextInterval);
    }
    EXPECT_EQ(ShownSinceBanner(), sent);
    form.reset();
  }
}

// A burst that passes the view's limit in the middle of a poll: the view is
// cleared when its count passes 65 000 lines, as it would be were the bytes
// taken 256 at a time, the count never passes the limit after a poll and
// always matches the view, and every byte after the clear is shown in
// order.
TEST_F(WindowTest, ABurstThatFillsTheViewClearsItAtTheLimitMidPoll) {
  Create();
  inspect->StopClock();
  constexpr size_t kLinesToTheClear = 64999;  // with the banner and the slot: 65 001
  std::string sent;
  for (size_t line = 0; line < kLinesToTheClear + 3000; ++line) {
    sent += Columns(static_cast<char>('a' + line % 7), 31) + static_cast<char>('0' + line % 10);
  }
  sent += "tail";
  comm.Arrive(sent);
  int polls = 0;
  while (!comm.Unread().empty()) {
    inspect->CheckForData();
    ++polls;
    ASSERT_LE(inspect->LineCount(), 65000);
    ASSERT_EQ(form->meRecd->Lines().Count(), inspect->LineCount());
  }
  EXPECT_GT(polls, 500) << "each poll takes at most 4 KiB";
  std::vector<std::string> lines = ViewLines();
  std::string shown;
  for (const std::string& line : lines) {
    ASSERT_EQ(line.substr(0, 2), kMargin);
    shown += line.substr(2);
  }
  EXPECT_EQ(shown, sent.substr(kLinesToTheClear * 32));
  EXPECT_EQ(lines.size(), 3001u);
  EXPECT_EQ(inspect->PendingLine(), "  tail");
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(WindowTest, AFullViewIsClearedAndThePendingLineComesBack) {
  Create();
  // The banner and 64999 completed lines pass the limit of 65000; "tail"
  // completes the last of them and stays pending.
  std::string data;
  for (int i = 0; i < 64999; ++i) data += Columns('a', 32);
  data += "tail";
  comm.Arrive(data);
  while (!comm.Unread().empty()) {
    std::uint16_t before = inspect->LineCount();
    inspect->CheckForData();
    // The count only grows until the clear; it never wraps.
    if (inspect->LineCount() != 1) {
      ASSERT_GT(inspect->LineCount(), before);
    }
  }
  EXPECT_EQ(inspect->LineCount(), 1);
  EXPECT_EQ(ViewLines(), std::vector<std::string>{"Memo cleared by program... too full"});
  EXPECT_EQ(inspect->PendingLine(), "  tail");

  // The next poll puts the pending line, as it was, in place of the notice.
  inspect->CheckForData();
  EXPECT_EQ(ViewLines(), std::vector<std::string>{"  tail"});
  EXPECT_EQ(inspect->LineCount(), 1);
  comm.Arrive("!");
  inspect->CheckForData();
  EXPECT_EQ(ViewLines(), std::vector<std::string>{"  tail!"});
  EXPECT_TRUE(boxes.Texts().empty());
}

// A loss is told once, by the first box that tells it; the polls that
// follow while the port stays away add none, change nothing in the view,
// and tell the next loss again once the port has been back.
TEST_F(WindowTest, EachLossIsToldByOneBoxOnlyAndThePollsChangeNothingMeanwhile) {
  const std::string kCreateFailed =
      "Could not open port during form create... This can arise if another app is using the port.";
  struct Case {
    const char* what;
    std::function<void()> lose;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"no port at start", [] {}, {kCreateFailed}},
      {"a read fails on a port that no longer answers",
       [this] {
         comm.Fail("ReadFile");
         comm.Fail("ClearCommError");
         comm.heldElsewhere = true;
       },
       {"Problem with ReadFile call"}},
      {"a key's write finds the device gone",
       [this] {
         comm.gone = true;
         inspect->SendString("k");
       },
       {"Unable to send"}},
      {"a key while the port is away",
       [this] {
         comm.heldElsewhere = true;
         inspect->SendString("k");
       },
       {"Unable to open for write COM1", "Could not open port during attempt to write"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    comm = ScriptedComm();
    const bool atStart = std::string(c.what) == "no port at start";
    comm.heldElsewhere = atStart;
    Create();
    if (!atStart) {
      boxes.Clear();
      comm.Arrive("abc");
      inspect->CheckForData();
      ASSERT_EQ(inspect->PortState(), PortOpenBothWays);
      if (std::string(c.what) == "a key while the port is away") {
        comm.Fail("ReadFile");
        comm.Fail("ClearCommError");
        inspect->CheckForData();
        boxes.Clear();
      }
      c.lose();
    }
    const std::vector<std::string> viewBefore = ViewLines();
    const std::string pendingBefore = inspect->PendingLine();
    for (int poll = 0; poll < 3; ++poll) inspect->CheckForData();

    EXPECT_EQ(boxes.Texts(), c.boxes);
    EXPECT_EQ(inspect->PortState(), PortClosed);
    EXPECT_TRUE(comm.OpenHandles().empty()) << "the lost port is let go";
    EXPECT_EQ(ViewLines(), viewBefore);
    EXPECT_EQ(inspect->PendingLine(), pendingBefore);

    // Back, then lost again: told again, once.
    comm.heldElsewhere = false;
    comm.gone = false;
    comm.Arrive("back");
    inspect->CheckForData();
    EXPECT_EQ(inspect->PortState(), PortOpenBothWays);
    EXPECT_TRUE(ShownSinceBanner().ends_with("back"));
    boxes.Clear();
    comm.gone = true;
    inspect->CheckForData();
    inspect->CheckForData();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Problem with ReadFile call"});
    form.reset();
  }
}

// The poll's open of a port that is not open is quiet, set-up and all: a
// retry whose set-up fails shows no box of its own and leaves the port free.
TEST_F(WindowTest, APollsRetryTellsNothingOfItsOwnFailures) {
  comm.heldElsewhere = true;
  Create();
  comm.heldElsewhere = false;
  boxes.Clear();
  comm.Fail("SetCommState");
  inspect->CheckForData();
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_TRUE(comm.OpenHandles().empty()) << "a failed set-up must leave the port free";
  EXPECT_EQ(inspect->PortState(), PortClosed);

  comm.Arrive("ok");
  inspect->CheckForData();
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(inspect->PortState(), PortOpenBothWays);
  EXPECT_EQ(ShownSinceBanner(), "ok");
}

// While a slow user reads the box of a loss, the polls go on: the port is
// retried, found again and read into the view before the box is dismissed,
// and no box goes over it.
TEST_F(WindowTest, ThePollsGoOnUnderTheBoxOfALoss) {
  Create();
  MessageBoxes& slowUser = boxes;
  slowUser.AnswerAfter(1500ms);
  comm.gone = true;
  std::optional<std::string> shownUnderBox;
  Later(700ms, [&] {
    comm.gone = false;
    comm.Arrive("back");
  });
  Later(1300ms, [&] {
    if (toolkit::MessageBoxShowing()) shownUnderBox = ShownSinceBanner();
  });
  form->Timer1->SetEnabled(true);
  RunEventsFor(2500ms);
  form->Timer1->SetEnabled(false);

  ASSERT_TRUE(shownUnderBox.has_value()) << "the box was not up long enough to tell";
  EXPECT_EQ(*shownUnderBox, "back");
  EXPECT_EQ(inspect->PortState(), PortOpenBothWays);
  EXPECT_EQ(slowUser.Texts(), std::vector<std::string>{"Problem with ReadFile call"});
  EXPECT_EQ(slowUser.MostAtOnce(), 1);
}

// A box from elsewhere stops nothing either: the polls read under it, and a
// loss they find meanwhile lets the port go at once and is told after the
// box, unless the port is back by then.
TEST_F(WindowTest, ALossFoundUnderAnotherBoxIsToldAfterItIfItStillStands) {
  struct Case {
    const char* what;
    bool backBeforeTheBoxGoes;
    std::vector<std::string> boxes;
  };
  for (const Case& c : {Case{"still away", false, {"a message from elsewhere", "Problem with ReadFile call"}},
                        Case{"back meanwhile", true, {"a message from elsewhere"}}}) {
    SCOPED_TRACE(c.what);
    comm = ScriptedComm();
    Create();
    boxes.Clear();
    boxes.AnswerAfter(1500ms);
    std::optional<std::string> shownUnderBox;
    std::optional<bool> portHeldUnderBox;
    comm.Arrive("under;");
    Later(0ms, [] { toolkit::ShowMessage("a message from elsewhere"); });
    Later(500ms, [&] {
      shownUnderBox = ShownSinceBanner();
      comm.gone = true;
    });
    Later(1000ms, [&] {
      portHeldUnderBox = !comm.OpenHandles().empty();
      if (c.backBeforeTheBoxGoes) comm.gone = false;
    });
    form->Timer1->SetEnabled(true);
    RunEventsFor(2300ms);
    form->Timer1->SetEnabled(false);
    RunEventsFor(1600ms);  // let a box told after the first be answered

    EXPECT_EQ(shownUnderBox, "under;");
    EXPECT_EQ(portHeldUnderBox, false) << "the lost port is let go at once";
    EXPECT_EQ(boxes.Texts(), c.boxes);
    EXPECT_EQ(boxes.MostAtOnce(), 1);
    EXPECT_EQ(inspect->PortState(), c.backBeforeTheBoxGoes ? PortOpenBothWays : std::uint8_t{PortClosed});
    form.reset();
  }
}

}  // namespace
