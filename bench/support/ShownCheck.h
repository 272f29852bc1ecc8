// Checks, byte by byte, that the window took in what the device sent and
// shows it in its received view, in order.
//
// IntakeCheck sees every read (through WatchedComm) and holds each byte
// against the device's text at its place. A ViewCheck, called at moments the
// benchmark picks (between reads, after each poll), reads the view's lines
// and checks the rows that came since its last call: each full row is the
// margin and the next 32 bytes taken in, and the last row is the line still
// filling, which ends with the latest byte taken in.
//
// When the view clears itself at its line limit, the rows it held go, and
// with them the full rows that the clearing read added before the clear:
// such bytes were taken in but never in the view at a check. A ViewCheck
// counts them (Unseen) and goes on from the first byte the cleared view
// holds; any other difference is a fault, and the first is kept.
#pragma once

#include <cstdint>
#include <string>

#include "support/DeviceText.h"

class TKV36f1;
class TKV36f1Inspector;

namespace kv36::bench {

class IntakeCheck {
 public:
  explicit IntakeCheck(DeviceText sent) : sent_(std::move(sent)) {}

  void Read(const char* bytes, std::size_t count);

  std::uint64_t Taken() const { return taken_; }
  const DeviceText& Sent() const { return sent_; }
  // Empty while every byte taken in was the one sent at its place.
  const std::string& Fault() const { return fault_; }

 private:
  DeviceText sent_;
  std::uint64_t taken_ = 0;
  std::string fault_;
};

class ViewCheck {
 public:
  ViewCheck(TKV36f1& form, TKV36f1Inspector& inspect, const IntakeCheck& intake);

  void Check();

  // How far the view is confirmed, in full rows, since the start: every
  // byte before this place was seen in order, or went with a clear before
  // a check saw it (counted in Unseen).
  std::uint64_t Confirmed() const { return confirmed_; }
  std::uint64_t Clears() const { return clears_; }
  // Bytes taken in that went with a clear before any check saw them.
  std::uint64_t Unseen() const { return unseen_; }
  std::uint64_t Checks() const { return checks_; }
  const std::string& Fault() const { return fault_; }

 private:
  bool RowHolds(const std::string& row, std::uint64_t from, std::uint64_t count) const;
  void Fail(const std::string& what);

  TKV36f1& form_;
  TKV36f1Inspector& inspect_;
  const IntakeCheck& intake_;

  // The view's next byte to confirm is at place confirmed_ of the stream;
  // rows before firstRow_ + rowsDone_ are confirmed.
  std::uint64_t confirmed_ = 0;
  int firstRow_ = 1;  // below the banner
  int rowsDone_ = 0;
  int lastCount_ = 0;

  std::uint64_t clears_ = 0;
  std::uint64_t unseen_ = 0;
  std::uint64_t checks_ = 0;
  std::string fault_;
};

}  // namespace kv36::bench
