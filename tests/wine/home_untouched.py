"""Checks that a run of the Windows tests leaves the user's desktop as it
was: Wine's menu builder writes menu entries, icons, folder entries and
MIME types under the home it is given, and only a prefix's own home may get
them (see wineprefix.py).

usage: home_untouched.py snapshot STATE   notes what those folders hold now
       home_untouched.py check STATE      fails, naming each change, if they changed since"""

import json
import os
import sys


def watched():
    """The folders the menu builder writes into, where the desktop reads them."""
    home = os.path.expanduser("~")
    data = os.environ.get("XDG_DATA_HOME") or os.path.join(home, ".local", "share")
    config = os.environ.get("XDG_CONFIG_HOME") or os.path.join(home, ".config")
    return [os.path.join(data, "applications"), os.path.join(config, "menus"),
            os.path.join(data, "icons"), os.path.join(data, "desktop-directories"),
            os.path.join(data, "mime")]


def contents(folder):
    """Every entry below folder, and folder itself: a file by its size and
    time, a folder by its being there."""
    found = {}
    paths = [folder] if os.path.lexists(folder) else []
    for parent, folders, files in os.walk(folder):
        paths += [os.path.join(parent, name) for name in folders + files]
    for path in paths:
        facts = os.lstat(path)
        found[path] = ["folder"] if os.path.isdir(path) and not os.path.islink(path) else \
            ["file", facts.st_size, facts.st_mtime_ns]
    return found


def snapshot():
    state = {}
    for folder in watched():
        state.update(contents(folder))
    return state


def changes(before, after):
    lines = []
    for path in sorted(set(before) | set(after)):
        if path not in before:
            lines.append(f"appeared: {path}")
        elif path not in after:
            lines.append(f"went: {path}")
        elif before[path] != after[path]:
            lines.append(f"changed: {path}")
    return lines


def main(argv):
    if len(argv) != 3 or argv[1] not in ("snapshot", "check"):
        print(__doc__, file=sys.stderr)
        return 2
    if argv[1] == "snapshot":
        with open(argv[2], "w") as state:
            json.dump(snapshot(), state)
        return 0
    with open(argv[2]) as state:
        found = changes(json.load(state), snapshot())
    for line in found:
        print(f"home_untouched: {line}", file=sys.stderr)
    if found:
        print("home_untouched: the Windows tests changed the user's desktop folders above",
              file=sys.stderr)
        return 1
    print(f"home_untouched: {', '.join(watched())} are as they were")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
