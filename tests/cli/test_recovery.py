#!/usr/bin/env python3
"""Recovery files: par2 reads what pelk-cli writes, pelk-cli rebuilds from its own files and from par2's,
and refuses what it cannot rebuild or trust before writing anything."""

import hashlib
import os
import shutil
import struct
import subprocess
import unittest

from cli_runs import CLI, ENV, TempFolder, flip_byte, mount, run
from without_libcrypto import hiding_prefix

PAR2 = shutil.which("par2")
PIECE = 200_000


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def lines(result):
    return result.stdout.strip().splitlines()


def packet(set_id, kind, body):
    hashed = set_id + kind + body
    return b"PAR2\0PKT" + struct.pack("<Q", 64 + len(body)) + hashlib.md5(hashed).digest() + hashed


def pad(data):
    return data + b"\0" * (-len(data) % 4)


def hostile_index(name, length=10, slice_size=4, count_field=None):
    """An index with sound MD5s whose one file is described as `name`."""
    head = hashlib.md5(b"").digest()
    file_id = hashlib.md5(head + struct.pack("<Q", length) + name).digest()
    count = 1 if count_field is None else count_field
    main = struct.pack("<QI", slice_size, count) + file_id
    set_id = hashlib.md5(main).digest()
    description = file_id + hashlib.md5(b"").digest() + head + struct.pack("<Q", length) + pad(name)
    return (packet(set_id, b"PAR 2.0\0Main\0\0\0\0", main) +
            packet(set_id, b"PAR 2.0\0FileDesc", description) +
            packet(set_id, b"PAR 2.0\0RecvSlic", struct.pack("<I", 0) + b"\0" * min(slice_size, 64)))


class Recovery(TempFolder):
    folder_prefix = "pelk-recovery-"

    def divide(self, size=5 * PIECE + 12_345, recovery=None, piece=PIECE):
        # Only the digest is kept: a child forked from a large test process would count its memory too.
        digest = hashlib.sha256()
        with open(self.path("data.bin"), "wb") as f:
            for start in range(0, size, 1 << 20):
                block = os.urandom(min(1 << 20, size - start))
                digest.update(block)
                f.write(block)
        self.content = digest.hexdigest()
        result = run(["divide", "-b", str(piece), "data.bin"], self.dir)
        self.assertEqual(lines(result)[-1], "finished", result.stdout)
        os.rename(self.path("data.bin"), self.path("original"))
        self.pieces = sorted(n for n in os.listdir(self.dir) if n.startswith("data.") and n[5:].isdigit())
        if recovery is not None:
            result = run(["protect", "--recovery", recovery, "data.PLK"], self.dir)
            self.assertEqual(lines(result)[-1], "finished", result.stdout + result.stderr)

    def pieces_bytes(self):
        """The digest of the pieces joined, to compare with self.content."""
        digest = hashlib.sha256()
        for name in self.pieces:
            with open(self.path(name), "rb") as f:
                for block in iter(lambda: f.read(1 << 20), b""):
                    digest.update(block)
        return digest.hexdigest()

    def listing(self):
        """The folder's files and their sizes and times (folders left out: their size counts entries)."""
        return {name: (os.stat(self.path(name)).st_size, os.stat(self.path(name)).st_mtime_ns)
                for name in os.listdir(self.dir) if not os.path.isdir(self.path(name))}

    def test_the_files_are_laid_out_as_promised(self):
        self.divide(recovery="2")
        names = sorted(n for n in os.listdir(self.dir) if n.endswith(".par2"))
        self.assertEqual(names, ["data.par2", "data.vol00+6.par2", "data.vol06+5.par2", "data.vol11+5.par2"])
        for name in names:
            self.assertLessEqual(os.path.getsize(self.path(name)), PIECE, name)
        with open(self.path("data.vol00+6.par2"), "rb") as f:
            self.assertEqual(f.read(8), b"PAR2\0PKT")

    def test_every_volume_carries_the_index_whatever_the_piece_size(self):
        # (piece size, file size, recovery pieces): large pieces whose index is small, and pieces smaller
        # than the index, down to one byte.
        shapes = [(PIECE, 3 * PIECE + 7, 2), (1000, 6500, 2), (1024, 300 * 1024, 2), (100, 4000, 1),
                  (72, 700, 2), (1, 7, 1)]
        for piece, size, recovery in shapes:
            with self.subTest(piece=piece, size=size):
                for entry in os.listdir(self.dir):
                    shutil.rmtree(self.path(entry)) if os.path.isdir(self.path(entry)) else os.unlink(self.path(entry))
                self.divide(size=size, piece=piece, recovery=str(recovery))
                with open(self.path("data.par2"), "rb") as f:
                    index = f.read()
                self.assertNotIn(b"PAR 2.0\0RecvSlic", index)  # the index alone
                volumes = sorted(n for n in os.listdir(self.dir) if n.startswith("data.vol"))
                for name in volumes:
                    self.assertLessEqual(os.path.getsize(self.path(name)), max(piece, 2 * len(index)), name)
                # The index and the first volumes lost with a piece: the last ones alone rebuild it.
                os.unlink(self.path("data.par2"))
                os.unlink(self.path(self.pieces[1]))
                kept, count = [], 0
                for name in reversed(volumes):
                    if count >= min(8, recovery * 8):
                        os.unlink(self.path(name))
                        continue
                    kept.append(name)
                    count += int(name.split("+")[1].split(".")[0])
                if PAR2 is not None:
                    verify = subprocess.run([PAR2, "verify", kept[-1]], cwd=self.dir, capture_output=True, text=True)
                    self.assertEqual(verify.returncode, 1, verify.stdout)  # damaged, and repairable
                    self.assertIn("Repair is possible", verify.stdout)
                result = run(["repair", "data.PLK"], self.dir)
                self.assertEqual(lines(result)[-2:], ["pieces rebuilt: 1", "finished"], result.stdout + result.stderr)
                self.assertEqual(self.pieces_bytes(), self.content)

    @unittest.skipIf(PAR2 is None, "par2 is not installed")
    def test_par2_verifies_and_repairs_with_pelk_files(self):
        self.divide(recovery="2")
        verify = subprocess.run([PAR2, "verify", "data.par2"], cwd=self.dir, capture_output=True, text=True)
        self.assertEqual(verify.returncode, 0, verify.stdout)
        os.unlink(self.path(self.pieces[0]))
        flip_byte(self.path(self.pieces[-1]), 7)
        repair = subprocess.run([PAR2, "repair", "data.par2"], cwd=self.dir, capture_output=True, text=True)
        self.assertEqual(repair.returncode, 0, repair.stdout)
        self.assertEqual(self.pieces_bytes(), self.content)

    def test_repair_table(self):
        # (case, recovery pieces, damage, outcome lines or None for "cannot rebuild: N more")
        def lose(*indexes):
            return lambda t: [os.unlink(t.path(t.pieces[i])) for i in indexes]

        def flip(index, offset):
            return lambda t: flip_byte(t.path(t.pieces[index]), offset)

        def shorten(index, length):
            return lambda t: os.truncate(t.path(t.pieces[index]), length)

        def grow(index):
            def step(t):
                with open(t.path(t.pieces[index]), "ab") as f:
                    f.write(b"x")
            return step

        def both(*steps):
            return lambda t: [step(t) for step in steps]

        cases = [
            ("first and last piece lost", "2", lose(0, -1), 2),
            ("one byte flipped", "1", flip(2, 150_001), 1),
            ("one lost and one damaged", "2", both(lose(1), flip(3, 0)), 2),
            ("a shortened piece", "1", shorten(4, PIECE - 1), 1),
            ("a piece grown longer", "1", grow(2), 1),
            ("a tenth of the pieces, rounded up", "10%", lose(3), 1),
        ]
        for name, recovery, damage, rebuilt in cases:
            with self.subTest(name):
                for entry in os.listdir(self.dir):
                    os.unlink(self.path(entry))
                self.divide(recovery=recovery)
                times = os.stat(self.path(self.pieces[1])).st_mtime_ns
                damage(self)
                verify = run(["verify", "data.PLK"], self.dir)
                self.assertEqual(verify.returncode, 1, verify.stdout)
                self.assertIn("all can be rebuilt", verify.stdout)
                self.assertIn("the set is damaged", verify.stderr)
                result = run(["repair", "data.PLK"], self.dir)
                self.assertEqual(lines(result)[-2:], [f"pieces rebuilt: {rebuilt}", "finished"],
                                 result.stdout + result.stderr)
                self.assertEqual(self.pieces_bytes(), self.content)
                self.assertTrue(all(os.stat(self.path(p)).st_mtime_ns == times for p in self.pieces))
                self.assertEqual(lines(run(["verify", "data.PLK"], self.dir))[-2:],
                                 ["every slice matches the recovery files", "every piece is whole"])

    @unittest.skipIf(PAR2 is None, "par2 is not installed")
    def test_repair_rebuilds_the_set_files_par2_protects_too(self):
        self.divide(size=3 * PIECE + 5)
        os.rename(self.path("original"), self.path("data.bin"))
        for entry in os.listdir(self.dir):
            if entry != "data.bin":
                os.unlink(self.path(entry))
        self.assertEqual(run(["divide", "-b", str(PIECE), "--batch", "--checksum", "data.bin"], self.dir).returncode, 0)
        os.rename(self.path("data.bin"), self.path("original"))
        made = {n: read_bytes(self.path(n)) for n in ("data.PLK", "data.BAT", "data.sha256")}
        protected = sorted(n for n in os.listdir(self.dir) if n != "original")
        create = subprocess.run([PAR2, "create", "-q", "-s20000", "-r40", "data.par2", *protected], cwd=self.dir,
                                capture_output=True, text=True)
        self.assertEqual(create.returncode, 0, create.stdout + create.stderr)

        def junk(name):
            def step():
                with open(self.path(name), "wb") as f:
                    f.write(b"junk\r\n0\r\n")
            return step

        def flip(name):
            return lambda: flip_byte(self.path(name), 3)

        def lose(name):
            return lambda: os.unlink(self.path(name))

        # (case, damage, the file repair is named by)
        cases = [
            ("an info file that counts no pieces", junk("data.PLK"), "data.PLK"),
            ("a lost batch file and a damaged checksum file", lambda: (lose("data.BAT")(), flip("data.sha256")()),
             "data.PLK"),
            ("a lost info file, repaired from the first piece", lose("data.PLK"), "data.001"),
        ]
        for label, damage, named in cases:
            with self.subTest(label):
                damage()
                result = run(["repair", named], self.dir)
                self.assertEqual(lines(result)[-1], "finished", result.stdout + result.stderr)
                for name, content in made.items():
                    self.assertEqual(read_bytes(self.path(name)), content, name)
                verify = subprocess.run([PAR2, "verify", "-q", "data.par2"], cwd=self.dir, capture_output=True)
                self.assertEqual(verify.returncode, 0)
        self.assertEqual(lines(run(["recombine", "data.PLK"], self.dir)), ["finished"])

    def test_one_more_lost_than_covered_writes_nothing(self):
        self.divide(recovery="1")
        os.unlink(self.path(self.pieces[0]))
        flip_byte(self.path(self.pieces[1]), 10)
        before = self.listing()
        result = run(["repair", "data.PLK"], self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "pelk-cli: cannot rebuild: recovery slices still needed: 1: data.PLK\n")
        self.assertEqual(self.listing(), before)
        self.assertIn("cannot rebuild: recovery slices still needed: 1", run(["verify", "data.PLK"], self.dir).stdout)

    @unittest.skipIf(PAR2 is None, "par2 is not installed")
    def test_repair_with_files_par2_made(self):
        for slice_size in (65_536, 4_004, 200_000):
            with self.subTest(slice_size=slice_size):
                for entry in os.listdir(self.dir):
                    os.unlink(self.path(entry))
                self.divide()
                slices = -(-PIECE // slice_size)
                create = subprocess.run([PAR2, "create", "-q", f"-s{slice_size}", f"-c{2 * slices}", "data.par2",
                                         *self.pieces], cwd=self.dir, capture_output=True, text=True)
                self.assertEqual(create.returncode, 0, create.stdout + create.stderr)
                os.unlink(self.path(self.pieces[0]))
                flip_byte(self.path(self.pieces[-1]), 3)
                result = run(["repair", "data.PLK"], self.dir)
                self.assertEqual(lines(result)[-2:], ["pieces rebuilt: 2", "finished"], result.stdout)
                self.assertEqual(self.pieces_bytes(), self.content)

    def test_hostile_recovery_files_are_refused_and_write_nothing(self):
        cases = [
            ("a name that leaves the folder", hostile_index(b"../escaped"), "the recovery files cannot be used"),
            ("a name with a separator", hostile_index(b"sub/data.001"), None),
            ("a control character", hostile_index(b"data\n.001"), None),
            ("an absurd slice size", hostile_index(b"data.001", slice_size=1 << 62), None),
            ("more files than listed", hostile_index(b"data.001", count_field=1_000_000), None),
            ("only noise", os.urandom(100_000), None),
            ("a packet whose MD5 fails", hostile_index(b"data.001")[:-1] + b"\1", None),
        ]
        for name, content, _ in cases:
            with self.subTest(name):
                shutil.rmtree(self.dir)
                os.mkdir(self.dir)
                self.divide()
                os.unlink(self.path(self.pieces[0]))
                with open(self.path("data.par2"), "wb") as f:
                    f.write(content)
                before = self.listing()
                result = run(["repair", "data.PLK"], self.dir)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertTrue(any(refusal in result.stderr for refusal in (
                    "the recovery files cannot be used", "piece data.001 is not in the recovery files",
                    "cannot rebuild: recovery slices still needed: 3",
                    "the recovery files were not made for these pieces")), result.stderr)
                self.assertEqual(self.listing(), before)
                self.assertFalse(os.path.exists(os.path.join(os.path.dirname(self.dir), "escaped")))

    def test_refusals_before_anything_is_written(self):
        self.divide()
        cases = [
            (["protect", "data.PLK"], 2, "protect needs --recovery N or P%"),
            (["protect", "-r", "0", "data.PLK"], 2, "invalid recovery amount '0'"),
            (["protect", "-r", "101%", "data.PLK"], 2, "invalid recovery amount '101%'"),
            (["protect", "-r", "1.5", "data.PLK"], 2, "invalid recovery amount '1.5'"),
            (["protect", "-r", "7", "data.PLK"], 1, "the set has only 6 pieces"),
            (["repair", "data.PLK"], 1, "recovery file data.par2 not found"),
        ]
        before = self.listing()
        for args, status, text in cases:
            with self.subTest(args=args):
                result = run(args, self.dir)
                self.assertEqual(result.returncode, status)
                self.assertIn(text, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(self.listing(), before)

    def test_without_libcrypto_writers_refuse_and_readers_go_on_without_the_files(self):
        hidden, why = hiding_prefix()
        if not hidden:
            self.skipTest(why)
        self.divide(recovery="1")
        os.rename(self.path("original"), self.path("data.bin"))
        os.mkdir(self.path("out"))
        missing = "recovery files need the libcrypto library (libcrypto.so.3), which cannot be loaded"
        # (command, exit status, outcome line's text, standard output's last line)
        cases = [
            (["protect", "-r", "1", "data.PLK"], 1, missing, None),
            (["repair", "data.PLK"], 1, missing, None),
            (["divide", "-b", str(PIECE), "-r", "1", "-C", "out", "data.bin"], 1, missing, None),
            # Two digests: the checksum file's (which the processor may compute) and the recovery files'; either
            # refusal comes before anything is written.
            (["divide", "--checksum", "-b", str(PIECE), "-r", "1", "-C", "out", "data.bin"], 1,
             "need the libcrypto library (libcrypto.so.3), which cannot be loaded", None),
            (["verify", "data.PLK"], 1, "the set is damaged", missing),
            (["recombine", "-C", "out", "data.PLK"], 1, missing, None),
        ]
        with open(self.path("data.002"), "rb") as f:
            lost = f.read()
        os.unlink(self.path("data.002"))
        before = self.listing()
        for args, status, text, last in cases:
            with self.subTest(args=args):
                result = run(args, self.dir, hidden)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(text, result.stderr)
                if last is not None:
                    self.assertEqual(lines(result)[-1], last)
                self.assertEqual(self.listing(), before)
                self.assertEqual(os.listdir(self.path("out")), [])
        # A whole set joins without reading its recovery files.
        with open(self.path("data.002"), "wb") as f:
            f.write(lost)
        result = run(["recombine", "-C", "out", "data.PLK"], self.dir, hidden)
        self.assertEqual(lines(result)[-1], "finished", result.stderr)
        with open(self.path("out", "data.bin"), "rb") as f:
            self.assertEqual(hashlib.sha256(f.read()).hexdigest(), self.content)

    def test_joins_rebuild_what_is_lost_and_leave_the_pieces_alone(self):
        # (case, recovery pieces, checksum file, pieces lost, byte flipped in piece, outcome)
        cases = [
            ("two lost", "2", False, (0, 3), None, "finished (pieces rebuilt: 2)"),
            ("one lost and one flipped, with a checksum file", "2", True, (5,), 1, "finished (pieces rebuilt: 2)"),
            ("nothing lost", "1", True, (), None, "finished"),
            ("one more lost than covered", "1", False, (1, 2), None, "cannot rebuild: recovery slices still needed: 8"),
        ]
        for name, recovery, checksum, lost, flipped, outcome in cases:
            with self.subTest(name):
                shutil.rmtree(self.dir)
                os.mkdir(self.dir)
                self.divide(recovery=recovery)
                if checksum:
                    self.assertEqual(run(["checksum", "data.PLK"], self.dir).returncode, 0)
                for index in lost:
                    os.unlink(self.path(self.pieces[index]))
                if flipped is not None:
                    flip_byte(self.path(self.pieces[flipped]), 99)
                os.mkdir(self.path("out"))
                before = self.listing()
                result = run(["recombine", "-C", "out", "data.PLK"], self.dir)
                self.assertIn(outcome, result.stdout if outcome.startswith("finished") else result.stderr)
                self.assertEqual(self.listing(), before, "the pieces' folder is left as it was")
                joined = self.path("out", "data.bin")
                if outcome.startswith("finished"):
                    self.assertEqual(result.returncode, 0)
                    self.assertEqual(os.listdir(self.path("out")), ["data.bin"])
                    digest = hashlib.sha256()
                    with open(joined, "rb") as f:
                        digest.update(f.read())
                    self.assertEqual(digest.hexdigest(), self.content)
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(os.listdir(self.path("out")), [])

    @unittest.skipIf(PAR2 is None, "par2 is not installed")
    def test_divide_writes_them_with_the_set(self):
        self.divide(size=3 * PIECE + 5, recovery=None)
        os.rename(self.path("original"), self.path("data.bin"))
        result = run(["divide", "-b", str(PIECE), "-r", "1", "data.bin"], self.dir)
        self.assertEqual(result.stdout, "finished\n", result.stderr)
        names = sorted(n for n in os.listdir(self.dir) if n.endswith(".par2"))
        self.assertEqual(names, ["data.par2", "data.vol0+4.par2", "data.vol4+4.par2"])
        verify = subprocess.run([PAR2, "verify", "data.par2"], cwd=self.dir, capture_output=True, text=True)
        self.assertEqual(verify.returncode, 0, verify.stdout)
        # A division without them leaves none of the old ones, which would describe other pieces.
        self.assertEqual(run(["divide", "-b", str(PIECE // 2), "data.bin"], self.dir).returncode, 0)
        self.assertEqual([n for n in os.listdir(self.dir) if n.endswith(".par2")], [])
        before = self.listing()
        refused = run(["divide", "-b", str(PIECE), "-r", "5", "data.bin"], self.dir)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("the set has only 4 pieces", refused.stderr)
        self.assertEqual(self.listing(), before)

    def test_protect_replaces_older_recovery_files(self):
        self.divide(recovery="2")
        self.assertEqual(run(["protect", "-r", "1", "data.PLK"], self.dir).returncode, 0)
        names = sorted(n for n in os.listdir(self.dir) if n.endswith(".par2"))
        self.assertEqual(names, ["data.par2", "data.vol0+4.par2", "data.vol4+4.par2"])

    def fill(self, disk, needed):
        with open(os.path.join(disk, "filler"), "wb") as filler:
            filler.truncate(0)
            room = os.statvfs(disk)
            filler.write(b"\0" * (room.f_bavail * room.f_frsize - needed))

    def failed_for_want_of_room(self, result):
        """The file a run that ran out of room names, or None for a run that finished or refused at once."""
        self.assertNotIn("Sanitizer", result.stderr)
        if result.returncode == 0:
            self.assertEqual(result.stdout.strip().splitlines()[-1], "finished")
            return None
        self.assertEqual(result.returncode, 1, result.stderr)
        message = result.stderr.strip().splitlines()[-1]
        if "not enough free space" in message:
            return None
        self.assertRegex(message, r"^pelk-cli: cannot write: data\.[A-Za-z0-9+.]+: No space left on device$")
        return message.split(": ")[2]

    def test_a_disk_that_fills_while_they_are_written_fails_the_run_by_their_name(self):
        # The free-space check counts the pieces and the recovery data; a few pages more (the checksum,
        # batch and info files, the recovery files' rounding) run out while the set is written. The
        # recovery files are made beside the pieces, so which file meets the end of the disk is timing's.
        disk = mount(self, "tmpfs", 8)
        size = 2_000_000
        with open(self.path("data.bin"), "wb") as f:
            f.write(os.urandom(size))
        failed = []
        for spare in range(0, 64 << 10, 4096):
            self.fill(disk, size + (256 << 10) + 4096 + spare)
            result = run(["divide", "--checksum", "--batch", "-r", "1", "-b", "256K", self.path("data.bin")], disk)
            name = self.failed_for_want_of_room(result)
            if name is None and result.returncode == 0:
                for leftover in os.listdir(disk):
                    if leftover != "filler":
                        os.unlink(os.path.join(disk, leftover))
                continue
            failed += [name] if name else []
            self.assertEqual(os.listdir(disk), ["filler"], result.stderr)
        self.assertNotEqual(failed, [], "no run of the band ran out of room")

        # Protecting the set writes only recovery files: there the end of the disk meets one of them.
        self.assertEqual(run(["divide", "-b", "256K", self.path("data.bin")], disk).returncode, 0)
        set_files = sorted(os.listdir(disk))
        failed = []
        for spare in range(-16 << 10, 32 << 10, 4096):
            self.fill(disk, (256 << 10) + 4096 + spare)
            name = self.failed_for_want_of_room(run(["protect", "-r", "1", "data.PLK"], disk))
            if name:
                failed.append(name)
                self.assertEqual(sorted(os.listdir(disk)), set_files, name)
            for leftover in os.listdir(disk):
                if leftover.endswith(".par2"):
                    os.unlink(os.path.join(disk, leftover))
        self.assertNotEqual(failed, [], "no protection of the band ran out of room")
        self.assertTrue(all(name.endswith(".par2") for name in failed), failed)

    @unittest.skipIf(os.environ.get("PELK_SANITIZED") == "1", "a sanitizer's own memory would count")
    def test_peak_memory_stays_bounded(self):
        # 96 MiB in 8 MiB pieces, half of them covered: 48 MiB of recovery data made and then used.
        self.divide(size=96 << 20, piece=8 << 20)
        for args in (["protect", "-r", "50%", "--no-sync", "data.PLK"], ["repair", "--no-sync", "data.PLK"]):
            if args[0] == "repair":
                for index in (0, 5, 11):
                    os.unlink(self.path(self.pieces[index]))
            child = subprocess.Popen([CLI, *args], cwd=self.dir, env=ENV, stdout=subprocess.DEVNULL)
            _, status, usage = os.wait4(child.pid, 0)
            child.returncode = os.waitstatus_to_exitcode(status)
            self.assertEqual(child.returncode, 0, args)
            self.assertLess(usage.ru_maxrss, 64 * 1024, args)  # KiB
        self.assertEqual(self.pieces_bytes(), self.content)


if __name__ == "__main__":
    unittest.main()
