#!/usr/bin/env python3
"""What recovery files do beyond the set's own names: a join reads the info file they rebuild where the one
there is lost or damaged, and leaves the folder as it was."""

import hashlib
import os
import shutil
import subprocess
import unittest

from cli_runs import TempFolder, flip_byte, run

PAR2 = shutil.which("par2")
PIECE = 20_000
REBUILT_INFO = "the info file data.PLK is lost or damaged: the one the recovery files rebuild is used"


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


@unittest.skipIf(PAR2 is None, "par2 is not installed")
class SetProtectedWhole(TempFolder):
    """A set whose recovery files par2 made over every file of it: the pieces, info, batch and checksum files."""

    folder_prefix = "pelk-beyond-names-"

    def setUp(self):
        super().setUp()
        with open(self.path("data.bin"), "wb") as f:
            f.write(os.urandom(3 * PIECE + 1234))
        self.content = digest(self.path("data.bin"))
        made = run(["divide", "-b", str(PIECE), "--batch", "--checksum", "data.bin"], self.dir)
        self.assertEqual(made.returncode, 0, made.stderr)
        os.rename(self.path("data.bin"), self.path("original"))
        protected = sorted(n for n in os.listdir(self.dir) if n.startswith("data."))
        create = subprocess.run([PAR2, "create", "-q", "-s4000", "-r30", "data.par2", *protected], cwd=self.dir,
                                capture_output=True, text=True)
        self.assertEqual(create.returncode, 0, create.stdout + create.stderr)
        os.mkdir(self.path("out"))

    def listing(self):
        return {name: digest(self.path(name)) for name in os.listdir(self.dir) if not os.path.isdir(self.path(name))}

    def test_a_join_reads_the_info_file_the_recovery_files_rebuild(self):
        def junk():
            with open(self.path("data.PLK"), "wb") as f:
                f.write(b"junk\r\n0\r\n")

        def renamed():  # a flipped bit that leaves a usable name: "dAta.bin"
            flip_byte(self.path("data.PLK"), 1, 0x20)

        def lose(name):
            return lambda: os.unlink(self.path(name))

        # (case, damage, the file the join is named by, -o's name or None, outcome, joined file)
        cases = [
            ("an info file that counts no pieces", junk, "data.PLK", None, "finished", "data.bin"),
            ("an info file with another name in it", renamed, "data.PLK", None, "finished", "data.bin"),
            ("a lost info file, named by the first piece", lose("data.PLK"), "data.001", None, "finished", "data.bin"),
            ("a damaged info file, named by the first piece", junk, "data.001", None, "finished", "data.bin"),
            ("a lost info file, named by itself", lose("data.PLK"), "data.PLK", None, "finished", "data.bin"),
            ("a damaged info file and a lost piece", lambda: (junk(), lose("data.003")()), "data.PLK", None,
             "finished (pieces rebuilt: 1)", "data.bin"),
            ("a lost info file and a lost piece, named by the first piece",
             lambda: (lose("data.PLK")(), lose("data.002")()), "data.001", None, "finished (pieces rebuilt: 1)",
             "data.bin"),
            ("a lost first piece, named by it", lambda: (junk(), lose("data.001")()), "data.001", None,
             "finished (pieces rebuilt: 1)", "data.bin"),
            ("a name the user gives", junk, "data.PLK", "chosen.bin", "finished", "chosen.bin"),
        ]
        whole = self.listing()
        for label, damage, named, output, outcome, joined in cases:
            with self.subTest(label):
                damage()
                before = self.listing()
                args = ["recombine", "-C", "out", *(["-o", output] if output else []), named]
                result = run(args, self.dir)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertEqual(result.stdout.splitlines(), [REBUILT_INFO, outcome])
                self.assertEqual(os.listdir(self.path("out")), [joined])
                self.assertEqual(digest(self.path("out", joined)), self.content)
                self.assertEqual(self.listing(), before, "the folder is left as it was")
                os.unlink(self.path("out", joined))
                repaired = run(["repair", named], self.dir)
                self.assertEqual(repaired.returncode, 0, repaired.stderr)
                self.assertEqual(self.listing(), whole)
        # A whole info file is read as it lies.
        result = run(["recombine", "-C", "out", "data.PLK"], self.dir)
        self.assertEqual(result.stdout.splitlines(), ["finished"])

    def test_an_info_file_they_cannot_rebuild_is_read_as_it_lies(self):
        # Too much lost for the recovery files: the join goes by the damaged info file and says what it finds.
        with open(self.path("data.PLK"), "wb") as f:
            f.write(b"junk\r\n0\r\n")
        for name in ("data.001", "data.002"):
            os.unlink(self.path(name))
        result = run(["recombine", "-C", "out", "data.PLK"], self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "pelk-cli: the info file counts no pieces: data.PLK\n")
        self.assertEqual(os.listdir(self.path("out")), [])


if __name__ == "__main__":
    unittest.main()
