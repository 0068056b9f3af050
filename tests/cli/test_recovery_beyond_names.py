#!/usr/bin/env python3
"""What recovery files do beyond the set's own names: a join reads the info file they rebuild where the one
there is lost or damaged; a piece under another name is found by its content and read in its place (repair
copies it under the piece's name); and the folder is left as it was except by repair."""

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

    def test_without_the_index_file_the_volumes_rebuild_the_info_file(self):
        # The join looks at NAME.par2 alone first; where it is gone, the volumes still describe the info file.
        os.mkdir(self.path("kept"))
        os.rename(self.path("data.par2"), self.path("kept", "data.par2"))
        with open(self.path("data.PLK"), "wb") as f:
            f.write(b"junk\r\n0\r\n")
        result = run(["recombine", "-C", "out", "data.PLK"], self.dir)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout.splitlines(), [REBUILT_INFO, "finished"])
        self.assertEqual(digest(self.path("out", "data.bin")), self.content)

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


def standing_in(file, piece):
    return f"found by its content under another name and read in the piece's place: {file} \u2192 {piece}"


class PiecesUnderOtherNames(TempFolder):
    """A set of four pieces with pelk-cli's recovery files for one of them."""

    folder_prefix = "pelk-stand-ins-"
    PIECE = 100_000

    def setUp(self):
        super().setUp()
        with open(self.path("data.bin"), "wb") as f:
            f.write(os.urandom(3 * self.PIECE + 777))
        self.content = digest(self.path("data.bin"))
        made = run(["divide", "-b", str(self.PIECE), "-r", "1", "data.bin"], self.dir)
        self.assertEqual(made.returncode, 0, made.stderr)
        os.rename(self.path("data.bin"), self.path("original"))
        self.pieces = {n: digest(self.path(n)) for n in ("data.001", "data.002", "data.003", "data.004")}
        os.mkdir(self.path("out"))

    def listing(self):
        return {name: digest(self.path(name)) for name in os.listdir(self.dir) if not os.path.isdir(self.path(name))}

    def test_a_piece_under_another_name_is_read_in_its_place(self):
        def move(piece, name):
            return lambda: os.rename(self.path(piece), self.path(name))

        def copy_then_flip(piece, name):
            def step():
                shutil.copyfile(self.path(piece), self.path(name))
                flip_byte(self.path(piece), 10)
            return step

        def link(piece, name):
            def step():
                os.rename(self.path(piece), self.path("elsewhere"))
                os.symlink("elsewhere", self.path(name))
            return step

        def flipped_copy(piece, name, offset):
            def step():
                os.rename(self.path(piece), self.path(name))
                flip_byte(self.path(name), offset)
            return step

        def both(*steps):
            return lambda: [step() for step in steps]

        # (case, damage, the stand-ins' lines, what the join and the repair rebuild from the recovery files)
        cases = [
            ("a piece renamed", move("data.002", "data.002.bak"), [("data.002.bak", "data.002")], 0),
            ("a damaged piece with a copy beside it", copy_then_flip("data.003", "data (1).003"),
             [("data (1).003", "data.003")], 0),
            ("the last piece, shorter than the others", move("data.004", "data.4"), [("data.4", "data.004")], 0),
            ("two lost, one covered and one renamed", both(move("data.001", "data.001.old"),
                                                          lambda: os.unlink(self.path("data.003"))),
             [("data.001.old", "data.001")], 1),
            # Not taken: its first 16 KiB match but not the rest; a name of another stem; a symbolic link.
            ("a copy that differs after 16 KiB", flipped_copy("data.002", "data.002.bak", 50_000), [], 1),
            ("a copy that differs in its first 16 KiB", flipped_copy("data.002", "data.002.bak", 100), [], 1),
            ("a name that does not begin with the set's", move("data.002", "copy of data.002"), [], 1),
            ("a symbolic link", link("data.002", "data.002.lnk"), [], 1),
        ]
        for label, damage, stand_ins, rebuilt in cases:
            with self.subTest(label):
                damage()
                lines = [standing_in(file, piece) for file, piece in sorted(stand_ins)]
                before = self.listing()
                joined = run(["recombine", "-C", "out", "data.PLK"], self.dir)
                self.assertEqual(joined.returncode, 0, joined.stdout + joined.stderr)
                self.assertEqual(joined.stdout.splitlines(),
                                 lines + [f"finished (pieces rebuilt: {rebuilt})" if rebuilt else "finished"])
                self.assertEqual(digest(self.path("out", "data.bin")), self.content)
                os.unlink(self.path("out", "data.bin"))
                self.assertEqual(self.listing(), before, "a join leaves the folder as it was")

                repaired = run(["repair", "data.PLK"], self.dir)
                self.assertEqual(repaired.returncode, 0, repaired.stdout + repaired.stderr)
                output = repaired.stdout.splitlines()
                self.assertEqual(output[:len(lines)], lines)
                self.assertEqual(output[-2:], [f"pieces rebuilt: {len(stand_ins) + rebuilt}", "finished"])
                after = self.listing()
                for piece, content in self.pieces.items():
                    self.assertEqual(after.pop(piece), content, piece)
                for name, content in before.items():  # the user's files under other names stay as they were
                    if name not in self.pieces:
                        self.assertEqual(after.pop(name), content, name)
                self.assertEqual(after, {})
                for name in os.listdir(self.dir):  # the next case starts from the whole set
                    if name not in self.pieces and not name.startswith(("data.PLK", "data.par2", "data.vol")) \
                            and name not in ("original", "out"):
                        os.unlink(self.path(name))


@unittest.skipIf(PAR2 is None, "par2 is not installed")
class RecoveryFilesElsewhere(TempFolder):
    """A set with par2's recovery files under another base name (other.par2) beside it, and pelk-cli's own
    in another folder (kept/data.par2 ...)."""

    folder_prefix = "pelk-recovery-elsewhere-"

    def setUp(self):
        super().setUp()
        with open(self.path("data.bin"), "wb") as f:
            f.write(os.urandom(3 * PIECE + 99))
        self.content = digest(self.path("data.bin"))
        self.assertEqual(run(["divide", "-b", str(PIECE), "-r", "1", "data.bin"], self.dir).returncode, 0)
        os.rename(self.path("data.bin"), self.path("original"))
        os.mkdir(self.path("kept"))
        for name in os.listdir(self.dir):
            if name.endswith(".par2"):
                os.rename(self.path(name), self.path("kept", name))
        pieces = sorted(n for n in os.listdir(self.dir) if n.startswith("data.0"))
        create = subprocess.run([PAR2, "create", "-q", "-s4000", "-r50", "other.par2", *pieces], cwd=self.dir,
                                capture_output=True, text=True)
        self.assertEqual(create.returncode, 0, create.stdout + create.stderr)
        self.others = sorted(n for n in os.listdir(self.dir) if n.startswith("other."))
        with open(self.path("data.002"), "rb") as f:
            self.lost = f.read()
        os.mkdir(self.path("out"))

    def test_named_recovery_files_and_a_folder_of_them_rebuild_what_is_lost(self):
        each_other = [arg for name in self.others for arg in ("--recovery-file", name)]
        # (case, the command's words before the file, the file named, outcome)
        cases = [
            ("a join with no recovery files beside the pieces", ["recombine"], "data.PLK", None),
            ("a join with other.par2 and its volumes named", ["recombine", *each_other], "data.PLK",
             "finished (pieces rebuilt: 1)"),
            ("a join with a folder of recovery files", ["recombine", "--recovery-folder", "kept"], "data.PLK",
             "finished (pieces rebuilt: 1)"),
            ("a check with a folder of recovery files", ["verify", "--recovery-folder", "kept/"], "data.PLK",
             "missing or damaged slices: 8, all can be rebuilt"),
            ("a repair named by other.par2", ["repair"], "other.par2", "pieces rebuilt: 1"),
            ("a repair named by one of its volumes", ["repair"], self.others[-1], "pieces rebuilt: 1"),
            ("a repair with a folder of recovery files", ["repair", "--recovery-folder", "kept"], "data.001",
             "pieces rebuilt: 1"),
            ("a repair with the volumes of another folder, no index", ["repair", "--recovery-file",
             "kept/data.vol4+4.par2", "--recovery-file", "kept/data.vol0+4.par2"], "data.PLK", "pieces rebuilt: 1"),
        ]
        for label, words, named, outcome in cases:
            with self.subTest(label):
                os.unlink(self.path("data.002"))
                args = [*words[:1], *(["-C", "out"] if words[0] == "recombine" else []), *words[1:], named]
                result = run(args, self.dir)
                if outcome is None:
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stderr, "pelk-cli: piece not found: data.002\n")
                elif words[0] == "verify":
                    self.assertIn(outcome, result.stdout.splitlines())
                else:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertIn(outcome, result.stdout.splitlines())
                if words[0] == "recombine" and outcome:
                    self.assertEqual(digest(self.path("out", "data.bin")), self.content)
                    os.unlink(self.path("out", "data.bin"))
                if words[0] == "repair":
                    with open(self.path("data.002"), "rb") as f:
                        self.assertEqual(f.read(), self.lost)
                else:
                    with open(self.path("data.002"), "wb") as f:
                        f.write(self.lost)
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if n.endswith(".par2")), self.others)

    def test_a_recovery_file_named_that_is_not_there_is_named(self):
        os.unlink(self.path("data.002"))
        result = run(["repair", "--recovery-file", "gone.par2", "data.PLK"], self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "pelk-cli: recovery file gone.par2 not found: gone.par2\n")


if __name__ == "__main__":
    unittest.main()
