"""The processes a test starts, and the guarantee that none outlives it.

The test process makes itself a child subreaper, so that whatever its
children leave behind (a bus daemon's activated services, a forked helper)
is re-parented to it instead of to init, and can be found and ended by
walking its descendants."""

import ctypes
import os
import signal
import subprocess
import threading
import time

from waiting import wait_until

_PR_SET_CHILD_SUBREAPER = 36

# How long a process has to end after SIGTERM before it is killed.
_TERM_GRACE_SECONDS = 5.0


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        err = ctypes.get_errno()
        raise OSError(err, f"prctl(PR_SET_CHILD_SUBREAPER): {os.strerror(err)}")


def guard_test_file(end_everything, seconds):
    """Makes this test file the reaper of what its programs leave behind,
    and has end_everything(why, exit_status) end it on SIGTERM, SIGINT or
    SIGHUP, or once it has run `seconds`: the last resort for a test stuck
    where its alarm cannot reach it, such as inside a call into a library."""
    become_subreaper()
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda signum, frame: end_everything(
            f"stopped by signal {signal.Signals(signum).name}", 128 + signum))
    backstop = threading.Timer(seconds, end_everything, (f"the test file ran longer than {seconds} s", 3))
    backstop.daemon = True
    backstop.start()


def start(argv, log_path, env=None, pass_fds=()):
    """Starts argv with its output in log_path, in a session of its own so
    that a signal meant for the test does not reach it first."""
    with open(log_path, "ab") as log:
        return subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                env=env, pass_fds=pass_fds, start_new_session=True)


def stop(process, sig=signal.SIGTERM):
    """Asks process to end with sig, kills it after a grace period, and
    returns its exit status (negative for a signal, as in subprocess)."""
    if process.poll() is None:
        try:
            process.send_signal(sig)
            return process.wait(_TERM_GRACE_SECONDS)
        except subprocess.TimeoutExpired:
            process.kill()
    return process.wait()


class Started:
    """A program a test started, with its output in a log file."""

    def __init__(self, name, process, log_path, exit_seconds):
        self.name = name
        self._process = process
        self._log_path = log_path
        self._exit_seconds = exit_seconds

    def log(self):
        with open(self._log_path, errors="replace") as f:
            return f.read()

    def running(self):
        return self._process.poll() is None

    def assert_running(self):
        if not self.running():
            raise AssertionError(f"{self.name} ended with status {self._process.returncode}:\n{self.log()}")

    def wait_for_exit(self, seconds=None):
        """Waits for the program to end by itself and returns its status."""
        wait_until(lambda: not self.running(), seconds or self._exit_seconds, f"{self.name} to end")
        return self._process.returncode

    def stop(self):
        return stop(self._process)


def _children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except FileNotFoundError:
        return []


def descendants():
    """The pids of every living process below this one, parents first."""
    found = []
    pending = _children(os.getpid())
    while pending:
        pid = pending.pop(0)
        found.append(pid)
        pending.extend(_children(pid))
    return found


def kill_descendants():
    """Kills every process below this one and reaps them; returns the pids
    that had to be killed. Reaping also collects orphans that a subreaper
    inherits, which no Popen object waits for; so that no Popen loses its
    exit status to it, this comes after every started process was stopped."""
    killed = []
    for _ in range(10):
        pids = descendants()
        if not pids:
            break
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
                killed.append(pid)
            except ProcessLookupError:
                pass
        time.sleep(0.05)
        _reap_orphans()
    return killed


def _reap_orphans():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return
