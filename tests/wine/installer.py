"""Installs the Windows installer silently in a Wine prefix of its own, as
an administrator's scripted install would, checks what it put where (the
program and its README in Program Files, the Start menu entry, the entry in
the system's list of installed programs), then uninstalls it the way that
entry says and checks that nothing is left.

usage: installer.py --prefix PREFIX --installer kv36-VERSION-setup.exe --exe kv36.exe"""

import argparse
import filecmp
import os
import subprocess
import sys
import time

import wineprefix

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KV36"
PRODUCT_KEY = r"HKLM\Software\KV36"
# The uninstaller runs on as a copy of itself after its start returns.
UNINSTALL_SECONDS = 60


def run_wine(prefix, *command, check=True):
    done = wineprefix.wine_run(prefix, "wine", *command)
    if check and done.returncode != 0:
        raise AssertionError(f"wine {' '.join(command)} failed ({done.returncode}): {done.stderr.strip()}")
    return done


def registry_values(prefix, key):
    """The values under key as {name: data}, or None when the key is missing."""
    done = run_wine(prefix, "reg", "query", key, check=False)
    if done.returncode != 0:
        return None
    values = {}
    for line in done.stdout.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2].strip()
    return values


def check(prefix, installer, exe):
    problems = []
    drive_c = os.path.join(prefix, "drive_c")
    folder = os.path.join(drive_c, "Program Files", "KV36")
    shortcut = os.path.join(drive_c, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                            "KV36.lnk")

    run_wine(prefix, installer, "/S")
    installed = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    if installed != ["README.txt", "kv36.exe", "uninstall.exe"]:
        problems.append(f"Program Files\\KV36 holds {installed}")
    elif not filecmp.cmp(os.path.join(folder, "kv36.exe"), exe, shallow=False):
        problems.append("the installed kv36.exe is not the one built")
    if not os.path.isfile(shortcut):
        problems.append("no KV36 entry in the Start menu")
    entry = registry_values(prefix, UNINSTALL_KEY) or {}
    expected = {
        "DisplayName": "KV36",
        "UninstallString": '"C:\\Program Files\\KV36\\uninstall.exe"',
        "QuietUninstallString": '"C:\\Program Files\\KV36\\uninstall.exe" /S',
        "InstallLocation": "C:\\Program Files\\KV36",
    }
    for name, value in expected.items():
        if entry.get(name) != value:
            problems.append(f"installed programs' entry: {name} is {entry.get(name)!r}, not {value!r}")
    if problems:
        return problems

    run_wine(prefix, "C:\\Program Files\\KV36\\uninstall.exe", "/S")
    deadline = time.monotonic() + UNINSTALL_SECONDS
    while os.path.exists(folder) and time.monotonic() < deadline:
        time.sleep(0.2)
    if os.path.exists(folder):
        problems.append(f"after the uninstall, Program Files\\KV36 still holds {os.listdir(folder)}")
    if os.path.exists(shortcut):
        problems.append("after the uninstall, the Start menu entry is still there")
    for key in (UNINSTALL_KEY, PRODUCT_KEY):
        if registry_values(prefix, key) is not None:
            problems.append(f"after the uninstall, {key} is still there")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--installer", required=True)
    parser.add_argument("--exe", required=True)
    args = parser.parse_args()
    prefix = os.path.abspath(args.prefix)
    if not os.path.isfile(args.installer):
        print(f"installer: {args.installer} is missing: scripts/package-windows builds it",
              file=sys.stderr)
        return 1
    wineprefix.make(prefix, headless=True, menus=False)
    try:
        problems = check(prefix, os.path.abspath(args.installer), os.path.abspath(args.exe))
    finally:
        wineprefix.stop(prefix)
    for problem in problems:
        print(f"installer: {problem}", file=sys.stderr)
    if not problems:
        print("installer: installed, found in place, uninstalled, nothing left")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
