"""Real input on the private X display: key and mouse events through the
XTEST extension (xdotool), as a user's keyboard and mouse make them, and the
close request that a window manager sends when its close box is clicked."""

import re
import subprocess

# xdotool answers at once; the limit only keeps a wedged server from
# hanging a test.
_XDOTOOL_SECONDS = 30

# A short pause between keys, as a fast typist leaves; the program handles
# each key fully (its write on the port) before the next.
KEY_DELAY_MS = 40


def _xdotool(*args):
    done = subprocess.run(["xdotool", *args], capture_output=True, text=True,
                          timeout=_XDOTOOL_SECONDS)
    if done.returncode != 0:
        raise AssertionError(f"xdotool {' '.join(args)} failed: {done.stderr.strip()}")
    return done.stdout


def visible_windows(pid, caption):
    """X window ids of the process's mapped windows with exactly this title."""
    # xdotool search fails when nothing matches, which is an answer here.
    done = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid),
                           "--name", "^" + re.escape(caption) + "$"],
                          capture_output=True, text=True, timeout=_XDOTOOL_SECONDS)
    return [int(w) for w in done.stdout.split()]


def focus(window):
    """Gives the window the keyboard focus, as clicking it under a window
    manager would; without one the server does it directly."""
    _xdotool("windowfocus", str(window))


def focused_window():
    return int(_xdotool("getwindowfocus", "-f").strip())


def type_text(text):
    _xdotool("type", "--delay", str(KEY_DELAY_MS), "--", text)


def press_key(name):
    _xdotool("key", "--delay", str(KEY_DELAY_MS), name)


def click(x, y):
    _xdotool("mousemove", str(x), str(y), "click", "1")


def request_close(window):
    """Sends the window the WM_DELETE_WINDOW message of the ICCCM, exactly
    what a window manager sends for a click on the window's close box.
    Fails if the window does not take part in that protocol, since a window
    manager would then have to kill its client instead."""
    from Xlib import X, display, protocol
    connection = display.Display()
    try:
        target = connection.create_resource_object("window", window)
        wm_protocols = connection.intern_atom("WM_PROTOCOLS")
        wm_delete = connection.intern_atom("WM_DELETE_WINDOW")
        if wm_delete not in (target.get_wm_protocols() or []):
            raise AssertionError(f"window {window:#x} does not accept WM_DELETE_WINDOW")
        message = protocol.event.ClientMessage(window=target, client_type=wm_protocols,
                                               data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
        target.send_event(message, event_mask=X.NoEventMask)
        # A round trip, so that the server has handled the message before
        # the connection closes; python-xlib closes without one, and a
        # message sent just before was now and then lost.
        connection.sync()
    finally:
        connection.close()
