#!/usr/bin/env python3
""""finished" means on the medium, and a division stopped part-way leaves the older set: a copy of the disk
taken the moment a run ends, or while it is stopped, as if the machine stopped then, holds every file the
run reported, byte for byte, or the older set whole. The disk is ext4 in a file, mounted to commit its
journal only every ten minutes, so that what a run does not flush itself is not in the copy yet: a run
with --no-sync shows it. Needs root for the loop devices; skips without."""

import fcntl
import hashlib
import os
import shutil
import signal
import subprocess
import time
import unittest

from cli_runs import CLI, ENV, IS_ROOT, TempFolder, last_line, mount, run, write_pattern

PIECE = 300_000
SOURCE_SIZE = 10 * PIECE + 1234


def contents(folder):
    """Every file below `folder` by its path from there, with the digest of its bytes. The program's hidden
    entries are left out (the run lock's file, the staging folder with what publication replaced): a run
    removes them last without a flush, and the next run of the set takes over or removes what is left."""
    found = {}
    for parent, folders, names in os.walk(folder):
        folders[:] = [name for name in folders if not name.startswith(".pelk")]
        for name in names:
            if not name.startswith(".pelk"):
                with open(os.path.join(parent, name), "rb") as f:
                    found[os.path.relpath(f.name, folder)] = hashlib.sha256(f.read()).hexdigest()
    return found


def difference(found, expected):
    """What tells two contents() apart, in a line: the names missing, added and changed."""
    parts = [(what, sorted(names)[:5]) for what, names in [
        ("missing", expected.keys() - found.keys()), ("added", found.keys() - expected.keys()),
        ("changed", [name for name in found.keys() & expected.keys() if found[name] != expected[name]])] if names]
    return "; ".join(f"{what}: {', '.join(names)}" for what, names in parts) or "the same"


class PacedRun:
    """pelk-cli -v ARGS in CWD, writing each piece's name as the piece begins into a pipe of one page that
    the test reads without a buffer: the run gets at most a page of names (about 370) ahead of what the test
    has read."""

    LEAD = 400  # names the run may be past the last one the test read

    def __init__(self, args, cwd):
        read, write = os.pipe()
        fcntl.fcntl(write, fcntl.F_SETPIPE_SZ, 4096)
        self.process = subprocess.Popen([CLI, args[0], "-v", *args[1:]], cwd=cwd, env=ENV, stdout=write,
                                        stderr=subprocess.PIPE, text=True)
        os.close(write)
        self.names = os.fdopen(read, "rb", buffering=0)

    def until_line(self, line):
        return any(shown.rstrip(b"\n") == line.encode() for shown in iter(self.names.readline, b""))

    def stop_still(self, device):
        """Stops the run and waits until none of its threads is inside a call and `device` has done every
        write it was given: a copy of the disk is then of one moment."""
        self.process.send_signal(signal.SIGSTOP)
        tasks = f"/proc/{self.process.pid}/task"
        while True:
            states = []
            for task in os.listdir(tasks):
                try:
                    with open(os.path.join(tasks, task, "stat")) as stat:
                        states.append(stat.read().rsplit(")", 1)[1].split()[0])
                except FileNotFoundError:  # a thread that ended meanwhile
                    pass
            with open(f"/sys/block/{device}/inflight") as inflight:
                idle = inflight.read().split() == ["0", "0"]
            if idle and all(state == "T" for state in states):
                return
            time.sleep(0.01)

    def resume(self):
        self.process.send_signal(signal.SIGCONT)

    def finish(self):
        with self.names, self.process.stderr:
            self.names.read()
            return self.process.wait(timeout=300), self.process.stderr.read()


@unittest.skipUnless(IS_ROOT and shutil.which("mkfs.ext4") and shutil.which("losetup"),
                     "needs root, mkfs.ext4 and losetup")
class OnTheMedium(TempFolder):
    folder_prefix = "pelk-medium-"

    def setUp(self):
        super().setUp()
        self.disk = mount(self, "ext4", 32, options=("commit=600",))
        self.image = self.path("ext4.img")
        write_pattern(self.path("source.bin"), SOURCE_SIZE)

    def on_medium(self, folder):
        """What the disk holds in `folder` as the machine would leave it if it stopped now: a copy of its
        image, mounted, which replays the journal as the next start would."""
        copy, point = self.path("copy.img"), self.path("copy")
        shutil.copyfile(self.image, copy)
        os.makedirs(point, exist_ok=True)
        subprocess.run(["mount", "-o", "loop", copy, point], check=True, capture_output=True)
        try:
            return contents(os.path.join(point, folder))
        finally:
            subprocess.run(["umount", point], check=True)
            os.unlink(copy)

    def finished(self, args, folder, **kwargs):
        result = run(args, os.path.join(self.disk, folder), **kwargs)
        self.assertEqual(last_line(result.stdout), "finished", result.stderr)

    def test_what_a_run_flushes_and_what_it_does_not(self):
        os.mkdir(os.path.join(self.disk, "unflushed"))
        self.finished(["divide", "--no-sync", "-b", str(PIECE), "../../source.bin"], "unflushed")
        if self.on_medium("unflushed") == contents(os.path.join(self.disk, "unflushed")):
            self.skipTest("the disk was written without a flush: a copy cannot tell what a run flushed")
        # (run, its folder, the file removed before it, the folder that must be on the medium as it is now)
        cases = [
            (["divide", "--batch", "--checksum", "-b", str(PIECE), "../../source.bin"], "set", None, "set"),
            (["recombine", "-C", "../joined", "source.PLK"], "set", None, "joined"),
            (["checksum", "source.PLK"], "set", "source.sha256", "set"),
            (["protect", "-r", "3", "source.PLK"], "set", None, "set"),
            (["repair", "source.PLK"], "set", "source.004", "set"),
            (["divide", "--checksum", "-b", str(PIECE), "-", "piped"], "piped", None, "piped"),  # the source piped
        ]
        for args, folder, removed, written in cases:
            with self.subTest(" ".join(args[:-1])), open(self.path("source.bin"), "rb") as source:
                for made in (folder, written):
                    os.makedirs(os.path.join(self.disk, made), exist_ok=True)
                if removed:
                    os.unlink(os.path.join(self.disk, folder, removed))
                self.finished(args, folder, stdin=source)
                self.assertSameFiles(self.on_medium(written), contents(os.path.join(self.disk, written)))
        with open(self.path("source.bin"), "rb") as source:
            joined = {"source.bin": hashlib.sha256(source.read()).hexdigest()}
        self.assertSameFiles(contents(os.path.join(self.disk, "joined")), joined)

    def test_a_division_over_an_older_set_stopped_part_way(self):
        # The machine stops while the run writes its pieces, after some of the flushes it makes on the way
        # (every 512 files): the disk holds the older set, whole. Stopped near the end, within a page of
        # names of it, the run may be publishing the new set: the disk then holds either set whole, or
        # (inside that step) no info file and nothing that starts a join of a mix: no first piece, or the
        # new one with every other new piece.
        folder = os.path.join(self.disk, "set")
        os.mkdir(folder)
        args = ["divide", "--batch", "-b", "5000", "../../source.bin"]
        self.assertEqual(last_line(run(args, folder).stdout), "finished")
        older = contents(folder)
        write_pattern(self.path("source.bin"), 2 * SOURCE_SIZE, seed=2)  # 1,201 pieces
        paced = PacedRun(args, folder)
        device = os.path.basename(os.path.realpath(self.device_of(self.disk)))
        copies = []
        for piece in (300, 700, 1100):
            self.assertTrue(paced.until_line(f"source.{piece:03d}"), f"the run never reached piece {piece}")
            paced.stop_still(device)
            copies.append((piece, self.on_medium("set")))
            paced.resume()
        code, err = paced.finish()
        self.assertEqual(code, 0, err)
        newer = contents(folder)
        for piece, found in copies:
            writing = piece + PacedRun.LEAD < 1201
            publishing = "source.PLK" not in found and (
                "source.001" not in found or all(found.get(name) == newer[name] for name in newer
                                                 if name != "source.PLK"))
            self.assertTrue(found == older or (not writing and (found == newer or publishing)),
                            f"stopped at piece {piece}: against the older set, {difference(found, older)}; "
                            f"against the new one, {difference(found, newer)}")
        self.assertSameFiles(self.on_medium("set"), newer)

    def test_a_join_stopped_part_way(self):
        # Whole or absent: the joined file is in the copy only once the join has ended.
        folder = os.path.join(self.disk, "set")
        os.mkdir(folder)
        write_pattern(self.path("source.bin"), 2 * SOURCE_SIZE, seed=2)
        self.finished(["divide", "-b", "5000", "../../source.bin"], "set")  # 1,201 pieces
        os.mkdir(os.path.join(self.disk, "joined"))  # before the run looks for it
        paced = PacedRun(["recombine", "-C", "../joined", "source.PLK"], folder)
        device = os.path.basename(os.path.realpath(self.device_of(self.disk)))
        for piece in (300, 700):
            self.assertTrue(paced.until_line(f"source.{piece:03d}"), f"the join never reached piece {piece}")
            paced.stop_still(device)
            self.assertEqual(self.on_medium("joined"), {}, f"stopped at piece {piece}")
            paced.resume()
        code, err = paced.finish()
        self.assertEqual(code, 0, err)
        self.assertSameFiles(self.on_medium("joined"), contents(os.path.join(self.disk, "joined")))

    def assertSameFiles(self, found, expected):
        self.assertTrue(found == expected, difference(found, expected))

    @staticmethod
    def device_of(point):
        with open("/proc/mounts") as mounts:
            return next(line.split()[0] for line in mounts if line.split()[1] == point)


if __name__ == "__main__":
    unittest.main(verbosity=2)
