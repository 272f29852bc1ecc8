"""Runs one case of a Windows test program under Wine, with COM1 on a
pseudo-terminal whose master this module holds and plays the device on.

Each test program has a runner beside it (tests/serial/win32/serial_on_pty.py,
tests/app/window_on_pty.py) with a table of its cases' far ends:

    case: (mode, what the far end must have received by the end, answers)

and, for some cases, a check of the line afterwards. The modes:

    silent    the far end sends nothing
    collect   it keeps what arrives, and sends nothing
    answer    at each ENQ (0x05) that arrives it sends the next of `answers`,
              from a thread of its own, so that what the program sends
              meanwhile is still taken in
    hang up   once an EOT (0x04) has come it closes the master, which hangs
              the line up as pulling a USB adapter does
    no port   COM1 leads to a directory: there is no port to open

The case passes when the test program passes (or skips, and says so) and
the far end received exactly what the table expects.
"""

import argparse
import os
import queue
import select
import signal
import subprocess
import sys
import threading
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import wineprefix  # noqa: E402

ENQ = 0x05
EOT = 0x04


class FarEnd(threading.Thread):
    """The device on the master, in one of the modes above."""

    def __init__(self, master, mode, answers):
        super().__init__(daemon=True)
        self.master, self.mode = master, mode
        self.answers = list(answers)
        self.received = bytearray()
        self.stopping = threading.Event()
        self.hung_up = False
        self.replies = queue.Queue()
        self.writer = threading.Thread(target=self._write_replies, daemon=True)

    def run(self):
        self.writer.start()
        answered = 0
        while not self.stopping.is_set():
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 4096)
            except OSError:  # no slave open at the moment
                time.sleep(0.05)
                continue
            self.received += chunk
            if self.mode == "answer":
                for _ in range(chunk.count(ENQ)):
                    if answered < len(self.answers):
                        self.replies.put(self.answers[answered])
                        answered += 1
            if self.mode == "hang up" and EOT in chunk:
                os.close(self.master)
                self.hung_up = True
                return

    def _write_replies(self):
        while True:
            reply = memoryview(self.replies.get())
            try:
                while reply:
                    reply = reply[os.write(self.master, reply):]
            except OSError:  # the run is over
                return


def run_case(prefix, exe, test, mode, expected, answers=(), check_line=None):
    """Runs the test program's one test (Suite.Case) against a far end;
    returns the problems found. check_line(slave), if given, returns what
    is wrong with the line's settings afterwards."""
    master, slave = os.openpty()
    # Raw before Wine opens it, or XON and XOFF would never arrive.
    tty.setraw(slave)
    slave_path = os.ttyname(slave)
    target = wineprefix.no_port(prefix) if mode == "no port" else slave_path
    far_end = FarEnd(master, mode, answers)
    try:
        wineprefix.point_com1(prefix, target)
        wineprefix.start(prefix)
        wineprefix.check_com1(prefix, target)
        far_end.start()
        env = dict(os.environ, KV36_WINE_COM1=target)
        result = subprocess.run(
            [os.path.join(ROOT, "tests", "wine", "run-wine"), prefix, exe, f"--gtest_filter={test}"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            timeout=120)
        time.sleep(0.3)  # the last bytes on their way
        far_end.stopping.set()
        far_end.join()
        output = result.stdout.decode(errors="replace")
        print(output, end="")
        problems = []
        if "[==========] 1 test from" not in output:
            problems.append("the case did not run")
        if result.returncode < 0:
            # The Unix process of Wine itself was ended by a signal, not by
            # the program's own exit status or an exception Wine reported.
            ended = "after the case passed" if "[  PASSED  ] 1 test" in output else "before the case passed"
            problems.append(f"Wine's process for the test program was ended by "
                            f"{signal.Signals(-result.returncode).name} {ended}")
        elif result.returncode != 0:
            problems.append(f"the test program failed (exit status {result.returncode})")
        if bytes(far_end.received) != expected:
            problems.append(f"the far end received {_shown(far_end.received)}, not {_shown(expected)}")
        if check_line is not None:
            problems += check_line(slave)
        return problems
    finally:
        far_end.stopping.set()
        # The wineserver has the line open; it goes before the pty does.
        wineprefix.stop(prefix)
        if not far_end.hung_up:
            os.close(master)
        os.close(slave)


def _shown(data):
    data = bytes(data)
    return repr(data) if len(data) <= 300 else f"{len(data)} bytes starting {data[:100]!r}"


def main(suite, far_ends, line_checks=None):
    """The command line of a runner: --prefix PREFIX --exe PROGRAM.exe CASE,
    for the cases of `suite` in the table `far_ends`."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("case", choices=sorted(far_ends))
    args = parser.parse_args()
    mode, expected, *answers = far_ends[args.case]
    problems = run_case(os.path.abspath(args.prefix), args.exe, f"{suite}.{args.case}", mode, expected,
                        answers[0] if answers else (), (line_checks or {}).get(args.case))
    for problem in problems:
        print(f"{os.path.basename(sys.argv[0])}: {problem}", file=sys.stderr)
    return 1 if problems else 0
