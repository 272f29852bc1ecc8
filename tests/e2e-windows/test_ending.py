"""kv36.exe under Wine ends with exit status 0 at a click on Quit and at a
click on its window's close box."""

import wine_session
# unittest looks for the module fixtures here: they give the file its display.
from wine_session import WineEndToEndTest, setUpModule, tearDownModule  # noqa: F401
import x_input


class EndingUnderWine(WineEndToEndTest):
    def test_a_click_on_quit_ends_the_program_with_status_0(self):
        self._expect_a_clean_end(lambda kv36, window: x_input.click(
            *window.control("Button", "Quit").centre()))

    def test_a_click_on_the_close_box_ends_the_program_with_status_0(self):
        self._expect_a_clean_end(lambda kv36, window: x_input.click(*kv36.session.close_box(window)))

    def _expect_a_clean_end(self, close):
        pty = self.open_pty()
        kv36 = self.start_kv36(pty.path)
        window = kv36.main_window()
        self.assertEqual(kv36.message_boxes(), [])
        close(kv36, window)
        self.assertEqual(kv36.wait_for_exit(), 0, kv36.log())


if __name__ == "__main__":
    wine_session.main()
