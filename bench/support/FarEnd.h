// The device's end of a pseudo-terminal, for benchmarks: the slave stands
// in for the serial port, named in KV36_COM1, and the benchmark holds the
// master.
//
// A benchmark that sends must have its bytes taken off the line, or the
// pty's buffer fills and writes start to wait. StartDraining() runs a
// thread that reads the master for as long as the FarEnd lives and counts
// what it read.
//
// Linux facts this relies on: while no process has the slave open, the
// master reads EIO and polls POLLHUP, and bytes the slave wrote before its
// close stay readable on the master. Failures of the helper itself throw
// std::runtime_error naming the call and the reason.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace kv36::bench {

class FarEnd {
 public:
  // Opens a pseudo-terminal and points KV36_COM1 at its slave; no
  // descriptor of the slave stays open.
  FarEnd();
  // Stops the drain, closes the master and restores KV36_COM1.
  ~FarEnd();
  FarEnd(const FarEnd&) = delete;
  FarEnd& operator=(const FarEnd&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  int Master() const { return master_; }

  // Writes every byte to the master for the slave to read; throws when the
  // slave takes none for a second.
  void Send(std::string_view bytes);

  void StartDraining();
  // The bytes the drain has read so far.
  std::uint64_t Drained() const { return drained_.load(); }
  // Waits until the drain has read at least `count` bytes in all; false if
  // `limit` passed first.
  bool WaitDrained(std::uint64_t count, std::chrono::milliseconds limit) const;

  // Whether some process has the slave open at this moment.
  bool SlaveOpen() const;

 private:
  void Drain();

  int master_ = -1;
  std::string slavePath_;
  std::optional<std::string> previousPort_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> drained_{0};
  std::thread drainer_;
};

}  // namespace kv36::bench
