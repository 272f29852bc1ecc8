// How a read waits, from the time limits the program set (COMMTIMEOUTS),
// with their Win32 meaning. Pure code: the backend's ReadFile follows the
// plan, and tests check the plan without a device.
//
//   MAXDWORD, 0, 0            return at once with what has arrived, perhaps
//                             nothing
//   MAXDWORD, MAXDWORD, C     (0 < C < MAXDWORD) return at once with what
//                             has arrived; on an idle line, as soon as
//                             anything arrives, or with nothing after C ms
//   anything else             return once the buffer is full, or when the
//                             total limit (multiplier * bytes asked +
//                             constant, if either is nonzero) has passed, or
//                             when, once a byte has come, no further byte
//                             came within the interval limit (if nonzero);
//                             with all three 0, only a full buffer (or a
//                             failure) ends the read
#pragma once

#include <chrono>
#include <optional>

#include "serial/CommApi.h"

namespace serial::posix {

struct ReadPlan {
  enum class Ends {
    AtOnce,        // one look, taking what has arrived
    AtFirstBytes,  // as soon as anything has arrived, or at the total limit
    WhenFull,      // a full buffer, the total limit or the interval limit
  };
  Ends ends = Ends::AtOnce;
  // From the call's start. Limits beyond INT_MAX ms (24 days) are cut to it.
  std::optional<std::chrono::milliseconds> total;
  // From the latest byte received, once one has been.
  std::optional<std::chrono::milliseconds> interval;
};

ReadPlan readPlanFor(const COMMTIMEOUTS& timeouts, DWORD bytesAsked);

}  // namespace serial::posix
