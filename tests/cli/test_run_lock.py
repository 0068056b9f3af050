#!/usr/bin/env python3
"""The run lock: runs of one set exclude each other whatever namespace or spelling of the folder they use;
nobody who cannot write the folder can take it; a killed run's lock file is taken over and removed."""

import os
import shutil
import subprocess
import unittest

from cli_runs import CLI, IS_ROOT, TempFolder, last_line, mount, run
from run_holding import LOCK_FILE, HeldRun, lock_file_inodes

BUSY = "another run is using these pieces"


def ending(result):
    """How a run ended: its outcome on standard output, or a failure's message on standard error, without
    the program's name and the file."""
    if result.stderr.strip():
        return last_line(result.stderr).removeprefix("pelk-cli: ").rsplit(": ", 1)[0]
    return last_line(result.stdout)


def write_random(path, size):
    with open(path, "wb") as f:
        f.write(os.urandom(size))


class Folder(TempFolder):
    folder_prefix = "pelk-lock-"

    def setUp(self):
        super().setUp()
        os.chmod(self.dir, 0o755)

    def divided(self, name, folder=None, size=300_000):
        folder = folder or self.dir
        write_random(os.path.join(folder, name), size)
        # Without a checksum file, so that a run that wrongly went on to write one shows.
        result = run(["divide", "--no-sync", "--no-checksum", "-b", "100000", name], folder)
        self.assertEqual(ending(result), "finished", result.stdout)

    def hidden_entries(self, folder=None):
        return [n for n in os.listdir(folder or self.dir) if n.startswith(".")]


class OneSet(Folder):
    def test_a_run_that_writes_the_set_excludes_every_other_run_of_it(self):
        self.divided("a.bin")
        # A re-division, stuck at its first piece's publication, holds the set.
        with HeldRun(["divide", "--no-sync", "-b", "100000", "a.bin"], self.dir, "linkat,renameat,renameat2") as held:
            self.assertTrue(held.holds_lock(), held.ended())
            for label, prefix, args in [
                ("divide", [], ["divide", "-b", "1000", "a.bin"]),
                ("recombine", [], ["recombine", "a.001"]),
                ("checksum", [], ["checksum", "a.001"]),
                ("verify", [], ["verify", "a.001"]),
                ("divide in another network namespace", ["unshare", "-n"], ["divide", "-b", "1000", "a.bin"]),
            ]:
                with self.subTest(label):
                    if prefix and not IS_ROOT:
                        self.skipTest("unshare needs root")
                    result = subprocess.run([*prefix, CLI, *args], cwd=self.dir, capture_output=True, text=True,
                                            env=dict(os.environ, LC_ALL="C.UTF-8"))
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(ending(result), BUSY)
        self.assertNotIn("a.sha256", os.listdir(self.dir))

    def test_checks_share_the_set_and_keep_writers_out(self):
        self.divided("a.bin")
        self.assertEqual(ending(run(["checksum", "a.PLK"], self.dir)), "finished")
        with HeldRun(["verify", "a.PLK"], self.dir, "openat", touching="a.sha256") as held:
            self.assertTrue(held.holds_lock(), held.ended())
            for args, outcome in [
                (["verify", "a.PLK"], "every piece is whole"),
                (["checksum", "a.PLK"], BUSY),
                (["divide", "-b", "1000", "a.bin"], BUSY),
            ]:
                with self.subTest(" ".join(args)):
                    self.assertEqual(ending(run(args, self.dir)), outcome)

    def test_other_sets_and_other_letter_case_go_on_where_case_counts(self):
        self.divided("a.bin")
        with HeldRun(["divide", "--no-sync", "-b", "100000", "a.bin"], self.dir, "linkat,renameat,renameat2") as held:
            self.assertTrue(held.holds_lock(), held.ended())
            for name in ("b.bin", "A.bin"):
                with self.subTest(name):
                    write_random(self.path(name), 3000)
                    self.assertEqual(ending(run(["divide", "-b", "1000", name], self.dir)), "finished")

    def test_a_killed_runs_lock_file_is_taken_over_and_removed(self):
        self.divided("a.bin")
        with HeldRun(["divide", "--no-sync", "-b", "100000", "a.bin"], self.dir, "linkat,renameat,renameat2") as held:
            self.assertTrue(held.holds_lock(), held.ended())
            held.kill()
        self.assertIn(LOCK_FILE, os.listdir(self.dir))
        self.assertNotIn(os.stat(self.path(LOCK_FILE)).st_ino, lock_file_inodes())
        self.assertEqual(ending(run(["verify", "a.001"], self.dir)), "no checksum file: only the sizes were checked")
        self.assertNotIn(LOCK_FILE, os.listdir(self.dir))


ATTACKER = r"""
import fcntl, os, sys
folder = sys.argv[1]
held = []
try:
    fd = os.open(folder, os.O_RDONLY)
    fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    held.append("flock")
except OSError:
    pass
for flags, kind in [(os.O_RDWR | os.O_CREAT, fcntl.LOCK_EX), (os.O_RDONLY, fcntl.LOCK_SH), (os.O_WRONLY, fcntl.LOCK_EX)]:
    try:
        fd = os.open(os.path.join(folder, ".pelk.lock"), flags, 0o666)
        fcntl.lockf(fd, kind | fcntl.LOCK_NB)
        held.append("lock file")
    except OSError:
        pass
print(" ".join(held) or "nothing", flush=True)
sys.stdin.read()
"""


@unittest.skipUnless(IS_ROOT and shutil.which("setpriv"), "another user needs root and setpriv")
class AnotherUser(Folder):
    """Someone who may read the folder but not write it holds whatever they can while the owner runs."""

    def attacker(self):
        process = subprocess.Popen(["setpriv", "--reuid", "65534", "--regid", "65534", "--clear-groups",
                                    "python3", "-c", ATTACKER, self.dir], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, text=True)
        self.addCleanup(process.communicate, "")
        return process, process.stdout.readline().split()

    def test_cannot_block_a_run(self):
        self.divided("a.bin")
        write_random(self.path("b.bin"), 3000)
        _, got = self.attacker()  # with no run going on: the folder is all there is to lock
        self.assertNotIn("lock file", got)
        self.assertEqual(ending(run(["divide", "-b", "1000", "b.bin"], self.dir)), "finished")
        with HeldRun(["divide", "--no-sync", "-b", "100000", "a.bin"], self.dir, "linkat,renameat,renameat2") as held:
            self.assertTrue(held.holds_lock(), held.ended())
            _, got = self.attacker()  # the lock file of the owner's run is there now
            self.assertNotIn("lock file", got)
            self.assertEqual(ending(run(["checksum", "b.PLK"], self.dir)), "finished")
            os.unlink(self.path("b.bin"))
            self.assertEqual(ending(run(["recombine", "b.PLK"], self.dir)), "finished")


class RemovableMedia(Folder):
    """exFAT through FUSE ignores letter case and gives each spelling of a path its own inode."""

    def setUp(self):
        super().setUp()
        self.mount = mount(self, "exfat", 64)
        os.mkdir(os.path.join(self.mount, "d"))

    def test_every_spelling_of_the_folder_and_the_name_meets_one_lock(self):
        lower = os.path.join(self.mount, "d")
        self.divided("a.bin", lower)
        write_random(os.path.join(lower, "A.BIN"), 3000)
        with HeldRun(["divide", "--no-sync", "-b", "100000", "a.bin"], lower, "renameat,renameat2",
                     lock_folder=self.mount) as held:
            self.assertTrue(held.holds_lock(), held.ended())
            for folder, args in [
                ("D", ["divide", "-b", "1000", "a.bin"]),
                ("d", ["divide", "-b", "1000", "A.BIN"]),
                ("D", ["verify", "a.001"]),
            ]:
                with self.subTest(folder=folder, args=args):
                    self.assertEqual(ending(run(args, os.path.join(self.mount, folder))), BUSY)
        self.assertEqual(ending(run(["verify", "a.001"], lower)), "no checksum file: only the sizes were checked")

    def test_the_hidden_files_a_killed_run_leaves_are_removed_by_the_next(self):
        folder = os.path.join(self.mount, "d")
        self.divided("k.bin", folder)
        os.rename(os.path.join(folder, "k.bin"), os.path.join(self.mount, "k.original"))
        # (the run, the piece removed before it)
        cases = [
            (["checksum", "k.PLK"], None),
            (["recombine", "--no-sync", "k.PLK"], None),
            (["protect", "-r", "2", "--no-sync", "k.PLK"], None),
            (["repair", "--no-sync", "k.PLK"], "k.002"),
        ]
        for args, removed in cases:
            with self.subTest(args[0]):
                if removed:
                    os.unlink(os.path.join(folder, removed))
                # Killed once its hidden files are there; it is held where the first, complete, would be named.
                with HeldRun(args, folder, "renameat,renameat2,linkat", lock_folder=self.mount) as held:
                    self.assertTrue(held.holds_lock(), held.ended())
                    self.assertTrue(held.wait_until(lambda: any(n.endswith(".part") for n in os.listdir(folder))))
                    held.kill()
                self.assertTrue([n for n in self.hidden_entries(folder) if n.endswith(".part")])
                self.assertEqual(ending(run(args, folder)), "finished")
                self.assertEqual(self.hidden_entries(folder), [])
                self.assertEqual(self.hidden_entries(self.mount), [])
        with open(os.path.join(folder, "k.bin"), "rb") as joined, \
                open(os.path.join(self.mount, "k.original"), "rb") as original:
            self.assertEqual(joined.read(), original.read())

    def test_two_joins_into_one_name_never_both_publish(self):
        for folder in ("x", "y"):
            os.mkdir(os.path.join(self.mount, folder))
            self.divided("t.bin", os.path.join(self.mount, folder))
            os.unlink(os.path.join(self.mount, folder, "t.bin"))
        out = os.path.join(self.mount, "out")
        os.mkdir(out)
        # Held where its file is complete and about to be named. Both its locks live in the one lock file at
        # the root: the second run starts only once the first holds the joined name's too.
        with HeldRun(["recombine", "--no-sync", "-C", "out", "x/t.PLK"], self.mount, "utimensat") as held:
            self.assertTrue(held.holds_lock(locks=2), held.ended())
            result = run(["recombine", "--no-sync", "-C", "out", "y/t.PLK"], self.mount)
            self.assertEqual(ending(result), BUSY)
        self.assertNotIn("t.bin", os.listdir(out))


if __name__ == "__main__":
    unittest.main(verbosity=2)
