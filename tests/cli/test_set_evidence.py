#!/usr/bin/env python3
"""What a set says of itself: verify checks every line it reports on (the joined file's too) and the info
file's count against the pieces there; an info file that is no regular file is named for what it is; a
piece rebuilt where no whole sibling is left keeps the set's permission bits."""

import os
import stat
import unittest

from cli_runs import IS_ROOT, TempFolder, last_line, run

PIECE = 10_000


class SetEvidence(TempFolder):
    folder_prefix = "pelk-evidence-"

    def divided(self, *options, mode=0o644):
        with open(self.path("v.bin"), "wb") as f:
            f.write(os.urandom(3 * PIECE))
        os.chmod(self.path("v.bin"), mode)
        result = run(["divide", "--no-sync", "-b", str(PIECE), *options, "v.bin"], self.dir)
        self.assertEqual(last_line(result.stdout), "finished", result.stderr)
        os.unlink(self.path("v.bin"))

    def test_verify_finds_what_only_the_whole_set_shows(self):
        def wrong_joined_line():
            with open(self.path("v.sha256")) as f:
                lines = f.read().splitlines()
            digest, name = lines[-1].split("  ", 1)
            lines[-1] = ("0" if digest[0] != "0" else "1") + digest[1:] + "  " + name
            with open(self.path("v.sha256"), "w") as f:
                f.write("\n".join(lines) + "\n")

        def lower_count():
            with open(self.path("v.PLK"), "wb") as f:
                f.write(b"v.bin\r\n2\r\n")

        def lower_count_without_checksums():
            lower_count()
            os.unlink(self.path("v.sha256"))

        cases = [
            ("the joined file's line is wrong", wrong_joined_line, "the joined file does not match its checksum"),
            ("the count was lowered", lower_count, "piece v.003 lies beyond the count the info file gives"),
            ("the count was lowered, no checksum file", lower_count_without_checksums,
             "piece v.003 lies beyond the count the info file gives"),
        ]
        for label, change, line in cases:
            with self.subTest(label):
                for name in os.listdir(self.dir):
                    os.unlink(self.path(name))
                self.divided("--checksum")
                change()
                result = run(["verify", "v.PLK"], self.dir)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertEqual(result.stdout.splitlines()[-1], line)
                self.assertEqual(last_line(result.stderr), "pelk-cli: the set is damaged: v.PLK")

    def test_an_info_file_that_is_no_regular_file_is_named_for_what_it_is(self):
        cases = [("a FIFO", lambda p: os.mkfifo(p), "not a regular file"),
                 ("a folder", lambda p: os.mkdir(p), "is a directory"),
                 ("a device", lambda p: os.mknod(p, 0o600 | stat.S_IFCHR, os.makedev(1, 3)), "not a regular file")]
        for label, make, message in cases:
            with self.subTest(label):
                if label == "a device" and not IS_ROOT:
                    self.skipTest("a device node needs root")
                make(self.path("i.PLK"))
                for command in ("verify", "recombine"):
                    result = run([command, "i.PLK"], self.dir)
                    self.assertEqual(last_line(result.stderr), f"pelk-cli: {message}: i.PLK", command)
                os.rmdir(self.path("i.PLK")) if label == "a folder" else os.unlink(self.path("i.PLK"))

    def test_pieces_rebuilt_with_no_whole_sibling_keep_the_sets_permission_bits(self):
        self.divided("-r", "3", mode=0o600)
        for command, rebuilt in [(["repair", "--no-sync", "v.PLK"], ["v.001", "v.002", "v.003"]),
                                 (["recombine", "--no-sync", "v.PLK"], ["v.bin"])]:
            with self.subTest(command[0]):
                for n in (1, 2, 3):  # every piece lost: none to take the bits from
                    os.unlink(self.path(f"v.00{n}"))
                result = run(command, self.dir)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                for name in rebuilt:
                    self.assertEqual(stat.S_IMODE(os.stat(self.path(name)).st_mode), 0o600, name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
