"""A private desktop for one test process: an Xvfb display, a session
D-Bus and the accessibility bus on it, as a screen reader would find them.

Nothing here uses the display, bus or runtime directory of whoever runs the
tests; the environment of this process is pointed at the private ones, so
that xdotool, python-xlib and pyatspi all talk to them."""

import os
import select
import shutil
import tempfile
import time
import warnings

import processes
from waiting import wait_until

SCREEN = "1024x768x24"

# Starting an X server or a bus takes well under a second; a loaded CI
# machine gets ample room.
_START_SECONDS = 30


def _read_line_from(fd, seconds, what):
    """Reads what a starting server prints on the pipe fd, up to a newline."""
    data = b""
    deadline = time.monotonic() + seconds
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        ready, _, _ = select.select([fd], [], [], max(0.0, left))
        if not ready:
            raise AssertionError(f"{what} did not start within {seconds} s")
        chunk = os.read(fd, 4096)
        if not chunk:
            raise AssertionError(f"{what} ended before saying where it is")
        data += chunk
    return data.decode().strip()


def _start_announcing(argv_for_fd, log_path, what):
    """Starts a server that writes its address to a descriptor it is given;
    returns the process and that address."""
    read_end, write_end = os.pipe()
    try:
        process = processes.start(argv_for_fd(write_end), log_path, pass_fds=[write_end])
    finally:
        os.close(write_end)
    try:
        return process, _read_line_from(read_end, _START_SECONDS, what)
    except BaseException:
        processes.stop(process)
        raise
    finally:
        os.close(read_end)


class Desktop:
    """Start with start(), end with stop(); stop() is safe after a partial start."""

    def __init__(self):
        self.directory = tempfile.mkdtemp(prefix="kv36-e2e-")
        self._servers = []

    def log_path(self, name):
        return os.path.join(self.directory, name + ".log")

    def start(self):
        runtime = os.path.join(self.directory, "runtime")
        os.mkdir(runtime, 0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime

        # -displayfd lets the server take the first free display number
        # itself, which no other server can race it for.
        xvfb, number = _start_announcing(
            lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", SCREEN,
                        "-nolisten", "tcp", "-noreset"],
            self.log_path("xvfb"), "Xvfb")
        self._servers.append(xvfb)
        os.environ["DISPLAY"] = ":" + number
        os.environ.pop("WAYLAND_DISPLAY", None)

        bus, address = _start_announcing(
            lambda fd: ["dbus-daemon", "--session", "--nofork", f"--print-address={fd}"],
            self.log_path("session-bus"), "the session D-Bus")
        self._servers.append(bus)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        # An accessibility bus named outright would win over the one found
        # through the session bus.
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)

        launcher = processes.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                   self.log_path("at-spi-bus"))
        self._servers.append(launcher)
        # The test and the program both find the bus the usual way, through
        # the session bus, once the launcher is on it.
        wait_until(self._accessibility_bus_address, _START_SECONDS, "the accessibility bus")

    def _accessibility_bus_address(self):
        with warnings.catch_warnings():
            # The gi loader warns on import about a detail of its own.
            warnings.simplefilter("ignore", ImportWarning)
            from gi.repository import Gio, GLib
        if any(server.poll() is not None for server in self._servers):
            raise AssertionError("a desktop server ended while starting: see " + self.directory)
        try:
            session = Gio.DBusConnection.new_for_address_sync(
                os.environ["DBUS_SESSION_BUS_ADDRESS"],
                Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
            try:
                reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                          "GetAddress", None, GLib.VariantType("(s)"),
                                          Gio.DBusCallFlags.NO_AUTO_START, 2000, None)
            finally:
                session.close_sync(None)
        except GLib.Error:
            return None  # not on the bus yet
        return reply.unpack()[0]

    def stop(self):
        for server in reversed(self._servers):
            processes.stop(server)
        self._servers.clear()

    def remove_files(self):
        shutil.rmtree(self.directory, ignore_errors=True)
