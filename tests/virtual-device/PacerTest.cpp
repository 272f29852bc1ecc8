#include "Pacer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace vdev {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using TimePoint = Pacer::TimePoint;

constexpr unsigned kRate = 960;
constexpr unsigned kBurst = 4;

// Fake time: a fixed start, moved by the test alone.
const TimePoint kStart = TimePoint() + std::chrono::hours(1);

struct Send {
  TimePoint at;
  std::size_t bytes;
};

double secondsBetween(TimePoint from, TimePoint to) {
  return std::chrono::duration<double>(to - from).count();
}

// A sender with bytes always waiting that wakes at the given offsets from the
// start, sending whatever the pacer allows each time.
std::vector<Send> sendWithBacklog(Pacer& pacer, const std::vector<nanoseconds>& wakeUps) {
  std::vector<Send> sends;
  for (auto offset : wakeUps) {
    TimePoint now = kStart + offset;
    std::size_t allowed = pacer.allowance(now);
    if (allowed > 0) {
      pacer.spend(allowed);
      sends.push_back({now, allowed});
    }
  }
  return sends;
}

// Wake-ups at irregular steps, from a fraction of a byte's time to long idle
// gaps, the same every run.
std::vector<nanoseconds> irregularWakeUps() {
  std::vector<nanoseconds> wakeUps;
  std::uint32_t state = 12345;
  nanoseconds at{0};
  for (int i = 0; i < 6000; ++i) {
    state = state * 1103515245u + 12345u;
    std::uint32_t pick = (state >> 16) % 1000;
    if (pick < 600)
      at += microseconds(pick * 5);  // up to 3 ms
    else if (pick < 995)
      at += nanoseconds(1 + pick);  // a burst of wake-ups close together
    else
      at += pick % 2 ? seconds(2) : std::chrono::hours(5);  // idle
    wakeUps.push_back(at);
  }
  return wakeUps;
}

TEST(PacerTest, NeverAllowsMoreThanTheLineRateOverAnyInterval) {
  Pacer pacer(kRate, kBurst, kStart);
  std::vector<Send> sends = sendWithBacklog(pacer, irregularWakeUps());
  ASSERT_GT(sends.size(), 1000u);
  // Every run of consecutive sends, from the first to the last byte's time,
  // holds at most the burst plus what the line carries in that time.
  for (std::size_t first = 0; first < sends.size(); ++first) {
    std::size_t bytes = 0;
    for (std::size_t last = first; last < sends.size(); ++last) {
      bytes += sends[last].bytes;
      double limit = kBurst + kRate * secondsBetween(sends[first].at, sends[last].at);
      if (bytes > limit + 1e-6) {
        FAIL() << bytes << " bytes between sends " << first << " and " << last << " in "
               << secondsBetween(sends[first].at, sends[last].at) << " s";
      }
    }
  }
}

TEST(PacerTest, TenSecondsOfBacklogTakeTenSecondsOfLine) {
  Pacer pacer(kRate, kBurst, kStart);
  std::vector<nanoseconds> wakeUps;
  for (nanoseconds at{0}; at <= seconds(10); at += microseconds(250)) wakeUps.push_back(at);
  std::size_t total = 0;
  for (const Send& send : sendWithBacklog(pacer, wakeUps)) total += send.bytes;
  // Ten seconds of the line, plus the burst the pacer starts with.
  EXPECT_EQ(total, 10u * kRate + kBurst);
}

TEST(PacerTest, KeepsUpWithTheLineWhenWokenUpToAMillisecondLate) {
  // A loop that sleeps in whole milliseconds wakes late by up to about one
  // byte's time; the burst must absorb that, or line time is lost.
  Pacer pacer(kRate, kBurst, kStart);
  TimePoint now = kStart;
  TimePoint end = kStart + seconds(10);
  std::size_t total = 0;
  while (now < end) {
    TimePoint due = pacer.whenAllowed(1);
    if (due > now) {
      ASSERT_EQ(pacer.allowance(due - nanoseconds(1)), 0u) << "whenAllowed is late";
      ASSERT_GE(pacer.allowance(due), 1u) << "whenAllowed is early";
    }
    TimePoint woken = std::chrono::ceil<milliseconds>(due) + microseconds(200);
    now = std::max(now, woken);
    std::size_t allowed = pacer.allowance(now);
    ASSERT_GE(allowed, 1u) << "no byte allowed at the time whenAllowed gave";
    pacer.spend(allowed);
    total += allowed;
  }
  EXPECT_GE(total, 10u * kRate);
}

TEST(PacerTest, IdleTimeEarnsNoMoreThanTheBurst) {
  Pacer pacer(kRate, kBurst, kStart);
  pacer.spend(pacer.allowance(kStart));
  EXPECT_EQ(pacer.allowance(kStart + std::chrono::hours(24 * 365 * 100)), kBurst);
}

TEST(PacerTest, RefusesToSpendMoreThanAllowed) {
  Pacer pacer(kRate, kBurst, kStart);
  pacer.spend(pacer.allowance(kStart));
  EXPECT_EQ(pacer.allowance(kStart + milliseconds(1)), 0u);
  EXPECT_THROW(pacer.spend(1), std::logic_error);
}

}  // namespace
}  // namespace vdev
