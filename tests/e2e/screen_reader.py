"""Reads the program's windows from outside, over the accessibility bus, as
a screen reader does: the application by its process id, its top-level
windows, their controls by role, and the controls' names and text.

pyatspi is imported on first use, once the private desktop has pointed
this process at its own accessibility bus."""

import warnings

CAPTION = "KV36, version: 2 Apr 10"
# The received view's first line.
BANNER = "https://kv36.example/"
# The caption while the port is not connected.
AWAY_CAPTION = CAPTION + " (COM1 not connected)"


def _pyatspi():
    # pyatspi calls parts of the library that the library itself has
    # deprecated, and its loader warns on import; neither is ours to fix.
    warnings.filterwarnings("ignore", category=DeprecationWarning, module=r"pyatspi\.")
    warnings.filterwarnings("ignore", category=ImportWarning)
    import pyatspi
    return pyatspi


def _children(accessible):
    # The library keeps a cache of children that follows the application's
    # change events only while an event loop runs, which these tests do not
    # run; the cache is dropped so that every read asks the application.
    accessible.clear_cache()
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def _role(accessible):
    return accessible.getRole()


def application(pid):
    """The running program with this process id, or None while it has not
    joined the accessibility bus."""
    for app in _children(_pyatspi().Registry.getDesktop(0)):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


class Window:
    """A top-level window of the program."""

    def __init__(self, accessible):
        self.accessible = accessible

    @property
    def name(self):
        return self.accessible.name

    def descendants(self, role):
        found = []
        pending = [self.accessible]
        while pending:
            node = pending.pop(0)
            for child in _children(node):
                if child is None:
                    continue
                if _role(child) == role:
                    found.append(child)
                pending.append(child)
        return found

    def labels(self):
        """The texts of the window's non-empty labels, top to bottom."""
        labels = self.descendants(_pyatspi().ROLE_LABEL)
        return [label.name for label in sorted(labels, key=lambda a: extents(a)[1]) if label.name]

    def button(self, name):
        buttons = [b for b in self.descendants(_pyatspi().ROLE_PUSH_BUTTON) if b.name == name]
        if len(buttons) != 1:
            raise AssertionError(f"{self.name!r} has {len(buttons)} buttons named {name!r}")
        return buttons[0]


def windows(app):
    return [Window(child) for child in _children(app) if child is not None]


def main_window(app):
    """The main window, once it is on the bus under its caption, with the
    port connected or not."""
    for window in windows(app):
        if window.name in (CAPTION, AWAY_CAPTION):
            return window
    return None


def message_boxes(app):
    """The message boxes that are up: the alerts and dialogs."""
    pyatspi = _pyatspi()
    return [w for w in windows(app) if _role(w.accessible) in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)]


def is_read_only(accessible):
    pyatspi = _pyatspi()
    accessible.clear_cache()
    states = accessible.getState()
    return states.contains(pyatspi.STATE_READ_ONLY) or not states.contains(pyatspi.STATE_EDITABLE)


def memos(window):
    """The send view and the received view: the one text a user can type
    into, and the read-only one to its right."""
    texts = window.descendants(_pyatspi().ROLE_TEXT)
    editable = [t for t in texts if not is_read_only(t)]
    read_only = [t for t in texts if is_read_only(t)]
    if len(editable) != 1 or len(read_only) != 1:
        raise AssertionError(f"expected one editable and one read-only text in the main window, "
                             f"found {len(editable)} and {len(read_only)}")
    send, received = editable[0], read_only[0]
    if extents(received)[0] <= extents(send)[0]:
        raise AssertionError("the received view is not to the right of the send view")
    return send, received


def text(accessible):
    return accessible.queryText().getText(0, -1)


def extents(accessible):
    """x, y, width, height on the screen."""
    box = accessible.queryComponent().getExtents(_pyatspi().DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def centre(accessible):
    x, y, width, height = extents(accessible)
    return x + width // 2, y + height // 2


def has_focus(accessible):
    accessible.clear_cache()
    return accessible.getState().contains(_pyatspi().STATE_FOCUSED)


def line_boundary():
    """The text boundary that asks for a whole line, as a screen reader
    reading by line does."""
    return _pyatspi().TEXT_BOUNDARY_LINE_START
