"""A port that cannot be had at start-up is told in one message box, and the
program carries on."""

import e2e_main
# unittest looks for the module fixtures here: they give the file its desktop.
from e2e_main import EndToEndTest, setUpModule, tearDownModule  # noqa: F401
from far_end import HeldPort
from waiting import hold_for

OPEN_FAILED = ("Could not open port during form create... "
               "This can arise if another app is using the port.")
READ_FAILED = "Could not read"
TITLE = "KV36"

# Long enough for several polls to fall due, 300 ms apart, while a box is
# up: one of them stacking a second box would be seen.
WATCH_SECONDS = 1.0
# Enough boxes to see that each poll's failure waits for the last box.
READ_FAILURES_WATCHED = 3


class PortThatCannotBeHad(EndToEndTest):
    def test_a_missing_port_shows_one_box_and_the_program_carries_on(self):
        self._expect_start_up_failure("/nonexistent/kv36-e2e-port")

    def test_a_port_held_by_another_program_shows_one_box_and_the_program_carries_on(self):
        pty = self.open_pty()
        held = HeldPort(pty.path)
        self.addCleanup(held.release)
        self._expect_start_up_failure(pty.path)

    def _expect_start_up_failure(self, port):
        kv36 = self.start_kv36(port)
        self._expect_one_box_at_a_time(kv36, OPEN_FAILED)
        # The window comes up once the box is gone, and every poll of the
        # port that never opened fails in turn.
        kv36.main_window()
        for _ in range(READ_FAILURES_WATCHED):
            self._expect_one_box_at_a_time(kv36, READ_FAILED)

    def _expect_one_box_at_a_time(self, kv36, text):
        """Waits for a box, checks what it says and that it stays the only
        one, then dismisses it with its OK button."""
        box = kv36.wait_for_message_box()
        self.assertEqual((box.name, box.labels()), (TITLE, [text]))

        def only_that_box():
            boxes = kv36.message_boxes()
            self.assertEqual([b.accessible for b in boxes], [box.accessible],
                             f"boxes up at once, saying {[b.labels() for b in boxes]}")

        hold_for(WATCH_SECONDS, only_that_box)
        kv36.dismiss(box)
        kv36.assert_running()


if __name__ == "__main__":
    e2e_main.main()
