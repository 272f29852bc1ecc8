#!/usr/bin/env python3
"""Prints bench/compare's table: kv36's figures and GTKTerm's, as written
by measure_terminal.py ("name value" lines), side by side with their ratio,
under a line that says what machine they come from.

usage: compare_table.py KV36_FIGURES GTKTERM_FIGURES
       compare_table.py --rounds KV36_ROUNDS GTKTERM_ROUNDS
         (the rounds of keys alone: each round's median and 95th
         percentile for both, and the median of the rounds)
"""

import os
import statistics
import subprocess
import sys

# name in the figures, what the row says, how to show it (a divisor)
ROWS = [
    ("key_median_ms", "keystroke to wire, median (ms)", 1),
    ("key_p95_ms", "keystroke to wire, 95th percentile (ms)", 1),
    ("key_max_ms", "keystroke to wire, slowest (ms)", 1),
    ("echo_median_ms", "key to its echo on screen, median (ms)", 1),
    ("echo_p95_ms", "key to its echo on screen, 95th percentile (ms)", 1),
    ("echo_max_ms", "key to its echo on screen, slowest (ms)", 1),
    ("idle_cpu_ms", "CPU idle, port open: utime+stime (ms)", 1),
    ("idle_run_ms", "CPU idle, port open: scheduler's count (ms)", 1),
    ("stream_cpu_ms", "CPU at 960 B/s: utime+stime (ms)", 1),
    ("stream_run_ms", "CPU at 960 B/s: scheduler's count (ms)", 1),
    ("stream_bytes_refused", "bytes the line could not hand over at 960 B/s", 1),
    ("rss_start_kib", "resident size at start (MiB)", 1024),
    ("rss_after_feed_kib", "resident size after the text (MiB)", 1024),
    ("rss_growth_kib", "growth from the text (MiB)", 1024),
    ("burst_readout_ms", "burst at once: until the line has taken its last byte (ms)", 1),
    ("burst_stable_ms", "burst at once: until the window is still (ms)", 1),
    ("burst_run_ms", "burst at once: CPU until the line has taken it, scheduler's count (ms)", 1),
    ("shown_after_ms", "start to window found, searched every 10 ms (ms)", 1),
]


def read_figures(path):
    figures = {}
    with open(path) as source:
        for line in source:
            name, value = line.split()
            # A name measured in both sessions (the start-up) keeps the
            # first session's figure.
            figures.setdefault(name, float(value))
    if "rss_after_feed_kib" in figures and "rss_start_kib" in figures:
        figures["rss_growth_kib"] = figures["rss_after_feed_kib"] - figures["rss_start_kib"]
    return figures


def cpu_model():
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown CPU"


def package_version(name):
    done = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True, text=True)
    return done.stdout.strip() or "unknown"


def show(value):
    if value is None:
        return "n/a"
    return f"{value:.0f}" if abs(value) >= 100 else f"{value:.3g}"


def read_rounds(path):
    """The key figures of each round, in order: a list of dicts."""
    rounds = []
    with open(path) as source:
        for line in source:
            name, value = line.split()
            if name == "keys":
                rounds.append({})
            rounds[-1][name] = float(value)
    return rounds


def show_rounds(kv36, peer):
    print("Keys alone, the two programs taking turns (ms):")
    print()
    print("| round | kv36 median | GTKTerm median | kv36 95th pct. | GTKTerm 95th pct. |")
    print("|---|---:|---:|---:|---:|")
    for number, (ours, theirs) in enumerate(zip(kv36, peer), start=1):
        print(f"| {number} | {show(ours['key_median_ms'])} | {show(theirs['key_median_ms'])} | "
              f"{show(ours['key_p95_ms'])} | {show(theirs['key_p95_ms'])} |")
    columns = [[r[name] for r in rounds] for name in ("key_median_ms", "key_p95_ms") for rounds in (kv36, peer)]
    middles = [statistics.median(column) for column in columns]
    print(f"| median of the rounds | {show(middles[0])} | {show(middles[1])} | {show(middles[2])} | "
          f"{show(middles[3])} |")
    print(f"| kv36 / GTKTerm | {middles[0] / middles[1]:.2f} | | {middles[2] / middles[3]:.2f} | |")


def main():
    if sys.argv[1] == "--rounds":
        show_rounds(read_rounds(sys.argv[2]), read_rounds(sys.argv[3]))
        return
    kv36, peer = read_figures(sys.argv[1]), read_figures(sys.argv[2])
    print(f"Machine: {os.cpu_count()} CPUs ({cpu_model()}); GTKTerm {package_version('gtkterm')}; "
          f"{kv36['keys']:.0f} keys, {kv36.get('echoes', 0):.0f} echoed, {kv36['idle_seconds']:.0f} s idle, "
          f"{kv36['stream_seconds']:.0f} s at 960 B/s, {kv36['feed_bytes'] / 1024:.0f} kB of text, "
          f"a burst of {kv36.get('burst_bytes', 0) / 1e6:.2f} MB.")
    print()
    print("| figure | kv36 | GTKTerm | kv36 / GTKTerm |")
    print("|---|---:|---:|---:|")
    for name, label, divisor in ROWS:
        ours, theirs = kv36.get(name), peer.get(name)
        ours = None if ours is None else ours / divisor
        theirs = None if theirs is None else theirs / divisor
        ratio = ours / theirs if ours is not None and theirs else None
        print(f"| {label} | {show(ours)} | {show(theirs)} | {'n/a' if ratio is None else f'{ratio:.2f}'} |")


if __name__ == "__main__":
    main()
