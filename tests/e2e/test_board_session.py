"""A session at a board's prompt, as a screen reader hears it: the
simulated device in its REPL mode echoes what is typed, answers with a
result and the prompt, has a long help text, and can be unplugged. What
was typed is not announced back, an answer comes with its prompt in one
announcement, a long answer as its summary and last line, and the port's
loss and return are announced."""

import re

import e2e_main
# unittest looks for the module fixtures here: they give the file its desktop.
from e2e_main import EndToEndTest, setUpModule, tearDownModule  # noqa: F401
from accessibility_events import EventRecorder
import screen_reader
from waiting import WaitTimeout, wait_until
import x_input

ARRIVAL_SECONDS = 30
# Announcements come at most twice a second, a summary within a second of
# the text going quiet.
QUIET_SECONDS = 2
UNPLUGGED_SECONDS = 2
SHOWING = "object:state-changed:showing"


def announcements(events):
    return [e.name for e in events if e.type == SHOWING and e.role == "notification" and e.detail1 == 1]


def lines_of(said):
    """The lines of the announcements, in order: the port's state is a line
    among whatever else is announced with it."""
    return [line for announcement in said for line in announcement.split("\n")]


class BoardSession(EndToEndTest):
    def start(self):
        self.device = self.start_device("--repl")
        self.kv36 = self.start_kv36(self.device.link)
        self.kv36.focus_for_typing()
        self.send, _ = screen_reader.memos(self.kv36.main_window())
        self.events = EventRecorder(self.kv36.pid, [SHOWING])
        self.addCleanup(self.events.stop)
        # The board's greeting and prompt, once they are on screen and have
        # had time to be told: the port wakes the window as soon as the
        # greeting is there, which may be before the recorder listens.
        wait_until(lambda: ">>>" in self.kv36.received_text(), ARRIVAL_SECONDS, "the board's greeting")
        self.events.pump(QUIET_SECONDS)
        self.events.take()

    def said_after(self, keys):
        x_input.type_text(keys)
        x_input.press_key("Return")
        self.events.wait_for(lambda e: e.type == SHOWING and e.role == "notification", ARRIVAL_SECONDS,
                             "an announcement")
        self.events.pump(QUIET_SECONDS)
        return announcements(self.events.take())

    def test_what_was_typed_is_not_announced_back_and_the_answer_comes_with_its_prompt(self):
        self.start()
        self.assertEqual(self.said_after("print(1+1)"), ["2\n>>>"])
        self.assertEqual(self.said_after("6*7"), ["42\n>>>"])
        self.assertTrue(screen_reader.has_focus(self.send))

    def test_a_long_answer_is_its_summary_and_its_last_line(self):
        self.start()
        x_input.type_text("help()")
        x_input.press_key("Return")
        # The help text holds 24 lines, 4 of them blank: too long to be read
        # out, it is summed up with its last line, the prompt. At 9600 baud
        # it takes about as long to come as the announcer waits for text
        # that keeps coming (1.5 s), and a pause of the machine (a loaded
        # one stalls a process for longer than the 50 ms that end an
        # answer) can end a first part early: that part is then an answer
        # of its own, read out if short enough. Every line is told once,
        # and the last announcement is the summary with the prompt.
        self.events.wait_for(lambda e: e.type == SHOWING and e.role == "notification" and e.name.endswith(">>>"),
                             ARRIVAL_SECONDS, "the help text's summary with the prompt")
        self.events.pump(QUIET_SECONDS)
        said = announcements(self.events.take())
        self.assertTrue(said, said)
        summary = re.compile(r"(\d+) lines received, last: (.*)")
        last = summary.fullmatch(said[-1])
        self.assertTrue(last and last.group(2) == ">>>", said)
        told = 0
        for text in said:
            part = summary.fullmatch(text)
            if part:
                told += int(part.group(1))
            else:
                lines = [line for line in text.split("\n") if line.strip()]
                self.assertLessEqual(len(lines), 12, said)
                told += len(lines)
        self.assertEqual(told, 20, said)

    def test_f6_and_up_read_back_whole_lines_of_the_board(self):
        self.start()
        self.said_after("print(1111111111+2222222222+3333333333)")
        received = screen_reader.memos(self.kv36.main_window())[1]
        x_input.press_key("F6")
        wait_until(lambda: screen_reader.has_focus(received), ARRIVAL_SECONDS, "the received view to have the focus")
        x_input.press_key("ctrl+End")

        def line_at_caret():
            text = received.queryText()
            return text.getTextAtOffset(text.caretOffset, screen_reader.line_boundary())[0]

        wait_until(lambda: line_at_caret() == ">>> ", ARRIVAL_SECONDS, "the caret on the prompt")
        read = []
        for _ in range(2):
            before = line_at_caret()
            x_input.press_key("Up")
            wait_until(lambda: line_at_caret() != before, ARRIVAL_SECONDS, "the caret to move up a line")
            read.append(line_at_caret())
        # The typed line, after its prompt, is longer than a row of the view:
        # it is read whole, the rows' cut and indent inside it.
        self.assertEqual([re.sub(r"\n  ", "", line) for line in read],
                         ["6666666666", ">>> print(1111111111+2222222222+3333333333)"])

    def test_the_ports_loss_and_return_are_announced(self):
        self.start()
        said = self.said_after(f"unplug({UNPLUGGED_SECONDS})")
        self.assertIn("COM1 not connected", lines_of(said))
        # However many boxes tell of the loss, once they are dismissed the
        # polls find the board again.
        heard = list(said)
        def back():
            for box in self.kv36.message_boxes():
                self.kv36.dismiss(box)
            self.events.pump(0.2)
            heard.extend(announcements(self.events.take()))
            return "COM1 connected" in lines_of(heard)
        try:
            wait_until(back, ARRIVAL_SECONDS, "the board to be announced back")
        except WaitTimeout:
            self.fail(f"the board's return was not announced; heard {heard!r}, "
                      f"the caption {self.kv36.main_window().name!r}")
        self.assertLess(lines_of(heard).index("COM1 not connected"), lines_of(heard).index("COM1 connected"))


if __name__ == "__main__":
    e2e_main.main()
