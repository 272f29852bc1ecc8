#!/usr/bin/env python3
"""Measures one serial terminal program on a pseudo-terminal of its own,
under the X display named in DISPLAY, as bench/compare drives it.

The helper holds the pty's master: it is the device at the far end of the
line. It starts the program (its command has {port} in place of the pty's
path), waits for its window and its port, and then measures:

  - keystroke to wire: a real X key event (XTEST, through xdotool's own
    library, libxdo) into the focused window, timed until the byte can be
    read on the master;
  - key to its echo on screen: the same key event, the far end writing the
    byte back as soon as it reads it, as a device that echoes does, timed
    until the received view's pixels change (the view's last line read
    from the X server again 0.1 ms after each read);
  - CPU (utime + stime from /proc/PID/stat) over a spell of idling with the
    port open, and over a spell of a steady 960 bytes a second from the far
    end, the rate of a 9600 baud 8N1 line;
  - with --feed-only, in a fresh start: the resident size (VmRSS) before
    and after a fixed amount of received text;
  - with --burst-only, in a fresh start: a burst written as fast as the
    line takes it, timed until the line has taken its last byte (the
    program has read it out of the port but for what the pty holds, about
    12 kB) and until the window stops changing.

It prints one "name value" line per figure, for bench/compare to tabulate.
Anything that goes wrong (no window, no port, a key that never arrives)
ends it with a message naming what failed and exit status 1.
"""

import argparse
import ctypes
import errno
import fcntl
import glob
import math
import os
import random
import select
import signal
import subprocess
import sys
import threading
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
LINE_RATE = 960  # bytes a second at 9600 baud, 10 bits to a byte
# Seconds between the reads of the view that look for a key's echo.
ECHO_LOOK_STEP = 0.0001
TEXT = b"The quick brown fox jumps over the lazy dog 0123456789\r\n"


class Failure(Exception):
    pass


class FarEnd:
    """The pty: the program gets the slave's path, this end holds the
    master. While no process has the slave open the master polls POLLHUP
    and reads EIO; bytes written before the slave's close stay readable."""

    def __init__(self):
        self.master, slave = os.openpty()
        self.port = os.ttyname(slave)
        os.close(slave)
        flags = fcntl.fcntl(self.master, fcntl.F_GETFL)
        fcntl.fcntl(self.master, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        self.poller = select.poll()
        self.poller.register(self.master, select.POLLIN)

    def slave_open(self):
        return not any(ev & select.POLLHUP for _, ev in self.poller.poll(0))

    def read_waiting(self):
        """Everything the program has sent so far."""
        got = b""
        while True:
            try:
                chunk = os.read(self.master, 4096)
            except OSError as error:
                if error.errno in (errno.EAGAIN, errno.EIO):
                    return got
                raise
            if not chunk:
                return got
            got += chunk

    def wait_bytes(self, count, limit):
        """Reads until count bytes have come or limit seconds passed."""
        deadline = time.perf_counter() + limit
        got = b""
        while len(got) < count:
            left = deadline - time.perf_counter()
            if left <= 0:
                break
            events = self.poller.poll(max(1, int(left * 1000)) if not got else 1)
            got += self.read_waiting()
            # With the slave closed for a moment (a send reopening its
            # port), poll answers POLLHUP at once: don't spin on it.
            if any(ev & select.POLLHUP and not ev & select.POLLIN for _, ev in events):
                time.sleep(0.00005)
        return got

    def write_some(self, data):
        """Writes what the line takes now; returns how many bytes it took."""
        try:
            return os.write(self.master, data)
        except OSError as error:
            if error.errno in (errno.EAGAIN, errno.EIO):
                return 0
            raise


class Keyboard:
    """Key events through XTEST, by xdotool's library, into whichever
    window has the focus, exactly as `xdotool key` sends them."""

    CURRENT_WINDOW = 0

    def __init__(self):
        self.lib = ctypes.CDLL("libxdo.so.3")
        self.lib.xdo_new.restype = ctypes.c_void_p
        self.lib.xdo_new.argtypes = [ctypes.c_char_p]
        self.lib.xdo_send_keysequence_window.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p, ctypes.c_uint]
        self.xdo = self.lib.xdo_new(None)
        if not self.xdo:
            raise Failure("libxdo cannot open the display " + os.environ.get("DISPLAY", "(unset)"))

    def press(self, key):
        # A delay of 0: the press and the release go out back to back.
        if self.lib.xdo_send_keysequence_window(self.xdo, self.CURRENT_WINDOW, key.encode(), 0) != 0:
            raise Failure("libxdo could not send the key " + key)


class XImage(ctypes.Structure):
    """The head of Xlib's XImage, as far as the pixels."""
    _fields_ = [(name, ctypes.c_int) for name in ("width", "height", "xoffset", "format")] + [
        ("data", ctypes.c_void_p)] + [
        (name, ctypes.c_int) for name in ("byte_order", "bitmap_unit", "bitmap_bit_order", "bitmap_pad",
                                          "depth", "bytes_per_line", "bits_per_pixel")]


class Box:
    """A rectangle of pixels, both ends included."""

    def __init__(self, left, top, right, bottom):
        self.left, self.top, self.right, self.bottom = left, top, right, bottom

    def __repr__(self):
        return f"{self.right - self.left + 1}x{self.bottom - self.top + 1}+{self.left}+{self.top}"

    def union(self, other):
        if other is None:
            return self
        return Box(min(self.left, other.left), min(self.top, other.top),
                   max(self.right, other.right), max(self.bottom, other.bottom))

    def holds_columns_of(self, other):
        return self.left <= other.left and other.right <= self.right


class Screen:
    """What a window shows, read from the X server (GetImage) through
    Xlib, on a connection of its own."""

    ALL_PLANES = ~0 & 0xFFFFFFFF
    Z_PIXMAP = 2

    def __init__(self, window):
        self.lib = ctypes.CDLL("libX11.so.6")
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XGetImage.restype = ctypes.POINTER(XImage)
        self.lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.lib.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.display = self.lib.XOpenDisplay(None)
        if not self.display:
            raise Failure("Xlib cannot open the display " + os.environ.get("DISPLAY", "(unset)"))
        self.window = window
        status, out = xdotool("getwindowgeometry", "--shell", str(window))
        if status != 0:
            raise Failure(f"xdotool could not tell the size of window {window}")
        geometry = dict(line.split("=", 1) for line in out.split())
        self.whole = Box(0, 0, int(geometry["WIDTH"]) - 1, int(geometry["HEIGHT"]) - 1)

    def read(self, box):
        """The box's pixels, row after row, 4 bytes a pixel."""
        width, height = box.right - box.left + 1, box.bottom - box.top + 1
        image = self.lib.XGetImage(self.display, self.window, box.left, box.top, width, height,
                                   self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            raise Failure(f"could not read the pixels of window {self.window} at {box}")
        try:
            stride, row = image.contents.bytes_per_line, width * 4
            if image.contents.bits_per_pixel != 32:
                raise Failure(f"the display has {image.contents.bits_per_pixel} bits a pixel, not 32")
            data = ctypes.string_at(image.contents.data, stride * height)
        finally:
            self.lib.XDestroyImage(image)
        return data if stride == row else b"".join(data[y * stride:y * stride + row] for y in range(height))

    def changed(self, before, after, ignore=None):
        """The box around the pixels of the whole window that differ
        between two reads of it, leaving out those in ignore; None if none
        differ."""
        row = (self.whole.right + 1) * 4
        found = None
        for y in range(self.whole.bottom + 1):
            old, new = before[y * row:(y + 1) * row], after[y * row:(y + 1) * row]
            if old == new:
                continue
            if ignore is not None and ignore.top <= y <= ignore.bottom:
                blank = bytes(4 * (ignore.right - ignore.left + 1))
                old = old[:4 * ignore.left] + blank + old[4 * (ignore.right + 1):]
                new = new[:4 * ignore.left] + blank + new[4 * (ignore.right + 1):]
            difference = int.from_bytes(old, "big") ^ int.from_bytes(new, "big")
            if not difference:
                continue
            first = (row - (difference.bit_length() + 7) // 8) // 4
            last = (row - 1 - ((difference & -difference).bit_length() - 1) // 8) // 4
            found = Box(first, y, last, y).union(found)
        return found


def cpu_seconds(pid):
    """utime + stime of the whole process (all its threads)."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # fields[0] is field 3 (state); utime and stime are fields 14 and 15.
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def run_seconds(pid):
    """Time on a CPU of all the process's threads, to the nanosecond, from
    the scheduler's own account (/proc/PID/task/*/schedstat)."""
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as schedstat:
                total += int(schedstat.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total / 1e9


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise Failure(f"no VmRSS for process {pid}")


def xdotool(*args):
    done = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=30)
    return done.returncode, done.stdout.strip()


def wait_for_window(program, name, limit):
    """The id of the program's first visible window whose title matches
    the regular expression name, searched every 10 ms (each search an
    xdotool run)."""
    deadline = time.perf_counter() + limit
    while time.perf_counter() < deadline:
        if program.poll() is not None:
            raise Failure(f"the program ended (status {program.returncode}) before showing a window")
        status, out = xdotool("search", "--onlyvisible", "--pid", str(program.pid), "--name", name)
        if status == 0 and out:
            return int(out.split()[0])
        time.sleep(0.01)
    raise Failure(f"no window titled /{name}/ within {limit} s")


def wait_for(condition, limit, what):
    deadline = time.perf_counter() + limit
    while not condition():
        if time.perf_counter() > deadline:
            raise Failure(what)
        time.sleep(0.005)


def percentile(sorted_values, fraction):
    """Nearest-rank percentile of a sorted list."""
    rank = max(1, math.ceil(fraction * len(sorted_values)))
    return sorted_values[rank - 1]


class Session:
    """One run of the program on its own pty."""

    def __init__(self, args):
        self.line = FarEnd()
        command = [part.replace("{port}", self.line.port) for part in args.command]
        for setting in args.write:
            path, _, text = setting.partition("=")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as written:
                written.write(text.replace("{port}", self.line.port))
        environment = dict(os.environ)
        for setting in args.env:
            name, _, value = setting.partition("=")
            environment[name] = value.replace("{port}", self.line.port)
        self.log = open(args.log, "ab") if args.log else subprocess.DEVNULL
        self.start = time.perf_counter()
        self.program = subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=self.log)
        self.pid = self.program.pid
        self.window = wait_for_window(self.program, args.title, 15)
        self.shown_after = time.perf_counter() - self.start
        if args.open_signal:
            # A program that lets go of a port it takes for unplugged (one
            # it cannot find among the system's devices, as a pty is not)
            # is asked to open it again as its scripts would ask it.
            wait_for(lambda: not self.line.slave_open(), 5, "the program never let go of its port")
            os.kill(self.pid, getattr(signal, "SIG" + args.open_signal))
        wait_for(self.line.slave_open, 5, "the program showed its window but never opened its port")

    def close(self):
        self.program.terminate()
        try:
            self.program.wait(5)
        except subprocess.TimeoutExpired:
            self.program.kill()
            self.program.wait()
        os.close(self.line.master)
        if self.log is not subprocess.DEVNULL:
            self.log.close()

    def focus(self):
        status, _ = xdotool("windowfocus", "--sync", str(self.window))
        if status != 0:
            raise Failure(f"xdotool could not focus window {self.window}")

    def keystrokes(self, count, report):
        """Times count keys from the X event to the byte on the master.
        Keys come 20 to 80 ms apart, at random, so that they fall at every
        point of a program's own timer cycle."""
        keyboard = Keyboard()
        self.focus()
        self.line.read_waiting()
        # One key first, untimed, to see that keys reach the port at all.
        keyboard.press("a")
        if self.line.wait_bytes(1, 3) != b"a":
            raise Failure("a key typed into the focused window did not reach the port")
        chance = random.Random(36)
        delays = []
        for _ in range(count):
            time.sleep(chance.uniform(0.02, 0.08))
            stray = self.line.read_waiting()
            if stray:
                raise Failure(f"the program sent {stray!r} unasked")
            began = time.perf_counter()
            keyboard.press("a")
            got = self.line.wait_bytes(1, 2)
            ended = time.perf_counter()
            if got != b"a":
                raise Failure(f"a key gave {got!r} on the wire instead of b'a'")
            delays.append(ended - began)
        delays.sort()
        report("keys", count)
        report("key_median_ms", 1e3 * percentile(delays, 0.5))
        report("key_p95_ms", 1e3 * percentile(delays, 0.95))
        report("key_max_ms", 1e3 * delays[-1])

    def echoes(self, count, report):
        """Times count keys from the X event to their echo on screen: the
        far end writes each byte back as soon as it reads it, and the
        received view's last line is read again 0.1 ms after each read
        until it changes. Keys come 20 to 80 ms after the last echo showed,
        at random. A figure is the time to the end of the first read that
        showed the echo, so it is late by up to that tenth of a millisecond
        and a read. (Reads 1 ms apart, as earlier runs made them, put the
        echo of a program that shows it within a millisecond of the wire
        at the second read after it, about 1.2 ms after the wire, whatever
        the program did.)"""
        keyboard = Keyboard()
        self.focus()
        self.line.read_waiting()
        screen = Screen(self.window)
        line = self.last_line(screen)
        chance = random.Random(24)
        delays = []
        for _ in range(count):
            time.sleep(chance.uniform(0.02, 0.08))
            stray = self.line.read_waiting()
            if stray:
                raise Failure(f"the program sent {stray!r} unasked")
            shown = screen.read(line)
            began = time.perf_counter()
            keyboard.press("a")
            got = self.line.wait_bytes(1, 2)
            if got != b"a":
                raise Failure(f"a key gave {got!r} on the wire instead of b'a'")
            if self.line.write_some(got) != 1:
                raise Failure("the line did not take the echo")
            while screen.read(line) == shown:
                ended = time.perf_counter()
                if ended - began > 2:
                    raise Failure(f"a key's echo did not show in {line} within 2 s")
                time.sleep(max(0.0, ECHO_LOOK_STEP - (time.perf_counter() - ended)))
            delays.append(time.perf_counter() - began)
        delays.sort()
        report("echoes", count)
        report("echo_median_ms", 1e3 * percentile(delays, 0.5))
        report("echo_p95_ms", 1e3 * percentile(delays, 0.95))
        report("echo_max_ms", 1e3 * delays[-1])

    def last_line(self, screen):
        """Finds, from what the far end's bytes change in the window, the
        received view's line that the next bytes go to: wide as the view's
        text, high as what one byte changed. Fails if it changes with
        nothing arriving (a blinking cursor, say), which would pass for an
        echo."""
        # What changes by itself (a text cursor blinking elsewhere) is left
        # out of what the bytes change.
        first, restless = screen.read(screen.whole), None
        for _ in range(30):
            time.sleep(0.05)
            change = screen.changed(first, screen.read(screen.whole))
            if change is not None:
                restless = change.union(restless)
        # Text enough to fill the view, so that from here on it scrolls and
        # new bytes always go to its last line.
        before = screen.read(screen.whole)
        self.send_all(b"M" * 2410)
        filled = self.settled(screen, before, restless)
        text = screen.changed(before, filled, restless)
        if text is None:
            raise Failure("text from the far end changed nothing in the window")
        self.send_all(b"a")
        probed = self.settled(screen, filled, restless)
        byte = screen.changed(filled, probed, restless)
        if byte is None or not text.holds_columns_of(byte):
            raise Failure(f"one byte from the far end changed {byte}, not within the text at {text}")
        line = Box(text.left, byte.top, text.right, byte.bottom)
        still, whole = screen.read(line), screen.read(screen.whole)
        for _ in range(150):
            time.sleep(0.01)
            if screen.read(line) != still:
                moved = screen.changed(whole, screen.read(screen.whole))
                raise Failure(f"the view's last line {line} changes with nothing arriving (at {moved})")
        return line

    def settled(self, screen, before, ignore):
        """The window once it has changed from before and then stayed the
        same (but for ignore) for 300 ms; at most 5 s."""
        deadline = time.perf_counter() + 5
        last, same_since = before, None
        while time.perf_counter() < deadline:
            time.sleep(0.02)
            now = screen.read(screen.whole)
            if screen.changed(last, now, ignore) is None:
                if last is not before and same_since is not None and time.perf_counter() - same_since >= 0.3:
                    return now
            else:
                last, same_since = now, time.perf_counter()
        raise Failure("the window did not settle within 5 s of bytes from the far end")

    def send_all(self, data):
        sent = 0
        while sent < len(data):
            wrote = self.line.write_some(data[sent:])
            sent += wrote
            if wrote == 0:
                select.select([], [self.line.master], [], 0.01)

    def idle_cpu(self, seconds, report):
        cpu, run = cpu_seconds(self.pid), run_seconds(self.pid)
        time.sleep(seconds)
        if not self.line.slave_open():
            raise Failure("the port was closed while idling")
        report("idle_seconds", seconds)
        report("idle_cpu_ms", 1e3 * (cpu_seconds(self.pid) - cpu))
        report("idle_run_ms", 1e3 * (run_seconds(self.pid) - run))

    def stream_cpu(self, seconds, report):
        """A steady 960 bytes a second, 8 bytes every 1/120 s, each write
        due at its own time so that the rate does not drift."""
        chunk, interval = 8, 8 / LINE_RATE
        data = TEXT * (int(LINE_RATE * seconds) // len(TEXT) + 2)
        offered = int(LINE_RATE * seconds)
        taken = refused = 0
        cpu, run = cpu_seconds(self.pid), run_seconds(self.pid)
        began = time.perf_counter()
        for i in range(offered // chunk):
            due = began + i * interval
            pause = due - time.perf_counter()
            if pause > 0:
                time.sleep(pause)
            piece = data[i * chunk:(i + 1) * chunk]
            wrote = self.line.write_some(piece)
            taken += wrote
            refused += len(piece) - wrote
        # The spell ends when the last write was due; what the program
        # still has to do with it is counted too, up to one interval later.
        time.sleep(max(0.0, began + seconds - time.perf_counter()))
        report("stream_seconds", seconds)
        report("stream_bytes_offered", offered)
        report("stream_bytes_refused", refused)
        report("stream_cpu_ms", 1e3 * (cpu_seconds(self.pid) - cpu))
        report("stream_run_ms", 1e3 * (run_seconds(self.pid) - run))

    def feed(self, total, chunk, interval, report):
        """Sends total bytes of text, chunk bytes every interval seconds (or
        as fast as the line takes them when interval is 0), then waits for
        the program to have taken them, and reads its resident size."""
        data = (TEXT * (total // len(TEXT) + 1))[:total]
        report("rss_start_kib", rss_kib(self.pid))
        began = time.perf_counter()
        sent = 0
        while sent < total:
            if interval > 0:
                pause = began + (sent // chunk) * interval - time.perf_counter()
                if pause > 0:
                    time.sleep(pause)
            wrote = self.line.write_some(data[sent:sent + chunk])
            sent += wrote
            if wrote == 0:
                select.select([], [self.line.master], [], 0.01)
        handed_over = time.perf_counter()
        self.settle(handed_over)
        report("feed_bytes", total)
        report("feed_seconds", handed_over - began)
        report("rss_after_feed_kib", rss_kib(self.pid))

    def burst(self, total, report):
        """Writes total bytes of numbered lines of text as fast as the line
        takes them, the window read from the X server meanwhile, again and
        again, on a thread of its own. The read-out ends when the last
        write returns; the view is stable at the last read that differed
        from the one before, once nothing has changed for `still` seconds
        (what changes by itself, a blinking cursor, left out)."""
        still, limit = 2.0, 60.0
        screen = Screen(self.window)
        restless = None
        first = screen.read(screen.whole)
        for _ in range(30):
            time.sleep(0.05)
            restless = screen.changed(first, screen.read(screen.whole)) or restless
        # Numbered lines, so that each screenful differs from the last one
        # even where a view no longer scrolls (a full scroll-back).
        lines = (b"%06d %s" % (number, TEXT) for number in range(total // len(TEXT) + 1))
        data = memoryview(b"".join(lines)[:total])
        changes = []
        done = threading.Event()

        def watch():
            last = screen.read(screen.whole)
            while not done.is_set():
                now = screen.read(screen.whole)
                if now != last and screen.changed(last, now, restless) is not None:
                    changes.append(time.perf_counter())
                last = now
                time.sleep(0.002)

        watcher = threading.Thread(target=watch, daemon=True)
        watcher.start()
        run = run_seconds(self.pid)
        began = time.perf_counter()
        sent = 0
        while sent < total:
            wrote = self.line.write_some(data[sent:])
            sent += wrote
            if wrote == 0:
                select.select([], [self.line.master], [], 0.01)
            if time.perf_counter() - began > limit:
                done.set()
                raise Failure(f"the line took only {sent} of {total} bytes of a burst within {limit:.0f} s")
        taken = time.perf_counter()
        run_to_taken = run_seconds(self.pid) - run
        while True:
            time.sleep(0.05)
            moment = time.perf_counter()
            last = changes[-1] if changes else began
            if moment - max(last, taken) >= still:
                break
            if moment - began > limit:
                done.set()
                raise Failure(f"the window kept changing for {limit:.0f} s after a burst")
        done.set()
        watcher.join()
        if not changes:
            raise Failure("a burst changed nothing in the window")
        report("burst_bytes", total)
        report("burst_readout_ms", 1e3 * (taken - began))
        report("burst_stable_ms", 1e3 * (changes[-1] - began))
        report("burst_run_ms", 1e3 * run_to_taken)

    def settle(self, handed_over):
        """Waits until the program has taken in what the line still holds.
        The program is busy (over a fifth of a core) while data is waiting:
        it reads, wraps and draws. The wait ends once it has been quiet for
        a second, and no sooner than two seconds after the last byte was
        handed over, which is six polls of a program that polls every
        300 ms: enough for the backlog of at most two polls that a feed at
        its own rate can leave."""
        last = cpu_seconds(self.pid)
        quiet_from = handed_over
        while True:
            time.sleep(0.1)
            now, cpu = time.perf_counter(), cpu_seconds(self.pid)
            if cpu - last > 0.02:
                quiet_from = now
            last = cpu
            if now - quiet_from >= 1 and now - handed_over >= 2:
                return


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--title", required=True, help="a regular expression for the main window's title")
    parser.add_argument("--env", action="append", default=[], help="NAME=VALUE for the program; {port} is the pty")
    parser.add_argument("--write", action="append", default=[], metavar="FILE=TEXT",
                        help="writes TEXT ({port} being the pty) to FILE before the start, such as a configuration")
    parser.add_argument("--log", help="a file for the program's output")
    parser.add_argument("--open-signal", metavar="NAME",
                        help="a signal (USR1) that makes the program open its port, sent once it has shown "
                             "its window and let go of the port")
    parser.add_argument("--keys", type=int, default=200)
    parser.add_argument("--echoes", type=int, default=200, help="keys echoed by the far end, timed to the screen")
    parser.add_argument("--idle", type=float, default=30)
    parser.add_argument("--stream", type=float, default=30)
    parser.add_argument("--feed-only", type=int, metavar="BYTES",
                        help="only feed this much text and read the resident size")
    parser.add_argument("--burst-only", type=int, metavar="BYTES",
                        help="only send a burst of this much text at once, and time its read-out")
    parser.add_argument("--feed-chunk", type=int, default=4096)
    parser.add_argument("--feed-interval", type=float, default=0.0,
                        help="seconds between chunks; 0 for as fast as the line takes them")
    parser.add_argument("command", nargs="+", help="the program; {port} is the pty's path")
    args = parser.parse_args()

    def report(name, value):
        print(f"{name} {value:.3f}" if isinstance(value, float) else f"{name} {value}", flush=True)

    session = None
    try:
        session = Session(args)
        report("shown_after_ms", 1e3 * session.shown_after)
        if args.burst_only:
            session.burst(args.burst_only, report)
        elif args.feed_only:
            session.feed(args.feed_only, args.feed_chunk, args.feed_interval, report)
        else:
            session.keystrokes(args.keys, report)
            if args.echoes:
                session.echoes(args.echoes, report)
            session.idle_cpu(args.idle, report)
            session.stream_cpu(args.stream, report)
    except Failure as failure:
        print(f"measure_terminal: {' '.join(args.command)}: {failure}", file=sys.stderr)
        return 1
    finally:
        if session is not None:
            session.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
