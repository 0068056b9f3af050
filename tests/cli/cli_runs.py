"""What pelk-cli's Python tests share: starting a run and reading how it ended, test data, and file systems
of other kinds to run on."""

import os
import shutil
import subprocess
import tempfile
import unittest

CLI = os.environ.get("PELK_CLI", "pelk-cli")
# The messages the tests compare are the English ones, whatever the caller's locale.
ENV = dict(os.environ, LC_ALL="C.UTF-8")
ENV.pop("LANG", None)
ENV.pop("LC_MESSAGES", None)
IS_ROOT = os.geteuid() == 0
# For a run under strace: LeakSanitizer cannot run beside a tracer.
TRACED_ENV = dict(ENV, ASAN_OPTIONS=":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"])))


def run(args, cwd, prefix=(), **kwargs):
    """pelk-cli ARGS in CWD, after the command words of `prefix` (a tracer, a loader) if any."""
    return subprocess.run([*prefix, CLI, *args], cwd=cwd, env=ENV, capture_output=True, text=True, **kwargs)


def last_line(text):
    lines = text.strip().splitlines()
    return lines[-1] if lines else ""


def outcome(result):
    """How a run ended: its one line on standard error when it failed, else the last one on standard output."""
    return last_line(result.stderr) if result.stderr.strip() else last_line(result.stdout)


def write_pattern(path, size, seed=1):
    """`size` bytes in which every 64 KiB repeat (so that a misplaced stretch shows), different for each seed."""
    block = bytes((i * 131 + seed) & 0xFF for i in range(65536))
    with open(path, "wb") as out:
        left = size
        while left:
            n = min(left, len(block))
            out.write(block[:n])
            left -= n


def flip_byte(path, offset, mask=0xFF):
    with open(path, "r+b") as f:
        f.seek(offset)
        byte = f.read(1)
        f.seek(offset)
        f.write(bytes([byte[0] ^ mask]))


def two_processors():
    """The run may use two processors: it writes two pieces at a time, so that when it shows a piece's name
    (once every piece before it is complete) most of the set is still to come. On every processor, a loaded
    machine could let one early piece lag until the others, all written at once, were nearly done."""
    os.sched_setaffinity(0, sorted(os.sched_getaffinity(0))[:2])


class TempFolder(unittest.TestCase):
    """A test in a fresh folder of its own, removed after it."""

    folder_prefix = "pelk-test-"

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix=self.folder_prefix)
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, *names):
        return os.path.join(self.dir, *names)


def mount(test, kind, size_mib, options=()):
    """A fresh file system of `kind` (tmpfs, ext4, exfat or fat, the last two through FUSE as removable
    media are mounted; fusefat's takes no hard links) of `size_mib` MiB, mounted in the test's folder (a disk's with `options`) and taken away after
    it; or a skip."""
    if not IS_ROOT:
        test.skipTest("needs root to mount")
    point = tempfile.mkdtemp(prefix=f"pelk-{kind}-", dir=test.dir)
    if kind == "tmpfs":
        if subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size_mib}m", "tmpfs", point]).returncode != 0:
            test.skipTest("cannot mount tmpfs here")
        test.addCleanup(subprocess.run, ["umount", point])
        return point
    maker = {"ext4": ["mkfs.ext4", "-q"], "exfat": ["mkfs.exfat"], "fat": ["mkfs.fat"]}[kind]
    fuse = {"exfat": "mount.exfat-fuse", "fat": "fusefat"}.get(kind)
    if not shutil.which(maker[0]) or (fuse and not shutil.which(fuse)):
        test.skipTest(f"needs {maker[0]}" + (f" and {fuse}" if fuse else ""))
    image = os.path.join(test.dir, f"{kind}.img")
    with open(image, "wb") as out:
        out.truncate(size_mib << 20)
    subprocess.run([*maker, image], check=True, capture_output=True)
    device = subprocess.run(["losetup", "-f", "--show", image], capture_output=True, text=True)
    if device.returncode != 0:
        test.skipTest("no loop device")
    test.addCleanup(subprocess.run, ["losetup", "-d", device.stdout.strip()])
    command = {"exfat": ["mount.exfat-fuse", device.stdout.strip(), point],
               "fat": ["fusefat", "-o", "rw+", device.stdout.strip(), point]}.get(
        kind, ["mount", device.stdout.strip(), point])
    if options:
        command[1:1] = ["-o", ",".join(options)]
    if subprocess.run(command, capture_output=True).returncode != 0:
        test.skipTest(f"cannot mount {kind} here")
    test.addCleanup(subprocess.run, ["umount", point])
    return point
