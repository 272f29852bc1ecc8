#include "KV36u1.h"

#include <algorithm>
#include <chrono>

#include "toolkit/Dialogs.h"

using serial::DWORD;
using toolkit::ShowMessage;
using toolkit::TCloseAction;
using toolkit::TObject;

// The stored form, compiled in from KV36u1.form.
extern const char* const KV36u1Form;

TKV36f1* KV36f1 = nullptr;

namespace {

// Every setting is fixed: one port, one line speed and frame.
constexpr const char* PortName = "COM1";
constexpr const char* ModeText = "baud=9600 parity=n data=8 stop=1";
constexpr DWORD QueueSize = 256;
// A read returns at once with what has arrived: it runs on the window's
// only thread, and one that waited on an idle line would freeze the window
// for as long as it waited, poll after poll. A write may take a second.
constexpr serial::COMMTIMEOUTS PortTimeouts{serial::MAXDWORD, 0, 0, 0, 1000};

constexpr DWORD ReadBufferSize = 256;
constexpr std::size_t DataColumns = 32;
constexpr std::uint16_t LineLimit = 65000;

// A poll takes in everything that is waiting, a buffer at a time, within
// bounds that keep the window responsive: a device on a USB port, or behind
// a USB serial adapter, sends as fast as it can whatever the line's settings
// say, and one poll must not hold the window for long. The take-in before a
// send has tighter bounds still, since a keystroke waits for it.
constexpr DWORD PollByteLimit = 64 * 1024;
constexpr std::chrono::milliseconds PollTimeLimit{5};
constexpr DWORD TakeInByteLimit = 4 * 1024;
constexpr std::chrono::milliseconds TakeInTimeLimit{2};

// A poll that found at least a whole buffer waiting is followed by the next
// after this instead of the timer's usual period, so that a burst is taken
// in as fast as it comes, while the message loop still runs in between.
constexpr int CatchUpInterval = 1;  // ms
// During a burst the port's driver hands bytes on in pieces, and a poll
// that comes between two of them finds nothing. The burst is over only
// once polls have found nothing for this long; a poll that finds some
// bytes but less than a buffer ends it at once, as a line at its own rate
// does not need polling every millisecond.
constexpr std::chrono::milliseconds BurstPause{20};

// Each buffer is laid out as one poll's worth, which adds at most this many
// lines: the view's line count passes its limit by no more than that.
constexpr std::uint16_t MostLinesPerBuffer = ReadBufferSize / DataColumns;
static_assert(LineLimit + MostLinesPerBuffer <= 0xFFFF, "the line count must never wrap");

constexpr const char* VersionText = "2 Apr 10";
constexpr const char* Banner = "https://kv36.example/";

void ShowSetUpFailure(std::uint8_t result) {
  ShowMessage("Failed to setup serial port, error:" + std::to_string(result));
}

}  // namespace

TKV36f1::TKV36f1(serial::CommApi& comm) : TForm(KV36u1Form), Comm(comm) {}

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

  SetCaption(std::string("KV36, version: ") + VersionText);
  SetTop(100);
  SetLeft(100);

  PortState = PortClosed;
  OpenResult = OpenForRead();
  if (OpenResult != 0) {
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

std::uint8_t TKV36f1::SetUpPort() {
  if (!Comm.SetupComm(PortHandle, QueueSize, QueueSize)) return 1;
  serial::DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!Comm.GetCommState(PortHandle, &dcb)) return 2;
  if (!Comm.BuildCommDCBA(ModeText, &dcb)) return 3;
  if (!Comm.SetCommState(PortHandle, &dcb)) return 4;
  serial::COMMTIMEOUTS timeouts = PortTimeouts;
  if (!Comm.SetCommTimeouts(PortHandle, &timeouts)) return 5;
  return 0;
}

std::uint8_t TKV36f1::OpenForRead() {
  PortHandle = Comm.CreateFileA(PortName, serial::GENERIC_READ, 0, nullptr, serial::OPEN_EXISTING,
                                serial::FILE_ATTRIBUTE_NORMAL, nullptr);
  if (PortHandle == serial::INVALID_HANDLE_VALUE) {
    PortState = PortClosed;
    return 1;  // the caller says what failed
  }
  std::uint8_t result = SetUpPort();
  if (result != 0) {
    ShowSetUpFailure(result);
    Comm.CloseHandle(PortHandle);
    PortState = PortClosed;
    return result;
  }
  PortState = PortOpenForRead;
  return 0;
}

std::uint8_t TKV36f1::OpenForWrite() {
  PortHandle = Comm.CreateFileA(PortName, serial::GENERIC_WRITE, 0, nullptr, serial::OPEN_EXISTING,
                                serial::FILE_ATTRIBUTE_NORMAL, nullptr);
  if (PortHandle == serial::INVALID_HANDLE_VALUE) {
    ShowMessage(std::string("Unable to open for write ") + PortName);
    return 1;
  }
  std::uint8_t result = SetUpPort();
  if (result != 0) {
    ShowSetUpFailure(result);
    Comm.CloseHandle(PortHandle);
    return result;
  }
  return 0;
}

void TKV36f1::ClosePortAtExit() {
  if (PortState != PortClosed) {
    Comm.CloseHandle(PortHandle);
    PortState = PortClosed;
  }
}

// ---------------------------------------------------------------------------
// Sending

void TKV36f1::meSendKeyPress(TObject* /*Sender*/, char& Key) { SendString(std::string(1, Key)); }

void TKV36f1::buSendHelloClick(TObject* /*Sender*/) { SendString("Hello"); }

// The port is open one way at a time, so a send closes the reading handle,
// opens for writing, writes, closes, and opens for reading again.
void TKV36f1::SendString(const std::string& text) {
  if (PortState == PortOpenForRead) {
    TakeInWaitingData();
    Comm.CloseHandle(PortHandle);
    PortState = PortClosed;
  }
  PortState = PortClosed;
  OpenResult = OpenForWrite();
  if (OpenResult != 0) {
    ShowMessage("Could not open port during attempt to write");
    return;
  }
  PortState = PortOpenForWrite;
  WriteToPort(text);
  Comm.CloseHandle(PortHandle);
  PortState = PortClosed;
  OpenResult = OpenForRead();
  if (OpenResult == 0) {
    PortState = PortOpenForRead;
  } else {
    ShowMessage("Was not able to re-open for read after a write");
    PortState = PortClosed;
  }
}

// A write that did not get every byte out within the write limit failed,
// whatever the call itself says.
void TKV36f1::WriteToPort(const std::string& text) {
  DWORD written = 0;
  const auto length = static_cast<DWORD>(text.size());
  if (!Comm.WriteFile(PortHandle, text.data(), length, &written, nullptr) || written != length) {
    ShowMessage("Unable to send");
  }
}

// A serial driver discards what it has received but not yet handed on when
// its port is closed; without this, every keystroke would throw away up to
// a poll's worth of the device's output, such as the echo of the previous
// key. The port's reads never wait, so neither does this, and a read that
// brings nothing leaves the view alone.
void TKV36f1::TakeInWaitingData() { TakeIn(TakeInByteLimit, TakeInTimeLimit, false); }

// ---------------------------------------------------------------------------
// The poll and the received view

void TKV36f1::Timer1Timer(TObject* /*Sender*/) {
  // A tick that falls due while a message is on screen waits: a closed or
  // failing port would otherwise stack a new box over the last every tick.
  if (toolkit::MessageBoxShowing()) {
    SetPollInterval(PollInterval);
    return;
  }
  CheckForData();
}

void TKV36f1::buSeeIfTheresDataClick(TObject* /*Sender*/) { CheckForData(); }

void TKV36f1::CheckForData() {
  if (PortState != PortOpenForRead) {
    SetPollInterval(PollInterval);
    ShowMessage("Could not read");
    return;
  }
  const DWORD taken = TakeIn(PollByteLimit, PollTimeLimit, true);
  const auto now = Now();
  if (taken >= ReadBufferSize) LastWholeBuffer = now;
  InBurst = taken >= ReadBufferSize || (InBurst && taken == 0 && now - LastWholeBuffer < BurstPause);
  SetPollInterval(InBurst ? CatchUpInterval : PollInterval);
}

void TKV36f1::SetPollInterval(int milliseconds) {
  if (Timer1->Interval() != milliseconds) Timer1->SetInterval(milliseconds);
}

// Reads and shows what has arrived, a buffer at a time, until a read comes
// back short or the bound is reached; stops at a failed read, which has
// been shown. Returns the bytes taken.
DWORD TKV36f1::TakeIn(DWORD byteLimit, std::chrono::milliseconds timeLimit, bool rewriteWhenEmpty) {
  const auto start = Now();
  DWORD taken = 0;
  for (;;) {
    DWORD received = 0;
    if (!ReadIntoView(&received, rewriteWhenEmpty || taken > 0)) return taken;
    taken += received;
    if (received < ReadBufferSize || taken >= byteLimit || Now() - start >= timeLimit) {
      return taken;
    }
  }
}

// Reads once, up to a buffer's worth, and shows what came; a read of
// nothing rewrites the view's last line only when asked to.
bool TKV36f1::ReadIntoView(DWORD* received, bool rewriteWhenEmpty) {
  char buffer[ReadBufferSize];
  *received = 0;
  if (!Comm.ReadFile(PortHandle, buffer, ReadBufferSize, received, nullptr)) {
    ShowMessage("Problem with ReadFile call");
    return false;
  }
  *received = std::min(*received, ReadBufferSize);
  if (*received > 0 || rewriteWhenEmpty) AddToView(std::string(buffer, *received));
  return true;
}

// Every byte goes into the view unchanged, in order; the last line of the
// view is the one still filling, and it is rewritten each time.
void TKV36f1::AddToView(const std::string& data) {
  PendingLine += data;
  meRecd->Lines().Delete(LineCount - 1);
  const std::size_t lineLength = LeftMargin + DataColumns;
  while (PendingLine.size() > lineLength) {
    meRecd->Lines().Add(PendingLine.substr(0, lineLength));
    ++LineCount;
    PendingLine = std::string(LeftMargin, ' ') + PendingLine.substr(lineLength);
  }
  meRecd->Lines().Add(PendingLine);
  if (LineCount > LineLimit) {
    meRecd->Lines().Clear();
    meRecd->Lines().Add("Memo cleared by program... too full");
    LineCount = 1;
  }
}
