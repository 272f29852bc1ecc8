"""Hears the events the program raises on the accessibility bus, as a
screen reader does: each is kept with its type, the role and name of the
object that raised it (read when it comes), and its details.

The bus delivers events only while a main loop runs; pump() runs one for a
while, and wait_for() until an event that matches has come."""

import time
import warnings
from collections import namedtuple

with warnings.catch_warnings():
    warnings.simplefilter("ignore", ImportWarning)
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib

Event = namedtuple("Event", "type role name detail1 data")


class EventRecorder:
    def __init__(self, pid, types):
        self.pid = pid
        self.events = []
        self._types = list(types)
        self._listener = Atspi.EventListener.new(self._on_event)
        for event_type in self._types:
            self._listener.register(event_type)

    def _on_event(self, event):
        try:
            source = event.source
            if source is None or source.get_process_id() != self.pid:
                return
            role, name = source.get_role_name(), source.get_name()
        except GLib.Error:
            return  # gone before it could be read
        data = event.any_data
        self.events.append(Event(event.type, role, name, event.detail1,
                                 data if isinstance(data, (str, int)) else None))

    def pump(self, seconds):
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not context.iteration(False):
                time.sleep(0.01)

    def wait_for(self, matches, seconds, what):
        """Pumps until an event for which matches(event) is true has come
        and returns it."""
        deadline = time.monotonic() + seconds
        while True:
            for event in self.events:
                if matches(event):
                    return event
            if time.monotonic() >= deadline:
                raise AssertionError(f"gave up after {seconds:g} s waiting for {what}; heard {self.events!r}")
            self.pump(0.05)

    def take(self):
        """The events heard so far, forgetting them."""
        events, self.events = self.events, []
        return events

    def stop(self):
        for event_type in self._types:
            self._listener.deregister(event_type)
