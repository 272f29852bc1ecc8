#include "KV36u1.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "ReceivedRows.h"
#include "Version.h"
#include "toolkit/Dialogs.h"

using serial::DWORD;
using toolkit::ShowMessage;
using toolkit::TCloseAction;
using toolkit::TObject;

// The stored form, compiled in from KV36u1.form.
extern const char* const KV36u1Form;

TKV36f1* KV36f1 = nullptr;

namespace {

// The port, its speed and frame and Enter's bytes are the user's choice
// (PortSettings.h); the rest is fixed.
constexpr DWORD QueueSize = 256;
// A read returns at once with what has arrived: it runs on the window's
// only thread, and one that waited on an idle line would freeze the window
// for as long as it waited, poll after poll. A write may take a second.
constexpr serial::COMMTIMEOUTS PortTimeouts{serial::MAXDWORD, 0, 0, 0, 1000};

// What arrives is laid out a buffer at a time, each as one poll's worth,
// but asked of the port a read's worth at a time: each read is a call into
// the port's driver, and a burst takes one per piece the driver hands on
// (a pty's, or a USB adapter's, are about 4 KB), not sixteen.
constexpr DWORD ReadBufferSize = 256;
constexpr DWORD ReadSize = 4096;
constexpr std::size_t DataColumns = 32;
constexpr std::uint16_t LineLimit = 65000;

// A poll takes in everything that is waiting, a buffer at a time, within
// bounds that keep the window responsive: a device on a USB port, or behind
// a USB serial adapter, sends as fast as it can whatever the line's settings
// say, and one poll must not hold the window for long. A key typed during a
// burst waits for the poll under way to end: a quarter of a millisecond at
// most, while the view is repainted a frame at a time, not at every poll.
constexpr DWORD PollByteLimit = ReadSize;
constexpr std::chrono::microseconds PollTimeLimit{250};

// A poll that found at least a whole buffer waiting, where the port cannot
// wake the window, or one that stopped at its bounds (a port's wake-up may
// come only for bytes that arrive after it is asked for), is followed by
// the next after this instead of the timer's usual period, so that a burst
// is taken in as fast as it comes, while the message loop still runs in
// between.
constexpr int CatchUpInterval = 1;  // ms
// During a burst the port's driver hands bytes on in pieces, and a poll
// that comes between two of them finds nothing. The burst is over only
// once polls have found nothing for this long; a poll that finds some
// bytes but less than a buffer ends it at once, as a line at its own rate
// does not need polling every millisecond.
constexpr std::chrono::milliseconds BurstPause{20};

// Data arriving wakes the window at once after a quiet line, so that a
// key's echo shows as it comes. A device that keeps sending a little at a
// time, with gaps shorter than this, is read at a slowing pace instead,
// each wake-up followed by a rest twice the last, from the first to the
// longest: a view redrawn a hundred times a second for a 9600 baud line
// costs the machine more than the user gains; the longest rest outlasts a
// tick, which then reads the line as it did before the port woke the
// window. A wake-up that takes a whole buffer or more is part of a burst,
// and the next comes without a rest.
constexpr std::chrono::milliseconds QuietGap{15};
constexpr int FirstRest = 4;     // ms
constexpr int LongestRest = 320;  // ms, a little more than a tick's period

// Within a burst, a look that finds nothing may come between two of the
// driver's pieces: the poll looks again until it has found nothing for this
// long after its latest whole buffer, and at most this many times in a row.
constexpr std::chrono::microseconds PieceGap{100};
constexpr int MostEmptyLooks = 50;

// Each buffer is laid out as one poll's worth, which adds at most this many
// lines: the view's line count passes its limit by no more than that.
constexpr std::uint16_t MostLinesPerBuffer = ReadBufferSize / DataColumns;
static_assert(LineLimit + MostLinesPerBuffer <= 0xFFFF, "the line count must never wrap");

constexpr const char* Banner = "https://kv36.example/";

void ShowSetUpFailure(std::uint8_t result) {
  ShowMessage("Failed to setup serial port, error:" + std::to_string(result));
}

}  // namespace

TKV36f1::TKV36f1(serial::CommApi& comm, PortSettings settings)
    : TForm(KV36u1Form),
      Chosen(std::move(settings)),
      Comm(comm),
      Port(comm, {Chosen.openName, Chosen.ModeText(), QueueSize, PortTimeouts, Chosen.flow}) {
  PortWatch.OnData = [this](TObject*) { PortDataArrived(); };
}

TKV36f1::~TKV36f1() = default;

void TKV36f1::Publish(toolkit::Published& table) {
  table.Field("buSendHello", buSendHello);
  table.Field("buSeeIfTheresData", buSeeIfTheresData);
  table.Field("buQuit", buQuit);
  table.Field("laVersion", laVersion);
  table.Field("meRecd", meRecd);
  table.Field("Timer1", Timer1);
  table.Field("laArtifact", laArtifact);
  table.Field("laScale", laScale);
  table.Field("meSend", meSend);
  table.Field("laArtifact2", laArtifact2);

  table.Handler("FormCreate", toolkit::TNotifyEvent([this](TObject* s) { FormCreate(s); }));
  table.Handler("FormShow", toolkit::TNotifyEvent([this](TObject* s) { FormShow(s); }));
  table.Handler("FormClose", toolkit::TCloseEvent([this](TObject* s, TCloseAction& a) { FormClose(s, a); }));
  table.Handler("meRecdClick", toolkit::TNotifyEvent([this](TObject* s) { meRecdClick(s); }));
  table.Handler("meSendKeyPress", toolkit::TKeyPressEvent([this](TObject* s, char& k) { meSendKeyPress(s, k); }));
  table.Handler("buQuitClick", toolkit::TNotifyEvent([this](TObject* s) { buQuitClick(s); }));
  table.Handler("buSendHelloClick", toolkit::TNotifyEvent([this](TObject* s) { buSendHelloClick(s); }));
  table.Handler("buSeeIfTheresDataClick", toolkit::TNotifyEvent([this](TObject* s) { buSeeIfTheresDataClick(s); }));
  table.Handler("Timer1Timer", toolkit::TNotifyEvent([this](TObject* s) { Timer1Timer(s); }));
}

// ---------------------------------------------------------------------------
// The window

void TKV36f1::FormCreate(TObject* /*Sender*/) {
  laVersion->SetCaption(std::string("Version: ") + VersionText);

  // What a screen reader calls the two views; their captions stay.
  meSend->SetAccessibleName("Send");
  meRecd->SetAccessibleName("Received");

  meSend->Lines().Clear();
  meSend->Lines().Add("What you type should");
  meSend->Lines().Add("appear here and go to");
  meSend->Lines().Add("connected device.");

  LeftMargin = 2;
  PendingLine = "  ";
  meRecd->SetRunningText(LeftMargin);

  // The banner, then the slot that the line being received is shown in.
  meRecd->Lines().Clear();
  meRecd->Lines().Add(Banner);
  meRecd->Lines().Add(" ");
  LineCount = 2;

  PollInterval = Timer1->Interval();

  // Settings of the user's own are told after the stored caption, so that
  // the user (and a screen reader) can tell which board the window talks to.
  std::string caption = std::string("KV36, version: ") + VersionText;
  if (!Chosen.AllDefault()) caption += " \x97 " + Chosen.Summary();
  SetCaption(caption);
  SetTop(100);
  SetLeft(100);

  PortState = PortClosed;
  OpenResult = OpenForRead();
  if (OpenResult != 0) {
    Port.AbsenceTold();
    ShowMessage("Could not open port during form create... This can arise if another app is using the port.");
  }
}

void TKV36f1::FormShow(TObject* /*Sender*/) { meSend->SetFocus(); }

void TKV36f1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
  // No poll may fall due between the port's release and the program's end.
  Timer1->SetEnabled(false);
  ClosePortAtExit();
}

// A click in the received view sends the user back to typing.
void TKV36f1::meRecdClick(TObject* /*Sender*/) { meSend->SetFocus(); }

void TKV36f1::buQuitClick(TObject* /*Sender*/) { Close(); }

// ---------------------------------------------------------------------------
// The port

// The port is open both ways or not at all; the window's state and caption
// follow the link's.
void TKV36f1::ShowPortState() {
  const bool open = Port.IsOpen();
  PortState = open ? PortOpenBothWays : std::uint8_t{PortClosed};
  const bool shownAway = CaptionWhileAway.has_value();
  if (open && shownAway) {
    SetCaption(*CaptionWhileAway);
    CaptionWhileAway.reset();
    meRecd->Announce(Chosen.portName + " connected");
  } else if (!open && !shownAway) {
    CaptionWhileAway = Caption();
    SetCaption(Caption() + " (" + Chosen.portName + " not connected)");
    meRecd->Announce(Chosen.portName + " not connected");
  }
  WatchThePort();
}

// The open port is watched for data; one that is not open is left to the
// polls, which retry it.
void TKV36f1::WatchThePort() {
  if (Port.IsOpen()) {
    PortWatch.Watch(Comm.WaitableOf(Port.Handle()));
  } else {
    PortWatch.Stop();
  }
}

std::uint8_t TKV36f1::SetUpPort() { return Port.SetUp(); }

// Opens the port both ways with its whole set-up; the caller says what
// failed when the port itself could not be had.
std::uint8_t TKV36f1::OpenForRead() {
  if (!Port.Open()) {
    ShowPortState();
    return 1;
  }
  return SetUpOpenedPort();
}

// The open a keystroke makes while the port is not open: the same open,
// telling its own failure.
std::uint8_t TKV36f1::OpenForWrite() {
  if (!Port.Open()) {
    ShowPortState();
    Port.AbsenceTold();
    ShowMessage("Unable to open for write " + Chosen.portName);
    return 1;
  }
  return SetUpOpenedPort();
}

// A port whose set-up fails is released at once.
std::uint8_t TKV36f1::SetUpOpenedPort() {
  const std::uint8_t result = SetUpPort();
  if (result != 0) Port.Close();
  ShowPortState();
  if (result != 0) {
    Port.AbsenceTold();
    ShowSetUpFailure(result);
  }
  return result;
}

void TKV36f1::ClosePortAtExit() {
  PortWatch.Stop();
  Port.Close();
  PortState = PortClosed;
}

// ---------------------------------------------------------------------------
// Sending

// Enter sends the line ending the user chose; every other key its byte.
void TKV36f1::meSendKeyPress(TObject* /*Sender*/, char& Key) {
  SendString(Key == '\r' ? Chosen.enter : std::string(1, Key));
}

void TKV36f1::buSendHelloClick(TObject* /*Sender*/) { SendString("Hello"); }

// The port stays open both ways, so a send is one write on it. While the
// port is away the user's keystroke tries to open it, and is told if that
// fails.
void TKV36f1::SendString(const std::string& text) {
  if (PortState != PortOpenBothWays) {
    OpenResult = OpenForWrite();
    if (OpenResult != 0) {
      ShowMessage("Could not open port during attempt to write");
      return;
    }
  }
  WriteToPort(text);
}

// A write that fails on a device that has gone has let the port go before
// its box shows; the box tells that loss.
void TKV36f1::WriteToPort(const std::string& text) {
  if (Port.Write(text)) {
    meRecd->NoteSent(text);
    return;
  }
  ShowPortState();
  Port.AbsenceTold();
  ShowMessage("Unable to send");
}

// ---------------------------------------------------------------------------
// The poll and the received view

// While a device keeps sending a little at a time, the port's wake-ups
// have slowed to the ticks' pace: the ticks alone read it then, until the
// line goes quiet.
void TKV36f1::Timer1Timer(TObject* /*Sender*/) {
  CheckForData();
  if (WakeRest == LongestRest && TakenByCheck > 0) PortWatch.Rest(LongestRest);
}

void TKV36f1::buSeeIfTheresDataClick(TObject* /*Sender*/) { CheckForData(); }

// While the port is not open, each poll first tries to open it again,
// quietly; the user hears once that it cannot be read, unless another box
// has told it already, and again only after it has been back. The polls go
// on while a box is up; what one finds to tell meanwhile waits for the box
// to go, and is told then only if the port is still away.
void TKV36f1::CheckForData() {
  if (PortState != PortOpenBothWays) {
    Port.Reopen();
    ShowPortState();
  }
  TakenByCheck = 0;
  LeftWaiting = false;
  if (PortState != PortOpenBothWays) {
    SetPollInterval(PollInterval);
    if (HeldFailure) {
      if (!toolkit::MessageBoxShowing()) {
        const std::string text = *HeldFailure;
        HeldFailure.reset();
        ShowMessage(text);
      }
    } else if (Port.AbsenceToTell()) {
      TellFromPoll("Could not read");
    }
    return;
  }
  // Back while a failure waited to be told: it no longer stands.
  HeldFailure.reset();
  const DWORD taken = TakeIn();
  TakenByCheck = taken;
  // Not at an idle look: that is the poll's cost when nothing comes.
  if (taken > 0) Port.LookAtLine();
  if (Port.OverrunToTell()) {
    TellFromPoll("Bytes from the device were lost: they came faster than the port could take them in (overrun).");
  }
  const auto now = Now();
  if (taken >= ReadBufferSize) LastWholeBuffer = now;
  InBurst = taken >= ReadBufferSize || (InBurst && taken == 0 && now - LastWholeBuffer < BurstPause);
  // A port that wakes the window when data arrives is read at the line's
  // pace without faster ticks, unless the poll left bytes waiting.
  SetPollInterval((InBurst && !PortWatch.Watching()) || LeftWaiting ? CatchUpInterval : PollInterval);
}

// The port woke the window: the same check a tick makes, then the rest
// before the next wake-up, if any.
void TKV36f1::PortDataArrived() {
  const auto now = Now();
  const bool steady = now - LastWake < QuietGap + std::chrono::milliseconds(WakeRest);
  LastWake = now;
  CheckForData();
  if (TakenByCheck >= ReadBufferSize || !steady) {
    WakeRest = 0;
  } else {
    WakeRest = std::clamp(2 * WakeRest, FirstRest, LongestRest);
    PortWatch.Rest(WakeRest);
  }
}

void TKV36f1::SetPollInterval(int milliseconds) {
  if (Timer1->Interval() != milliseconds) Timer1->SetInterval(milliseconds);
}

// Reads and shows what has arrived until the line has nothing more, or a
// poll's bounds are reached, which may leave bytes waiting (LeftWaiting);
// stops at a failed read, which has been shown. Returns the bytes taken.
//
// A read that brings at least a whole buffer is followed by another. One
// that brings less ends the poll: a line at its own rate. So does one that
// brings nothing, unless it comes within a moment of a whole buffer: in a
// burst that only means that the port's driver has not yet handed on its
// next piece, and the poll looks again.
DWORD TKV36f1::TakeIn() {
  const auto start = Now();
  auto latestWhole = start;
  DWORD taken = 0;
  int emptyLooks = 0;
  for (;;) {
    DWORD received = 0;
    if (!ReadIntoView(std::min(ReadSize, PollByteLimit - taken), &received)) return taken;
    // A poll that finds nothing still rewrites the view's last line.
    if (taken == 0 && received == 0) AddToView({});
    taken += received;
    const auto now = Now();
    if (taken >= PollByteLimit || now - start >= PollTimeLimit) {
      LeftWaiting = received > 0;
      return taken;
    }
    if (received >= ReadBufferSize) {
      latestWhole = now;
      emptyLooks = 0;
      continue;
    }
    if (received > 0 || taken < ReadBufferSize) return taken;
    if (++emptyLooks >= MostEmptyLooks || now - latestWhole >= PieceGap) return taken;
  }
}

// Reads once, up to `wanted` bytes (a read's worth at most), and shows
// what came, a buffer at a time. A failed read means the device has gone:
// the port is released before the box goes up, so that another program can
// have it meanwhile.
bool TKV36f1::ReadIntoView(DWORD wanted, DWORD* received) {
  char buffer[ReadSize];
  wanted = std::min(wanted, ReadSize);
  if (!Port.Read(buffer, wanted, received)) {
    ShowPortState();
    Port.AbsenceTold();
    TellFromPoll("Problem with ReadFile call");
    return false;
  }
  *received = std::min(*received, wanted);
  for (DWORD at = 0; at < *received; at += ReadBufferSize) {
    AddToView(std::string(buffer + at, std::min(ReadBufferSize, *received - at)));
  }
  return true;
}

// A poll never puts a box over a box: what it has to tell while one is up
// is held, the first such failure only, until the box has gone.
void TKV36f1::TellFromPoll(const std::string& text) {
  if (!toolkit::MessageBoxShowing()) {
    ShowMessage(text);
  } else if (!HeldFailure) {
    HeldFailure = text;
  }
}

// Every byte goes into the view unchanged, in order; the last line of the
// view is the one still filling, and it is rewritten each time.
void TKV36f1::AddToView(const std::string& data) {
  AddToRows(meRecd->Lines(), PendingLine, LineCount, data,
            RowLayout{LeftMargin, DataColumns, LineLimit, "Memo cleared by program... too full"});
}
