"""The Quit button, the window's close box and the system's request to stop
all end the program cleanly and give the port back."""

import os
import signal

import e2e_main
# unittest looks for the module fixtures here: they give the file its desktop.
from e2e_main import EndToEndTest, setUpModule, tearDownModule  # noqa: F401
from far_end import port_is_exclusive, port_is_free
import x_input


class Ending(EndToEndTest):
    def test_a_click_on_quit_ends_the_program_and_releases_the_port(self):
        self._expect_a_clean_end(lambda kv36: kv36.click(kv36.main_window().button("Quit")))

    def test_the_close_box_ends_the_program_and_releases_the_port(self):
        self._expect_a_clean_end(lambda kv36: x_input.request_close(kv36.x_window()))

    def test_a_stop_signal_ends_the_program_as_the_close_box_does(self):
        self._expect_a_clean_end(lambda kv36: os.kill(kv36.pid, signal.SIGTERM))

    def test_a_stop_signal_while_a_box_is_up_still_ends_the_program(self):
        kv36 = self.start_kv36("/nonexistent/kv36-port")
        kv36.wait_for_message_box()
        os.kill(kv36.pid, signal.SIGTERM)
        self.assertEqual(kv36.wait_for_exit(), 0, kv36.log())

    def _expect_a_clean_end(self, close):
        device = self.start_device()
        port = os.path.realpath(device.link)
        kv36 = self.start_kv36(device.link)
        kv36.x_window()
        self.assertFalse(port_is_free(port), "kv36 does not hold its port while it runs")
        close(kv36)
        self.assertEqual(kv36.wait_for_exit(), 0, kv36.log())
        self.assertTrue(port_is_free(port), "the port is still held after kv36 ended")
        self.assertFalse(port_is_exclusive(port), "kv36 left the port in exclusive mode")


if __name__ == "__main__":
    e2e_main.main()
