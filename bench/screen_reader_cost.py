#!/usr/bin/python3
"""What kv36 costs while a screen reader listens: its CPU idle, under a
stream at the line's rate, and in a burst, with accessibility on and a
listener on the accessibility bus for every object event, as a screen
reader has. Run it on two builds to see what announcing new text adds.

Steps, for each program given:
- idle: 30 s with nothing arriving;
- line rate: 15 s of 40-byte lines at 9600 baud (960 bytes a second);
- burst: 65 000 lines of 34 bytes written at once; the time until kv36
  has been idle for half a second again, that half second left out
  (the announcements are counted for 4 s more).
Each prints kv36's CPU (user + system, from /proc) and the announcements
heard (object:state-changed:showing from objects of role notification).

usage: scripts/without-console bench/screen_reader_cost.py KV36 [KV36 ...]"""

import os
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import processes  # noqa: E402
from accessibility_events import EventRecorder  # noqa: E402
from desktop import Desktop  # noqa: E402
from far_end import PtyFarEnd  # noqa: E402
from kv36_program import Kv36  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
EVENTS = ["object:"]


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def write_all(pty, data, events):
    import select
    view = memoryview(data)
    while view:
        select.select([], [pty.master], [], 0.05)
        try:
            view = view[os.write(pty.master, view):]
        except BlockingIOError:
            pass
        events.pump(0)


def measure(program, directory):
    pty = PtyFarEnd()
    kv36 = Kv36(program, pty.path, os.path.join(directory, "kv36.log"))
    try:
        kv36.focus_for_typing()
        events = EventRecorder(kv36.pid, EVENTS)
        events.pump(2)
        events.take()

        start = cpu_seconds(kv36.pid)
        events.pump(30)
        idle = (cpu_seconds(kv36.pid) - start) / 30
        heard = len([e for e in events.take() if e.role == "notification" and e.detail1 == 1])
        print(f"  idle: {idle * 100:.2f} % of a CPU, {heard} announcements")

        line = b"reading 00001 value 123.456 units ok\r\n"
        start_cpu, began = cpu_seconds(kv36.pid), time.monotonic()
        sent = 0
        while time.monotonic() - began < 15:
            due = began + sent / 960
            if time.monotonic() >= due:
                pty.write(line)
                sent += len(line)
            events.pump(0.005)
        used = cpu_seconds(kv36.pid) - start_cpu
        said = [e.name for e in events.take() if e.role == "notification" and e.detail1 == 1]
        print(f"  line rate: {used / 15 * 100:.2f} % of a CPU, {len(said)} announcements"
              + (f", the first {said[0]!r}" if said else ""))

        burst = b"".join((b"line %06d of the burst......" % i)[:32] + b"\r\n" for i in range(65000))
        start_cpu, began = cpu_seconds(kv36.pid), time.monotonic()
        write_all(pty, burst, events)
        quiet_since, last = time.monotonic(), cpu_seconds(kv36.pid)
        while time.monotonic() - quiet_since < 0.5:
            events.pump(0.05)
            now = cpu_seconds(kv36.pid)
            if now != last:
                last, quiet_since = now, time.monotonic()
        took = quiet_since - began
        # The summary of a flood may come a few seconds after the flood.
        events.pump(4)
        said = [e.name for e in events.take() if e.role == "notification" and e.detail1 == 1]
        print(f"  burst of 2.2 MB: busy {took:.2f} s, {last - start_cpu:.2f} s of CPU, "
              f"{len(said)} announcements {said[:4]!r}")
        events.stop()
    finally:
        kv36.stop()
        pty.close()


def main():
    programs = [os.path.abspath(p) for p in sys.argv[1:]]
    if not programs:
        sys.exit(__doc__)
    processes.become_subreaper()
    desktop = Desktop()
    try:
        desktop.start()
        for program in programs:
            print(program)
            measure(program, desktop.directory)
    finally:
        desktop.stop()
        processes.kill_descendants()
        desktop.remove_files()


if __name__ == "__main__":
    main()
