#!/usr/bin/env python3
"""A join to standard output sends only what it checked: a piece changed after it was checked against its
line and before its bytes are sent stops the join with nothing of the change sent."""

import os
import signal
import subprocess
import time
import unittest

from cli_runs import CLI, TRACED_ENV, TempFolder, last_line, run
from run_holding import CEILING, STUCK_FOR_US

PIECE = 3 << 20  # three blocks of a read


def read_so_far(pid):
    with open(f"/proc/{pid}/io") as io:
        return next(int(line.split()[1]) for line in io if line.startswith("rchar:"))


class StreamedJoin(TempFolder):
    folder_prefix = "pelk-stream-"

    def stuck_reading(self, tracer, path, read_before):
        """The run's pid once it is held entering a read of the file PATH with at least `read_before` bytes
        read: a read of PATH seen in flight before that is one of the reads that checked the piece."""
        children = f"/proc/{tracer.pid}/task/{tracer.pid}/children"
        deadline = time.monotonic() + CEILING
        while time.monotonic() < deadline and tracer.poll() is None:
            try:
                with open(children) as listed:
                    pid = int(listed.read().split()[0])
                with open(f"/proc/{pid}/syscall") as call:
                    fields = call.read().split()
                if len(fields) > 1 and fields[0] != "running" and \
                        os.readlink(f"/proc/{pid}/fd/{int(fields[1], 16)}") == os.path.realpath(path) and \
                        read_so_far(pid) >= read_before:
                    return pid
            except (FileNotFoundError, IndexError, ValueError, OSError):
                pass
            time.sleep(0.005)  # a poll's pace, not a wait for the run
        self.fail("the run never read " + path)

    def test_a_piece_changed_between_its_check_and_its_sending_stops_the_join_before_it_leaves(self):
        original = os.urandom(3 * PIECE)
        with open(self.path("s.bin"), "wb") as f:
            f.write(original)
        result = run(["divide", "--no-sync", "-b", str(PIECE), "--checksum", "s.bin"], self.dir)
        self.assertEqual(last_line(result.stdout), "finished", result.stderr)
        os.unlink(self.path("s.bin"))
        # (the piece's block changed once its first read is done: the read that checks it took three calls)
        for block in (0, 2):
            with self.subTest(block=block):
                sent = open(self.path("sent"), "w+b")
                self.addCleanup(sent.close)
                tracer = subprocess.Popen(
                    ["strace", "-f", "-o", "/dev/null", "-P", self.path("s.002"),
                     "-e", f"inject=pread64:delay_enter={STUCK_FOR_US}:when={4 + block}",
                     CLI, "recombine", "-o", "-", "s.PLK"],
                    cwd=self.dir, env=TRACED_ENV, stdout=sent, stderr=subprocess.PIPE)
                # s.001 read twice (checked, then sent) and s.002 checked: then its sending reads begin.
                self.stuck_reading(tracer, self.path("s.002"), 3 * PIECE + block * (1 << 20))
                with open(self.path("s.002"), "r+b") as piece:
                    piece.seek(block * (1 << 20) + 7)
                    byte = piece.read(1)
                    piece.seek(-1, os.SEEK_CUR)
                    piece.write(bytes([byte[0] ^ 0xFF]))
                tracer.send_signal(signal.SIGKILL)  # the run, detached, goes on with its read
                _, err = tracer.communicate(timeout=CEILING)
                sent.seek(0)
                out = sent.read()
                self.assertEqual(last_line(err.decode()), "pelk-cli: the piece is damaged: s.002")
                self.assertEqual(out, original[:len(out)], "bytes that are not the file's were sent")
                self.assertEqual(len(out), PIECE + block * (1 << 20))
                with open(self.path("s.002"), "r+b") as piece:  # as it was
                    piece.seek(block * (1 << 20) + 7)
                    piece.write(byte)


if __name__ == "__main__":
    unittest.main(verbosity=2)
