"""Typing into the window sends each key's byte to the port; what comes in
on the port shows in the received view."""

import e2e_main
# unittest looks for the module fixtures here: they give the file its desktop.
from e2e_main import EndToEndTest, setUpModule, tearDownModule  # noqa: F401
from received_view import received_bytes
from waiting import wait_for_value
import x_input

# What the simulated device says when its line comes up.
GREETING = b"KV36 virtual device, 9600 8N1 - type help and press Enter\r\n"

# Bytes take 1 ms each on the line; the program polls every 300 ms.
ARRIVAL_SECONDS = 30


class KeysAndView(EndToEndTest):
    def test_typed_keys_arrive_at_the_far_end_as_their_bytes_in_order(self):
        pty = self.open_pty()
        kv36 = self.start_kv36(pty.path)
        kv36.focus_for_typing()
        x_input.type_text("Hello, 123")
        x_input.press_key("Return")
        self.assertEqual(pty.wait_for_received(b"Hello, 123\r", ARRIVAL_SECONDS), b"Hello, 123\r")
        self.assertEqual(kv36.message_boxes(), [])

    def test_bytes_from_the_far_end_show_in_the_received_view(self):
        pty = self.open_pty()
        kv36 = self.start_kv36(pty.path)
        kv36.main_window()
        pty.write(b"ping")
        wait_for_value(lambda: received_bytes(kv36.received_text()), b"ping",
                       ARRIVAL_SECONDS, "ping in the received view")
        self.assertEqual(kv36.message_boxes(), [])

    def test_a_session_with_the_device_shows_its_greeting_echo_and_answer(self):
        device = self.start_device()
        kv36 = self.start_kv36(device.link)
        kv36.focus_for_typing()
        x_input.type_text("bytes")
        x_input.press_key("Return")
        # The device echoes each key, then answers with every byte value.
        expected = GREETING + b"bytes\r" + b"\r\n" + bytes(range(256)) + b"\r\n"
        wait_for_value(lambda: received_bytes(kv36.received_text()), expected,
                       ARRIVAL_SECONDS, "the device's answer in the received view")
        self.assertEqual(kv36.message_boxes(), [])


if __name__ == "__main__":
    e2e_main.main()
