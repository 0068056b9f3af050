#!/usr/bin/env python3
"""pelk-cli divide as one step over the whole set: a run that does not finish leaves the folder as it was
(an older set byte for byte), a finished one leaves the new set alone under the set's names, and what can be
refused is refused before piece 1. Run with PELK_CLI set to the program; cases that need root skip."""

import itertools
import os
import shutil
import signal
import subprocess
import unittest

from cli_runs import CLI, ENV, IS_ROOT, TempFolder, last_line, mount, run, two_processors, write_pattern

PIECE = 16_000_000


def failure(result):
    """A failed run's one line on standard error, without the program's name."""
    return last_line(result.stderr).removeprefix("pelk-cli: ")


def snapshot(folder):
    """Every entry of the folder with its bytes (a folder or a special file as a marker)."""
    entries = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isdir(path):
            entries[name] = "<folder>"
        else:  # a FIFO is never opened: it would wait for a writer
            entries[name] = open(path, "rb").read() if os.path.isfile(path) else "<special>"
    return entries


class Folder(TempFolder):
    folder_prefix = "pelk-transaction-"


class Signals(Folder):
    """Each signal once piece 3 has begun (its name on the output): the folder as before, byte for byte."""

    def setUp(self):
        super().setUp()
        if not shutil.which("strace"):
            self.skipTest("needs strace to slow the run down")
        os.mkdir(self.path("set"))
        self.source = self.path("big.bin")

    def interrupt_at_piece_3(self, sig, args):
        # -v: each file's name as it is begun. Each in-kernel copy (a mebibyte) is slowed down and the run
        # writes two pieces at a time, so that it is still writing when the signal comes, however fast the
        # machine or loaded the test's thread: a piece's name shows once every piece before it is complete,
        # and on every processor the whole set could be written by then.
        slow = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "inject=copy_file_range:delay_enter=50000"]
        # A sanitizer build's leak check cannot run under a tracer.
        traced = dict(ENV, ASAN_OPTIONS=":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"])))
        process = subprocess.Popen([*slow, CLI, "divide", "-v", "--size", str(PIECE), *args, self.source],
                                   cwd=self.path("set"), env=traced, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True, preexec_fn=two_processors)
        reached = False
        for line in process.stdout:
            if line.rstrip("\n") == "big.003":
                reached = True
                break
        self.assertTrue(reached, "the run never reached piece 3")
        # To pelk-cli itself, strace's child: strace would keep the signal to itself.
        with open(f"/proc/{process.pid}/task/{process.pid}/children") as children:
            os.kill(int(children.read().split()[0]), sig)
        _, err = process.communicate(timeout=120)
        return process.returncode, last_line(err).removeprefix("pelk-cli: ").split(":")[0]

    def test_each_signal_into_an_empty_folder_and_over_an_older_set(self):
        for older in (False, True):
            for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                with self.subTest(older_set=older, signal=sig.name):
                    shutil.rmtree(self.path("set"))
                    os.mkdir(self.path("set"))
                    if older:
                        write_pattern(self.source, 6 * PIECE, seed=1)
                        self.assertEqual(run(["divide", "--size", str(PIECE), "--batch", "--checksum", self.source],
                                             self.path("set")).returncode, 0)
                    write_pattern(self.source, 24 * PIECE, seed=2)
                    before = snapshot(self.path("set"))
                    code, last = self.interrupt_at_piece_3(sig, ["--batch"])
                    self.assertEqual((code, last), (128 + sig, "interrupted"))
                    self.assertEqual(snapshot(self.path("set")), before)


class FullDisk(Folder):
    def test_full_tmpfs_over_an_older_set(self):
        folder = mount(self, "tmpfs", 8)
        write_pattern(self.path("data.bin"), 1_000_000, seed=1)
        self.assertEqual(run(["divide", "--size", "100000", "--batch", "--checksum", self.path("data.bin")],
                             folder).returncode, 0)
        before = snapshot(folder)
        # The free space passes the check, but each small piece takes a whole page: the disk fills part-way.
        write_pattern(self.path("data.bin"), 3_000_000, seed=2)
        result = run(["divide", "--size", "1000", "--no-sync", self.path("data.bin")], folder)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(failure(result), "^cannot write: .*: No space left on device$")
        self.assertEqual(snapshot(folder), before)


class OwnNames(Folder):
    """A source under one of its own set's names is refused before anything is touched, on every file system."""

    CASES = [  # source name, extra arguments
        ("d.PLK", []), ("d.plk", []), ("e.Bat", ["--batch"]), ("e.BAT", []), ("x.sha256", []),
        ("x.SHA256", ["--checksum"]), ("r.001", []), ("r.002", ["--batch"]),
    ]

    def check_on(self, folder):
        for name, args in self.CASES:
            with self.subTest(name=name, args=args):
                source = os.path.join(folder, name)
                write_pattern(source, 3000, seed=len(name))
                content = open(source, "rb").read()
                before = snapshot(folder)
                result = run(["divide", "--size", "1000", *args, name], folder)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(last_line(result.stderr), "pelk-cli: the file has a name its own pieces use: " + name)
                self.assertEqual(open(source, "rb").read(), content)
                self.assertEqual(snapshot(folder), before)
                os.unlink(source)

    def test_ext4(self):
        self.check_on(mount(self, "ext4", 16))

    def test_exfat(self):
        self.check_on(mount(self, "exfat", 16))


class EarlyRefusals(Folder):
    """What can be known before piece 1 refuses the run then, and nothing is written."""

    def refused(self, args, message, cwd=None, prefix=()):
        before = snapshot(self.dir)
        # -v names each file as it is begun: none may be
        result = subprocess.run([*prefix, CLI, "divide", "-v", *args], cwd=cwd or self.dir, env=ENV,
                                capture_output=True, text=True, timeout=20)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertTrue(failure(result).startswith(message), result.stderr)
        self.assertFalse([line for line in result.stdout.splitlines() if line.endswith(".001")], result.stdout)
        self.assertEqual(snapshot(self.dir), before)

    def test_checksum_name_past_the_folders_limit(self):
        name = "n" * 253
        write_pattern(self.path(name), 3000)
        self.refused(["--size", "1", "--checksum", name], "the file name is too long for its pieces")

    def test_folder_under_the_info_file_name(self):
        write_pattern(self.path("q.bin"), 3000)
        os.mkdir(self.path("q.PLK"))
        self.refused(["--size", "10", "q.bin"], "cannot write")

    def test_folder_under_the_checksum_file_name(self):
        write_pattern(self.path("q.bin"), 3000)
        os.mkdir(self.path("q.sha256"))
        self.refused(["--size", "10", "--batch", "--checksum", "q.bin"], "cannot write")

    def test_checksum_file_of_other_files(self):
        write_pattern(self.path("r.doc"), 3000)
        listing = subprocess.run(["sha256sum", "r.doc"], cwd=self.dir, capture_output=True, check=True).stdout
        with open(self.path("r.sha256"), "wb") as out:
            out.write(listing)
        for asked in ([], ["--checksum"]):  # the default and its explicit form
            self.refused(["--size", "1000", *asked, "r.doc"], "not a checksum file of these pieces")
        self.assertEqual(run(["divide", "--size", "1000", "--no-checksum", "r.doc"], self.dir).returncode, 0)
        self.assertEqual(open(self.path("r.sha256"), "rb").read(), listing)

    def test_read_only_destination(self):
        if not IS_ROOT:
            self.skipTest("needs root to run as another user")
        write_pattern(self.path("q.bin"), 3000)
        os.chmod(self.dir, 0o755)
        os.chmod(self.path("q.bin"), 0o644)
        self.refused(["--size", "10", "q.bin"], "cannot write",
                     prefix=("setpriv", "--reuid", "65534", "--regid", "65534", "--clear-groups"))

    def test_sources_that_are_not_regular_files_are_never_opened(self):
        os.mkfifo(self.path("pipe"))
        for source in (self.path("pipe"), "/dev/zero", "/proc/version"):
            with self.subTest(source=source):
                self.refused(["--size", "10", source], "not a regular file")


class Shrinking(Folder):
    """A re-division into fewer pieces leaves only the new set: what the older info file counted goes."""

    def test_from_a_file_and_from_a_pipe_with_and_without_batch(self):
        for from_pipe, batch, checksum in itertools.product((False, True), repeat=3):
            with self.subTest(from_pipe=from_pipe, batch=batch, checksum=checksum):
                for name in os.listdir(self.dir):
                    os.unlink(self.path(name))
                write_pattern(self.path("s"), 450, seed=1)
                older = run(["divide", "--batch", "--checksum", "-r", "100%", "-b", "100", "s"], self.dir)
                self.assertEqual(older.returncode, 0, older.stderr)
                write_pattern(self.path("s"), 250, seed=2)
                args = (["--batch"] if batch else []) + ([] if checksum else ["--no-checksum"]) + ["-b", "100"]
                args += ["-", "s"] if from_pipe else ["s"]
                with open(self.path("s"), "rb") as source:
                    newer = run(["divide", *args], self.dir, stdin=source if from_pipe else None)
                self.assertEqual(newer.returncode, 0, newer.stderr)
                expected = {"s", "s.001", "s.002", "s.003", "s.PLK"} | ({"s.BAT"} if batch else set())
                expected |= {"s.sha256"} if checksum else set()
                self.assertEqual(set(os.listdir(self.dir)), expected)
                joined = b"".join(open(self.path(f"s.00{n}"), "rb").read() for n in (1, 2, 3))
                self.assertEqual(joined, open(self.path("s"), "rb").read())
                if batch:
                    self.assertEqual(open(self.path("s.BAT"), "rb").read(),
                                     b'copy /b "s.001"+"s.002"+"s.003" "s"\r\n')
                if checksum:  # the new set's lines, none of the older's
                    listing = subprocess.run(["sha256sum", "-c", "s.sha256"], cwd=self.dir, capture_output=True,
                                             text=True)
                    self.assertEqual(listing.stdout.splitlines(), ["s.001: OK", "s.002: OK", "s.003: OK", "s: OK"])

if __name__ == "__main__":
    unittest.main(verbosity=2)
