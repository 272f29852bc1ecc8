"""Takes a picture of kv36.exe under Wine, for the README: the window on a
display of its own, with every byte value from the far end in its received
view, cropped to the window.

usage: screenshot.py --kv36 kv36.exe --inspector kv36_e2e_inspector.exe
                     --prefix PREFIX --out FILE.png [--dpi N]
(scripts/screenshot-windows runs it; PREFIX is made when it is missing).
With --dpi, the prefix's screen has N dots per inch (96 is 100 %), and the
display is large enough for a window scaled up to 200 %."""

import argparse
import os
import subprocess
import sys
import tempfile

from wine_session import Display, Kv36Exe, Session, options
import processes
import wineprefix
from far_end import PtyFarEnd
from received_view import received_bytes
from waiting import wait_for_value

DATA = bytes(range(256))
LARGE_SCREEN = "1600x1000x24"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kv36", required=True)
    parser.add_argument("--inspector", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--dpi", type=int)
    args = parser.parse_args()
    options.kv36 = os.path.abspath(args.kv36)
    options.inspector = os.path.abspath(args.inspector)
    options.prefix = os.path.abspath(args.prefix)
    processes.become_subreaper()

    display = Display(LARGE_SCREEN) if args.dpi else Display()
    pty = session = kv36 = None
    try:
        if not os.path.isfile(os.path.join(options.prefix, "system.reg")):
            wineprefix.make(options.prefix)
        if args.dpi:
            wineprefix.set_dpi(options.prefix, args.dpi)
        pty = PtyFarEnd()
        session = Session(pty.path)
        fd, log = tempfile.mkstemp(prefix="kv36-", suffix=".log", dir=display.directory)
        os.close(fd)
        kv36 = Kv36Exe(session, log)
        window = kv36.main_window()
        pty.write(DATA)
        wait_for_value(lambda: received_bytes(kv36.received_text()), DATA, 30,
                       "the bytes in the received view")
        wait_for_value(lambda: kv36.message_boxes(), [], 5, "no message box")
        out = os.path.abspath(args.out)
        subprocess.run(["import", "-window", "root", "-crop",
                        f"{window.width}x{window.height}+{window.x}+{window.y}", "+repage", "-strip",
                        f"png:{out}.tmp"], check=True, timeout=60)
        os.replace(out + ".tmp", out)
        print(f"screenshot: wrote {out} ({os.path.getsize(out)} bytes, {window.width}x{window.height})")
    finally:
        if kv36:
            kv36.stop()
        if session:
            session.stop()
        if pty:
            pty.close()
        display.stop()
        processes.kill_descendants()
    return 0


if __name__ == "__main__":
    sys.exit(main())
