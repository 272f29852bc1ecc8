"""kv36.exe under Wine with no port behind COM1: the one start-up box, then
one "Could not read" box at a time, and the program carries on."""

import wine_session
# unittest looks for the module fixtures here: they give the file its display.
from wine_session import WineEndToEndTest, setUpModule, tearDownModule  # noqa: F401
from waiting import hold_for

OPEN_FAILED = ("Could not open port during form create... "
               "This can arise if another app is using the port.")
READ_FAILED = "Could not read"

# Long enough for several polls to fall due, 300 ms apart, while a box is
# up: one of them stacking a second box would be seen.
WATCH_SECONDS = 1.0
READ_FAILURES_WATCHED = 3


class MissingPortUnderWine(WineEndToEndTest):
    def test_a_missing_port_shows_one_start_up_box_then_one_read_failure_at_a_time(self):
        kv36 = self.start_kv36(None)
        self._expect_one_box_at_a_time(kv36, OPEN_FAILED)
        window = kv36.main_window()
        self.assertEqual(window.caption, wine_session.CAPTION)
        for _ in range(READ_FAILURES_WATCHED):
            self._expect_one_box_at_a_time(kv36, READ_FAILED)

    def _expect_one_box_at_a_time(self, kv36, text):
        box = kv36.wait_for_message_box()
        self.assertEqual((box.caption, box.box_text()), (wine_session.BOX_TITLE, [text]))
        hold_for(WATCH_SECONDS, lambda: self.assertEqual(
            [b.hwnd for b in kv36.message_boxes()], [box.hwnd],
            "more than the one box is up"))
        kv36.dismiss(box)
        kv36.assert_running()


if __name__ == "__main__":
    wine_session.main()
