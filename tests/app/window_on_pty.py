"""Runs one case of the main window's tests on a pseudo-terminal under Wine
(PtyWin32Test.cpp), with COM1 on a pseudo-terminal whose master
tests/wine/pty_far_end.py holds and plays the device on, as FAR_ENDS (and
the case's comment) says.

usage: window_on_pty.py --prefix PREFIX --exe app_pty_tests.exe CASE
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "wine"))
from pty_far_end import ENQ, main  # noqa: E402

# The same as kPieces and LettersBurst() in PtyWin32Test.cpp.
PIECES = [b"one;", b"two;", b"x" * 3000]
LETTERS_BURST = bytes(ord("A") + i % 26 for i in range(300_000))

# case: (far end, what it must have received by the end, what it answers ENQs with)
FAR_ENDS = {
    "WhatArrivesShowsWithoutATick": ("answer", bytes([ENQ]) * len(PIECES), PIECES),
    "ABurstWokenByItsDataArrivesWholeWithKeysTypedDuringIt":
        ("answer", bytes([ENQ]) + b"abcdefghijklmnopqrst", [LETTERS_BURST]),
}

if __name__ == "__main__":
    sys.exit(main("PtyWin32WindowTest", FAR_ENDS))
