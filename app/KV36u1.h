// The main window: the send view, the received view under its column scale,
// and the serial port it talks through.
//
// The window owns all of the program's state. It holds the port open for
// reading and writing together and polls it every 300 ms; every character
// typed goes out at once as one byte on that same handle. A port that fails
// is let go and opened again by the poll when it is back (PortLink.h), the
// caption saying meanwhile that it is not connected. Every failure is shown
// in a message box and the window carries on.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "PortLink.h"
#include "PortSettings.h"
#include "serial/CommApi.h"
#include "toolkit/Published.h"
#include "toolkit/TButton.h"
#include "toolkit/TForm.h"
#include "toolkit/TLabel.h"
#include "toolkit/TMemo.h"
#include "toolkit/TPortWatch.h"
#include "toolkit/TTimer.h"

// Which ways the port is open. It is opened for reading and writing
// together, so an open port is both flags at once.
enum : std::uint8_t { PortClosed = 1, PortOpenForWrite = 2, PortOpenForRead = 4 };
constexpr std::uint8_t PortOpenBothWays = PortOpenForRead | PortOpenForWrite;

class TKV36f1 : public toolkit::TForm {
 public:
  // The form talks to its port through comm, which must outlive it, with
  // the settings the user chose at start.
  explicit TKV36f1(serial::CommApi& comm, PortSettings settings = {});
  ~TKV36f1() override;

  const char* ClassName() const override { return "TKV36f1"; }

  // Controls, set by the stored form.
  toolkit::TButton* buSendHello = nullptr;
  toolkit::TButton* buSeeIfTheresData = nullptr;
  toolkit::TButton* buQuit = nullptr;
  toolkit::TLabel* laVersion = nullptr;
  toolkit::TMemo* meRecd = nullptr;
  toolkit::TTimer* Timer1 = nullptr;
  toolkit::TLabel* laArtifact = nullptr;
  toolkit::TLabel* laScale = nullptr;
  toolkit::TMemo* meSend = nullptr;
  toolkit::TLabel* laArtifact2 = nullptr;

  // Handlers, bound by the stored form.
  void FormCreate(toolkit::TObject* Sender);
  void FormShow(toolkit::TObject* Sender);
  void FormClose(toolkit::TObject* Sender, toolkit::TCloseAction& Action);
  void meRecdClick(toolkit::TObject* Sender);
  void meSendKeyPress(toolkit::TObject* Sender, char& Key);
  void buQuitClick(toolkit::TObject* Sender);
  void buSendHelloClick(toolkit::TObject* Sender);
  void buSeeIfTheresDataClick(toolkit::TObject* Sender);
  void Timer1Timer(toolkit::TObject* Sender);

 protected:
  void Publish(toolkit::Published& table) override;

 private:
  friend class TKV36f1Inspector;  // lets tests read the private state

  // The port: opening, set-up, its state shown, and the close at exit.
  std::uint8_t SetUpPort();
  std::uint8_t OpenForRead();
  std::uint8_t OpenForWrite();
  std::uint8_t SetUpOpenedPort();
  void ShowPortState();
  void WatchThePort();
  void ClosePortAtExit();

  // Sending.
  void SendString(const std::string& text);
  void WriteToPort(const std::string& text);

  // The poll and the received view.
  void CheckForData();
  void PortDataArrived();
  void SetPollInterval(int milliseconds);
  serial::DWORD TakeIn();
  bool ReadIntoView(serial::DWORD wanted, serial::DWORD* received);
  void TellFromPoll(const std::string& text);
  void AddToView(const std::string& data);

  // The port as the user chose it, and its handle.
  PortSettings Chosen;
  serial::CommApi& Comm;
  PortLink Port;
  // Wakes the window when data arrives on the open port, between polls.
  toolkit::TPortWatch PortWatch{this};

  std::uint8_t PortState = PortClosed;
  std::uint8_t OpenResult = 0;
  // The caption as it was before the port went away; none while it is open.
  std::optional<std::string> CaptionWhileAway;
  // What a poll found to tell while a box was up, to be told once it has
  // gone if the port is still away.
  std::optional<std::string> HeldFailure;

  std::uint8_t LeftMargin = 2;
  std::string PendingLine = "  ";
  std::uint16_t LineCount = 0;

  // The timer's period from the stored form, which a burst shortens.
  int PollInterval = 300;
  // Whether the polls are taking in a burst, and when one last found a
  // whole buffer waiting.
  bool InBurst = false;
  std::chrono::steady_clock::time_point LastWholeBuffer{};
  // What the latest check took in, and whether it stopped at its bounds
  // after a read that took bytes, so that more may be waiting.
  serial::DWORD TakenByCheck = 0;
  bool LeftWaiting = false;
  // When the port last woke the window, and the rest that followed (ms),
  // which grows while the device keeps sending.
  std::chrono::steady_clock::time_point LastWake{};
  int WakeRest = 0;
  // The clock that bounds the time a poll may take.
  std::function<std::chrono::steady_clock::time_point()> Now = std::chrono::steady_clock::now;
};

// The program's one main window, once created.
extern TKV36f1* KV36f1;
