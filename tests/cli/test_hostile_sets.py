#!/usr/bin/env python3
"""Sets made to hurt: counts far beyond the pieces there, huge checksum files, names that would act on a
terminal. Each run stays bounded (peak memory measured), says what is wrong, and shows names escaped."""

import hashlib
import os
import shutil
import subprocess
import tempfile
import unittest

from cli_runs import CLI, ENV, TempFolder, last_line, run
from run_holding import HeldRun

MOST_RSS_KIB = 16 << 10  # a plain build's bound; see instrumented()
HUGE_COUNT = 2147483647


def ending(stdout, stderr):
    """A run's outcome on standard output, or a failure's message on standard error without the program's
    name and the file."""
    if stderr.strip():
        return last_line(stderr).removeprefix("pelk-cli: ").rsplit(": ", 1)[0]
    return last_line(stdout)


def run_measured(args, cwd):
    """stdout, stderr, exit status and peak resident memory (KiB) of one pelk-cli run. GNU time starts it
    from a small process of its own: a child of this test would count the test's memory as its own."""
    with tempfile.NamedTemporaryFile("r") as rss:
        result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss.name, CLI, *args], cwd=cwd, env=ENV,
                                capture_output=True, timeout=300)
        peak = int(rss.read().split()[-1])
    return result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace"), result.returncode, peak


_instrumented = []


def instrumented():
    """Whether the program carries a sanitizer's run-time, which needs more than a few MiB just to start and
    shadows every byte touched: its peak memory says nothing about the program's own."""
    if not _instrumented:
        _, _, _, idle = run_measured(["--version"], tempfile.gettempdir())
        _instrumented.append(idle > 8 << 10)
    return _instrumented[0]


@unittest.skipUnless(os.access("/usr/bin/time", os.X_OK), "GNU time measures the peak memory")
class HostileSets(TempFolder):
    folder_prefix = "pelk-hostile-"

    def write(self, name, content):
        with open(self.path(name), "wb") as f:
            f.write(content)

    def three_pieces(self, base="q", count=3, target=b"q.bin", last_size=500):
        pieces = [os.urandom(1000), os.urandom(1000), os.urandom(last_size)]
        for n, piece in enumerate(pieces, 1):
            self.write(f"{base}.{n:03d}", piece)
        self.write(f"{base}.PLK", target + b"\r\n" + str(count).encode() + b"\r\n")
        return pieces

    def sum_line(self, data, name):
        return hashlib.sha256(data).hexdigest().encode() + b"  " + name.encode() + b"\n"

    def test_verify_of_a_count_far_beyond_the_pieces_is_bounded(self):
        pieces = self.three_pieces(count=HUGE_COUNT, last_size=1000)  # piece 3 is not the last
        good = b"".join(self.sum_line(p, f"q.{n:03d}") for n, p in enumerate(pieces, 1))
        # 64 MiB of well-formed lines for pieces that are not there, as far as the count allows.
        filler = b"".join(self.sum_line(b"", f"q.{n:03d}") for n in range(4, 4 + 8192))
        huge = good + filler * (64 * 2**20 // len(filler))
        for label, checksum, last in [
            ("no checksum file", None, "the set is damaged"),
            ("a 64 MiB checksum file", huge, "the set is damaged"),
            ("a 64 MiB line", b"0" * (64 * 2**20), "the checksum file cannot be used (remove it and a join goes on without it)"),
        ]:
            with self.subTest(label):
                if checksum is None:
                    if os.path.exists(self.path("q.sha256")):
                        os.unlink(self.path("q.sha256"))
                else:
                    self.write("q.sha256", checksum)
                out, err, status, rss = run_measured(["verify", "q.PLK"], self.dir)
                self.assertEqual((status, ending(out, err)), (1, last))
                self.assertTrue(instrumented() or rss < MOST_RSS_KIB, f"peak RSS {rss} KiB")
                if last == "the set is damaged":
                    checked = "size OK" if checksum is None else "checksum OK"
                    self.assertEqual(out.splitlines(), [f"q.00{n}: {checked}" for n in (1, 2, 3)] +
                                     [f"q.004\u2013q.{HUGE_COUNT}: not found"])

    def test_every_command_stops_at_the_pieces_there(self):
        self.three_pieces(count=HUGE_COUNT, last_size=1000)
        for args, outcome in [
            (["recombine", "q.PLK"], "piece not found"),
            (["checksum", "q.PLK"], "piece not found"),
            (["verify", "q.PLK"], "the set is damaged"),
        ]:
            with self.subTest(args[0]):
                out, err, status, rss = run_measured(args, self.dir)
                self.assertEqual((status, ending(out, err)), (1, outcome))
                self.assertTrue(instrumented() or rss < MOST_RSS_KIB, f"peak RSS {rss} KiB")
                self.assertEqual(sorted(os.listdir(self.dir)), ["q.001", "q.002", "q.003", "q.PLK"])

    def test_missing_pieces_are_counted_in_ranges_up_to_a_screenful(self):
        for label, present, expected in [
            ("piece 1 gone: the others keep their size", [2, 3], ["q.001: not found", "q.002: size OK", "q.003: size OK"]),
            ("a gap in the middle", [1, 5], ["q.001: size OK", "q.002\u2013q.004: not found", "q.005: size OK"]),
            ("every other piece of 60", list(range(1, 61, 2)),
             sum(([f"q.{n:03d}: size OK", f"q.{n + 1:03d}: not found"] for n in range(1, 41, 2)), []) +
             [f"q.{n:03d}: size OK" for n in range(41, 61, 2)] + ["10 more pieces not found"]),
        ]:
            with self.subTest(label):
                for entry in os.listdir(self.dir):
                    os.unlink(self.path(entry))
                count = max(present) if label != "every other piece of 60" else 60
                for n in present:
                    self.write(f"q.{n:03d}", b"x" * (10 if n < count else 4))
                self.write("q.PLK", b"q.bin\r\n" + str(count).encode() + b"\r\n")
                out, err, status, _ = run_measured(["verify", "q.PLK"], self.dir)
                self.assertEqual((status, ending(out, err)), (1, "the set is damaged"))
                self.assertEqual(out.splitlines(), expected)

    def test_a_checked_join_with_a_huge_checksum_file_is_bounded(self):
        pieces = self.three_pieces()
        good = b"".join(self.sum_line(p, f"q.{n:03d}") for n, p in enumerate(pieces, 1))
        comments = b"# " + b"c" * 500 + b"\n"
        for label, checksum, last in [
            ("64 MiB of comments", good + comments * (64 * 2**20 // len(comments)),
             "the checksum file cannot be used (remove it and a join goes on without it)"),
            ("a 64 MiB line", good + b"1" * (64 * 2**20), "the checksum file cannot be used (remove it and a join goes on without it)"),
        ]:
            with self.subTest(label):
                self.write("q.sha256", checksum)
                out, err, status, rss = run_measured(["recombine", "q.PLK"], self.dir)
                self.assertEqual((status, ending(out, err)), (1, last))
                self.assertTrue(instrumented() or rss < MOST_RSS_KIB, f"peak RSS {rss} KiB")
                self.assertFalse(os.path.exists(self.path("q.bin")))

    def test_names_from_a_hostile_info_file_reach_the_terminal_escaped(self):
        target = b"x\x1b]0;owned\x07\x1b[2J.bin"
        pieces = self.three_pieces(target=target)
        self.write("q.sha256", b"".join(self.sum_line(p, f"q.{n:03d}") for n, p in enumerate(pieces, 1)) +
                   hashlib.sha256(b"other").hexdigest().encode() + b"  " + target + b"\n")
        out, err, status, _ = run_measured(["recombine", "-v", "q.PLK"], self.dir)
        self.assertEqual((status, ending(out, err)), (1, "the joined file does not match its checksum"))
        for control in ("\x1b", "\x07"):
            self.assertNotIn(control, err + out)
        self.assertIn("x\\033]0;owned\\a\\033[2J.bin", err)
        self.assertFalse(os.path.exists(self.path(os.fsdecode(target))))


@unittest.skipUnless(shutil.which("strace"), "strace stops the join part-way")
class CheckedJoin(TempFolder):
    """"finished" means the published file matches the checksum file, whatever happens to a piece while it
    is joined: the join is held as it starts copying piece 2, the piece is rewritten, the join goes on."""

    folder_prefix = "pelk-proof-"

    def setUp(self):
        super().setUp()
        self.original = os.urandom(3_000_000)
        with open(self.path("r.bin"), "wb") as f:
            f.write(self.original)
        self.assertEqual(last_line(run(["divide", "--no-sync", "-b", "1000000", "r.bin"], self.dir).stdout),
                         "finished")
        os.unlink(self.path("r.bin"))

    def test_a_piece_rewritten_during_the_join(self):
        piece_2 = self.original[1_000_000:2_000_000]
        for label, whole_line, rewrite, outcome in [
            ("other bytes, pieces' lines only", False, os.urandom(1_000_000), "the piece is damaged"),
            ("other bytes, with the whole file's line", True, os.urandom(1_000_000), "the piece is damaged"),
            ("the same bytes again", False, piece_2, "finished"),
        ]:
            with self.subTest(label):
                with open(self.path("r.002"), "wb") as f:
                    f.write(piece_2)
                sums = b"".join(hashlib.sha256(self.original[k:k + 1_000_000]).hexdigest().encode() +
                                f"  r.{k // 1_000_000 + 1:03d}\n".encode() for k in range(0, 3_000_000, 1_000_000))
                if whole_line:
                    sums += hashlib.sha256(self.original).hexdigest().encode() + b"  r.bin\n"
                with open(self.path("r.sha256"), "wb") as f:
                    f.write(sums)
                piece_path = self.path("r.002")
                with HeldRun(["recombine", "--no-sync", "r.PLK"], self.dir, "read,copy_file_range,sendfile,splice",
                             touching=piece_path) as join:
                    self.assertTrue(join.stuck_on(piece_path), "the join did not reach piece 2")
                    with open(piece_path, "r+b") as f:
                        f.write(rewrite)
                    out, err = join.release()
                self.assertEqual(ending(out, err), outcome)
                joined = self.path("r.bin")
                if outcome == "finished":
                    with open(joined, "rb") as f:
                        self.assertEqual(f.read(), self.original)
                    os.unlink(joined)
                else:
                    self.assertFalse(os.path.exists(joined))


if __name__ == "__main__":
    unittest.main(verbosity=2)
