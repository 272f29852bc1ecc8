"""Runs one case of the Win32 serial tests under Wine, with COM1 on a
pseudo-terminal whose master tests/wine/pty_far_end.py holds and plays the
device on, as FAR_ENDS (and the case's comment in Win32PortTest.cpp) says.

usage: serial_on_pty.py --prefix PREFIX --exe kv36_win32_serial_tests.exe CASE
"""

import os
import sys
import termios

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(ROOT, "tests", "wine"))
from pty_far_end import ENQ, EOT, main  # noqa: E402

ALL_BYTES = bytes(range(256))
BURST = bytes(i * 7 % 251 for i in range(300_000))

# case: (far end, what it must have received by the end, what it answers ENQs with)
FAR_ENDS = {
    "OpensForReadingAndTakesTheWholeSetUp": ("silent", b""),
    "SendsEveryByteValueExactly": ("collect", ALL_BYTES),
    "ReceivesEveryByteValueExactly": ("answer", bytes([ENQ]), [ALL_BYTES]),
    "IdleReadReturnsAtOnceWithTheNewTimeouts": ("silent", b""),
    "MissingPortFailsTheOpen": ("no port", b""),
    "WriteOnlyHandleTakesTheSetUpAndSends_SkippedUnderWine": ("collect", b"a"),
    "AReadOnALineThatHungUpFails": ("hang up", bytes([EOT])),
    "WhatArrivesWakesTheWatchWithoutATimer": ("answer", bytes([ENQ]), [ALL_BYTES]),
    "ABurstWokenByItsDataArrivesWholeWithKeysWrittenDuringIt":
        ("answer", bytes([ENQ]) + b"abcdefghijklmnopqrst", [BURST]),
}


def line_settings_problems(slave):
    """What is not 9600 baud, 8 data bits, no parity, 1 stop bit on the line."""
    iflag, oflag, cflag, lflag, ispeed, ospeed, cc = termios.tcgetattr(slave)
    problems = []
    if ispeed != termios.B9600 or ospeed != termios.B9600:
        problems.append(f"speed is {ispeed}/{ospeed}, not B9600")
    if cflag & termios.CSIZE != termios.CS8:
        problems.append("not 8 data bits")
    if cflag & termios.PARENB:
        problems.append("parity on")
    if cflag & termios.CSTOPB:
        problems.append("2 stop bits")
    return problems


if __name__ == "__main__":
    sys.exit(main("Win32PortTest", FAR_ENDS,
                  {"OpensForReadingAndTakesTheWholeSetUp": line_settings_problems}))
