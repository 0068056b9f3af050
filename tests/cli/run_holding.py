"""Runs of pelk-cli held part-way for tests: a system call of the run is delayed far past any test's length
(strace's delay injection), the test waits until the run holds its lock, and then ends it."""

import collections
import os
import shutil
import signal
import subprocess
import time

from cli_runs import CLI, ENV

LOCK_FILE = ".pelk.lock"
CEILING = 60  # seconds only a hang reaches
STUCK_FOR_US = 600_000_000  # ten minutes: the run stays put until the test ends it


def locked_bytes():
    """For each inode that open file description locks are held on, how many bytes they hold (the kernel
    shows one holder's neighbouring bytes as one range)."""
    held = collections.Counter()
    with open("/proc/locks") as locks:
        for fields in (line.split() for line in locks if "OFDLCK" in line):
            start, end = int(fields[6]), fields[7]
            held[int(fields[5].split(":")[2])] += 1 if end == "EOF" else int(end) - start + 1
    return held


def lock_file_inodes():
    """Inodes that an open file description lock is held on."""
    return set(locked_bytes())


class HeldRun:
    """pelk-cli ARGS in CWD, stuck in the first of SYSCALLS (on the file TOUCHING only, when given) once it
    holds the lock in LOCK_FOLDER (CWD unless given)."""

    def __init__(self, args, cwd, syscalls, lock_folder=None, touching=None):
        if not shutil.which("strace"):
            raise RuntimeError("strace is needed")
        self.process = subprocess.Popen(
            ["strace", "-f", "-o", "/dev/null", *(["-P", touching] if touching else []),
             "-e", f"inject={syscalls}:delay_enter={STUCK_FOR_US}",
             CLI, *args], cwd=cwd, env=ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
            start_new_session=True)
        self.lock_path = os.path.join(lock_folder or cwd, LOCK_FILE)

    def holds_lock(self, locks=1):
        """True once the lock file has `locks` bytes held: a join takes the set's and then the joined name's."""
        deadline = time.monotonic() + CEILING
        while time.monotonic() < deadline and self.process.poll() is None:
            try:
                if locked_bytes()[os.stat(self.lock_path).st_ino] >= locks:
                    return True
            except FileNotFoundError:
                pass
            time.sleep(0.005)  # a poll's pace, not a wait for the run
        return False

    def ended(self):
        """What the run said if it has ended: the message of a failed wait for it."""
        if self.process.poll() is None:
            return "the run goes on"
        out, err = self.process.communicate(timeout=CEILING)
        return f"the run ended with {self.process.returncode}: {out.strip()} {err.strip()}"

    def kill(self):
        os.killpg(self.process.pid, signal.SIGKILL)
        self.process.communicate(timeout=CEILING)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.kill()

    def wait_until(self, seen):
        """True once `seen()` is, while the run goes on."""
        deadline = time.monotonic() + CEILING
        while time.monotonic() < deadline and self.process.poll() is None:
            if seen():
                return True
            time.sleep(0.005)  # a poll's pace, not a wait for the run
        return False

    def stuck_on(self, path):
        """True once the run's main thread is held entering a call on the file PATH."""
        children = f"/proc/{self.process.pid}/task/{self.process.pid}/children"
        deadline = time.monotonic() + CEILING
        while time.monotonic() < deadline and self.process.poll() is None:
            try:
                with open(children) as listed:
                    pid = listed.read().split()[0]
                with open(f"/proc/{pid}/syscall") as call:
                    fields = call.read().split()
                if len(fields) > 1 and fields[0] != "running" and \
                        os.readlink(f"/proc/{pid}/fd/{int(fields[1], 16)}") == os.path.realpath(path):
                    return True
            except (FileNotFoundError, IndexError, ValueError, OSError):
                pass
            time.sleep(0.005)  # a poll's pace, not a wait for the run
        return False

    def release(self):
        """Lets the run go on and returns its standard output and error: the kernel detaches a run whose
        tracer ends."""
        self.process.kill()
        return self.process.communicate(timeout=CEILING)

