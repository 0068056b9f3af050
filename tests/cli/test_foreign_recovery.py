#!/usr/bin/env python3
"""Recovery files a run did not make for its set: another set's of the same name and shape, a stale pair
for a copy that differs by one byte, and ones written by hand to cost hours. None outranks the set's own
evidence, none makes a run cost more than the pieces' own bytes, and every run over them ends on a signal,
the folder as before."""

import hashlib
import os
import signal
import subprocess
import time
import unittest

from cli_runs import CLI, TRACED_ENV, TempFolder, last_line, run
from crafted_recovery import recovery_index
from run_holding import CEILING

NOT_THIS_SET = "the recovery files were not made for these pieces"
PIECE = 10_000


def contradiction(piece):
    return f"the recovery files call {piece} damaged, its checksum line whole: the checksum file is trusted"


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


class ForeignRecovery(TempFolder):
    folder_prefix = "pelk-foreign-"

    def setUp(self):
        super().setUp()
        self.original = os.urandom(3 * PIECE)
        write_bytes(self.path("x.bin"), self.original)
        result = run(["divide", "--no-sync", "-b", str(PIECE), "--checksum", "x.bin"], self.dir)
        self.assertEqual(last_line(result.stdout), "finished", result.stderr)
        os.unlink(self.path("x.bin"))
        self.pieces = ["x.001", "x.002", "x.003"]

    def listing(self):
        found = {}
        for name in sorted(os.listdir(self.dir)):
            with open(self.path(name), "rb") as f:
                found[name] = hashlib.sha256(f.read()).hexdigest()
        return found

    def recovery_of(self, content, redundancy):
        """The recovery files of another set named x, of the same shape, made of `content`: placed here."""
        other = self.path("other")
        os.mkdir(other)
        write_bytes(os.path.join(other, "x.bin"), content)
        result = run(["divide", "--no-sync", "-b", str(PIECE), "-r", redundancy, "x.bin"], other)
        self.assertEqual(last_line(result.stdout), "finished", result.stderr)
        for name in os.listdir(other):
            if name.endswith(".par2"):
                os.rename(os.path.join(other, name), self.path(name))
        for name in os.listdir(other):
            os.unlink(os.path.join(other, name))
        os.rmdir(other)

    def joined(self):
        result = run(["recombine", "--no-sync", "x.PLK"], self.dir)
        try:
            with open(self.path("x.bin"), "rb") as f:
                return result, f.read()
        except FileNotFoundError:
            return result, None
        finally:
            if os.path.exists(self.path("x.bin")):
                os.unlink(self.path("x.bin"))

    def test_another_sets_files_rebuild_nothing_with_or_without_the_checksum_file(self):
        self.recovery_of(b"M" * len(self.original), "100%")
        for checksum_file in (True, False):
            with self.subTest(checksum_file=checksum_file):
                if not checksum_file:
                    os.rename(self.path("x.sha256"), self.path("x.sha256.kept"))
                before = self.listing()
                result = run(["verify", "x.PLK"], self.dir)
                self.assertIn(NOT_THIS_SET, result.stdout.splitlines(), result.stdout)
                self.assertEqual(result.returncode, 0, result.stdout)
                result, data = self.joined()
                self.assertEqual(last_line(result.stdout), "finished", result.stderr)
                self.assertEqual(data, self.original)
                result = run(["repair", "--no-sync", "x.PLK"], self.dir)
                self.assertEqual(last_line(result.stderr), f"pelk-cli: {NOT_THIS_SET}: x.par2")
                self.assertEqual(self.listing(), before)
        os.rename(self.path("x.sha256.kept"), self.path("x.sha256"))

    def test_a_stale_copys_files_yield_to_the_checksum_file(self):
        copy = bytearray(self.original)
        copy[PIECE + 5000] ^= 0xFF  # in x.002
        self.recovery_of(bytes(copy), "1")
        before = self.listing()
        for args, ending in [(["verify", "x.PLK"], "every piece is whole"),
                             (["repair", "--no-sync", "x.PLK"], "every piece is whole")]:
            with self.subTest(args[0]):
                result = run(args, self.dir)
                self.assertIn(contradiction("x.002"), result.stdout.splitlines(), result.stdout)
                self.assertNotIn("every slice matches the recovery files", result.stdout.splitlines())
                self.assertEqual(last_line(result.stdout), ending, result.stderr)
                self.assertEqual(self.listing(), before)
        result, data = self.joined()
        self.assertIn(contradiction("x.002"), result.stdout.splitlines(), result.stdout)
        self.assertEqual(data, self.original)

    def test_a_piece_the_files_own_whole_digest_vouches_for_is_whole_whatever_its_slices_say(self):
        # Slice checksums wrong or missing, every file's whole MD5 right: the pieces are whole.
        os.unlink(self.path("x.sha256"))
        for slices in ("wrong", "none"):
            with self.subTest(slices=slices):
                write_bytes(self.path("x.par2"), recovery_index(self.dir, self.pieces, 1000, slices))
                before = self.listing()
                result = run(["repair", "--no-sync", "x.PLK"], self.dir)
                self.assertEqual(last_line(result.stdout), "every piece is whole", result.stdout + result.stderr)
                self.assertEqual(self.listing(), before)

    def test_crafted_files_cost_no_more_than_the_pieces(self):
        # (what lies beside the set: a file name and its bytes)
        huge_slices = recovery_index(self.dir, self.pieces, 1 << 40)
        cases = [
            ("slices of 1 TiB", "x.par2", huge_slices, None),
            # A sparse terabyte with the packets at its end: only the bytes that are there are read.
            ("a terabyte of holes first", "x.par2", recovery_index(self.dir, self.pieces, 1000), 1 << 40),
        ]
        for label, name, data, hole in cases:
            with self.subTest(label):
                with open(self.path(name), "wb") as f:
                    if hole:
                        f.truncate(hole)
                        f.seek(hole)
                    f.write(data)
                before = self.listing() if not hole else None
                for args in (["verify", "x.PLK"], ["recombine", "--no-sync", "-o", "joined", "x.PLK"],
                             ["repair", "--no-sync", "x.PLK"]):
                    result = run(args, self.dir, timeout=CEILING)  # hours, before
                    if args[0] == "recombine":
                        with open(self.path("joined"), "rb") as f:
                            self.assertEqual(f.read(), self.original)
                        os.unlink(self.path("joined"))
                    if not hole:
                        self.assertIn(NOT_THIS_SET, result.stdout + result.stderr, args)
                        self.assertEqual(self.listing(), before)
                    else:
                        self.assertNotIn(NOT_THIS_SET, result.stdout + result.stderr, args)
                os.unlink(self.path(name))


class Signals(TempFolder):
    """A run reading recovery files slowly (every read of them delayed) ends on SIGINT or SIGTERM as soon
    as its read returns, saying so, with the folder as it was."""

    folder_prefix = "pelk-signals-"

    def test_every_run_over_recovery_files_ends_on_a_signal(self):
        write_bytes(self.path("s.bin"), os.urandom(3 << 20))
        result = run(["divide", "--no-sync", "-b", "1M", "-r", "2", "s.bin"], self.dir)
        self.assertEqual(last_line(result.stdout), "finished", result.stderr)
        os.unlink(self.path("s.bin"))
        os.unlink(self.path("s.002"))  # for the runs that rebuild it
        names = sorted(os.listdir(self.dir))
        watched = [self.path(n) for n in names if n.endswith(".par2")] + [self.path("s.001"), self.path("s.003")]
        for command in (["verify", "s.PLK"], ["repair", "--no-sync", "s.PLK"], ["recombine", "--no-sync", "s.PLK"]):
            for sig in (signal.SIGINT, signal.SIGTERM):
                with self.subTest(command=command[0], signal=sig.name):
                    tracer = subprocess.Popen(
                        ["strace", "-f", "-o", "/dev/null", *[a for p in watched for a in ("-P", p)],
                         "-e", "inject=pread64,read:delay_enter=100000", CLI, *command],
                        cwd=self.dir, env=TRACED_ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                    run_pid = self.reading_recovery_files(tracer)
                    os.kill(run_pid, sig)
                    out, err = tracer.communicate(timeout=CEILING)
                    self.assertEqual(tracer.returncode, 128 + sig, out + err)
                    self.assertEqual(last_line(err), f"pelk-cli: interrupted: {command[-1]}")
                    self.assertEqual(sorted(os.listdir(self.dir)), names)

    def reading_recovery_files(self, tracer):
        """The run's pid once it has a recovery file open, which it reads before it rebuilds anything."""
        children = f"/proc/{tracer.pid}/task/{tracer.pid}/children"
        deadline = time.monotonic() + CEILING
        while time.monotonic() < deadline:
            try:
                with open(children) as listed:
                    pid = int(listed.read().split()[0])
                fds = f"/proc/{pid}/fd"
                if any(os.readlink(os.path.join(fds, fd)).endswith(".par2") for fd in os.listdir(fds)):
                    return pid
            except (FileNotFoundError, IndexError, ValueError, OSError):
                pass
            self.assertIsNone(tracer.poll(), "the run ended before it read its recovery files")
            time.sleep(0.001)  # a poll's pace, not a wait for the run
        self.fail("the run never opened its recovery files")


if __name__ == "__main__":
    unittest.main(verbosity=2)
