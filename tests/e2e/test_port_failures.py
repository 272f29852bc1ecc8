"""A port that cannot be had at start-up is told in one message box, and the
program carries on."""

import e2e_main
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
    def _missing(self):
        return "/nonexistent/kv36-e2e-port"

    def _held_by_another_program(self):
        pty = self.open_pty()
        held = HeldPort(pty.path)
        self.addCleanup(held.release)
        return pty.path

    def test_start_up_shows_one_box_and_the_program_carries_on(self):
        for case, port in (("missing", self._missing), ("held", self._held_by_another_program)):
            with self.subTest(port=case):
                kv36 = self.start_kv36(port())
                self._expect_one_box_at_a_time(kv36, OPEN_FAILED)
                kv36.main_window()
                for _ in range(READ_FAILURES_WATCHED):
                    self._expect_one_box_at_a_time(kv36, READ_FAILED)
                kv36.assert_running()
                kv36.stop()

    def _expect_one_box_at_a_time(self, kv36, text):
        """Waits for a box, checks what it says and that it stays the only
        one, then dismisses it with its OK button."""
        box = kv36.wait_for_message_box()
        self.assertEqual((box.name, box.labels()), (TITLE, [text]))

        def only_that_box():
            self.assertEqual([b.accessible for b in kv36.message_boxes()], [box.accessible])

        hold_for(WATCH_SECONDS, only_that_box)
        kv36.dismiss(box)
        kv36.assert_running()


if __name__ == "__main__":
    e2e_main.main()
