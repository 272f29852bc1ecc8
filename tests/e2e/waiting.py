"""Bounded waits: every wait in the end-to-end tests polls a condition until
a deadline, so that a slow machine only makes a test slower, and a fault
makes it fail with the name of what never happened instead of hanging."""

import time

# Polls are frequent enough that a test is not held up noticeably, and rare
# enough not to load a two-core machine that also runs an instrumented
# program.
POLL_SECONDS = 0.05


class WaitTimeout(AssertionError):
    """A condition did not come true in time; the message says which."""


def wait_until(condition, seconds, what):
    """Calls condition() until it returns something true and returns that.

    Raises WaitTimeout, naming `what`, when `seconds` pass first. An exception
    from condition() is not swallowed: it is a fault of its own."""
    deadline = time.monotonic() + seconds
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"gave up after {seconds:g} s waiting for {what}")
        time.sleep(POLL_SECONDS)


def hold_for(seconds, check):
    """Calls check() repeatedly for `seconds`; check raises on a fault."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        check()
        time.sleep(POLL_SECONDS)


def wait_for_value(read, expected, seconds, what):
    """Calls read() until it returns expected; when `seconds` pass first,
    fails showing the last value read next to the one expected."""
    last = []

    def matches():
        last[:] = [read()]
        return last[0] == expected

    try:
        wait_until(matches, seconds, what)
    except WaitTimeout as timeout:
        raise WaitTimeout(f"{timeout}\n  last seen: {last[0]!r}\n  expected:  {expected!r}") from None
