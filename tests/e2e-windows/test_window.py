"""kv36.exe under Wine: the window as it opens, what the far end sends in
the received view, and what becomes of a typed key."""

import os
import threading
import time

import wine_session
# unittest looks for the module fixtures here: they give the file its display.
from wine_session import WineEndToEndTest, setUpModule, tearDownModule  # noqa: F401
from received_view import received_bytes
from waiting import hold_for, wait_for_value, wait_until
import x_input

BANNER = "https://kv36.example/"
SEND_TEXT = "What you type should\r\nappear here and go to\r\nconnected device."

# The stored form's window and controls: (class, text, left, top, width,
# height, enabled). A label's size follows its text, so only its place is
# checked; None stands for that.
WINDOW_SIZE = (627, 349)
CONTROLS = [
    ("Button", 'Send "Hello"', 232, 264, 75, 25, False),
    ("Button", "See If There Is Incoming Data", 232, 232, 161, 25, False),
    ("Button", "Quit", 24, 224, 75, 25, True),
    ("Static", "Version: 2 Apr 10", 24, 256, None, None, True),
    ("Static", "<- Artifact of program's development", 400, 240, None, None, True),
    ("Static", "  0...4...8...2...6...0...4...8...", 204, 16, None, None, True),
    ("Static", "<- Artifact of program's development", 400, 264, None, None, True),
    ("Edit", SEND_TEXT, 24, 32, 169, 177, True),
]
RECEIVED_VIEW_PLACE = (200, 32, 409, 177)

# Every byte value, in an order that puts control bytes, Windows-1252's
# upper half and plain text on lines of their own and across line ends.
ALL_BYTES = bytes(range(0x20, 0x100)) + bytes(range(0x20))

ARRIVAL_SECONDS = 30
# How long the far end floods the line at most, while keys are typed.
FLOOD_SECONDS = 20
# Long enough for several 300 ms polls: a box that stacked on another, or a
# poll that read a closed port, would be seen.
WATCH_SECONDS = 1.0


class WindowUnderWine(WineEndToEndTest):
    def test_the_window_opens_at_100_100_with_its_caption_and_every_controls_text(self):
        pty = self.open_pty()
        kv36 = self.start_kv36(pty.path)
        window = kv36.main_window()
        self.assertEqual(window.caption, wine_session.CAPTION)
        self.assertEqual((window.x, window.y, window.width, window.height), (100, 100) + WINDOW_SIZE)
        # Every control sits where the stored form puts it, relative to the
        # window's client area, whose corner the send view's place gives.
        send = kv36.send_view(window)
        origin = (send.x - 24, send.y - 32)
        self.assertTrue(window.x <= origin[0] and window.y < origin[1] < window.y + 60,
                        f"the client area starts at {origin}, outside the window at {window.x},{window.y}")
        for kind, text, left, top, width, height, enabled in CONTROLS:
            matches = [c for c in window.children if (c.kind, c.text) == (kind, text)
                       and (c.x - origin[0], c.y - origin[1]) == (left, top)]
            self.assertEqual(len(matches), 1, f"no one {kind} {text!r} at {left},{top} in {window.children}")
            control = matches[0]
            if width is not None:
                self.assertEqual((control.width, control.height), (width, height), control)
            self.assertEqual(control.enabled, enabled, control)
            self.assertTrue(control.visible, control)
        view = kv36.received_view(window)
        self.assertEqual((view.x - origin[0], view.y - origin[1], view.width, view.height),
                         RECEIVED_VIEW_PLACE)
        self.assertEqual(view.text.split("\r\n")[0], BANNER)
        self.assertEqual(len(window.children), len(CONTROLS) + 1, window.children)
        # The window opens ready for typing.
        self.assertEqual(window.focus, send.hwnd)
        self.assertEqual(kv36.message_boxes(), [])

    def test_every_byte_from_the_far_end_shows_in_lines_of_a_margin_and_32_columns(self):
        pty = self.open_pty()
        kv36 = self.start_kv36(pty.path)
        kv36.main_window()
        # The first part shown before the rest is sent: its last line, still
        # filling (100 = 3 × 32 + 4), is rewritten by a later poll.
        pty.write(ALL_BYTES[:100])
        wait_for_value(lambda: received_bytes(kv36.received_text()), ALL_BYTES[:100],
                       ARRIVAL_SECONDS, "the first 100 bytes in the received view")
        pty.write(ALL_BYTES[100:])
        # received_bytes fails on any line out of the layout.
        wait_for_value(lambda: received_bytes(kv36.received_text()), ALL_BYTES,
                       ARRIVAL_SECONDS, "every byte value in the received view")
        lines = kv36.received_text().split("\n")
        self.assertEqual(lines[0], BANNER)
        self.assertEqual([len(line) for line in lines[1:]], [34] * 8)
        self.assertEqual(kv36.message_boxes(), [])

    def test_a_typed_key_reaches_the_send_view_and_the_far_end(self):
        # The port is held open both ways with one handle, which Wine sets up
        # as Windows does: the key's one byte goes out on it, with no box.
        pty = self.open_pty()
        kv36 = self.start_kv36(pty.path)
        kv36.focus_for_typing()
        x_input.type_text("k")
        self.assertEqual(pty.wait_for_received(b"k", ARRIVAL_SECONDS), b"k")
        window = kv36.main_window()
        self.assertEqual(kv36.send_view(window).text, SEND_TEXT + "k")
        self.assertEqual(window.caption, wine_session.CAPTION)
        hold_for(WATCH_SECONDS, lambda: self.assertEqual(kv36.message_boxes(), []))
        kv36.assert_running()

    def test_keys_typed_while_the_device_floods_the_line_reach_it_during_the_flood(self):
        # The far end sends as fast as the line takes it, from a thread of
        # its own, until the keys have come back or FLOOD_SECONDS pass: a
        # key the window held back until the flood ended would come after.
        pty = self.open_pty()
        kv36 = self.start_kv36(pty.path)
        kv36.focus_for_typing()
        stop = threading.Event()
        text = b"The quick brown fox jumps over the lazy dog 0123456789\r\n" * 64
        written = [0]

        def flood():
            deadline = time.monotonic() + FLOOD_SECONDS
            while not stop.is_set() and time.monotonic() < deadline:
                try:
                    written[0] += os.write(pty.master, text)
                except BlockingIOError:
                    time.sleep(0.0005)

        flooding = threading.Thread(target=flood, daemon=True)
        flooding.start()
        self.addCleanup(flooding.join)
        self.addCleanup(stop.set)
        # More than the pty holds: the window is reading the flood.
        wait_until(lambda: written[0] > 200_000, ARRIVAL_SECONDS, "the window to take in the flood")
        x_input.type_text("keys")
        got = pty.wait_for_received(b"keys", FLOOD_SECONDS)
        still_flooding = flooding.is_alive()
        stop.set()
        self.assertEqual(got, b"keys")
        self.assertTrue(still_flooding, "the keys came only once the flood was over")
        self.assertEqual(kv36.message_boxes(), [])
        kv36.assert_running()


if __name__ == "__main__":
    wine_session.main()
