#!/usr/bin/env python3
"""A division killed at any call while it names its set, over an older set of that name: the next run in
the folder ends the step or undoes it, so that a join of NAME.PLK gives the older file or the new one byte
for byte, and the folder holds one set whole (none of the other's files, nothing hidden). The kill walks
through every call the step makes (the N-th rename, link or removal for N = 1, 2, ... until the run ends
unharmed), on tmpfs, ext4, exFAT (the next run spelling the set in another letter case) and FAT
(fusefat), from a file and from a pipe, with and without checksum and recovery files; on ext4 (its
journal committed only every ten minutes) also as the machine would leave the disk if it stopped at that
call: a copy of the disk taken after the kill. Needs root and strace; skips without."""

import os
import resource
import shutil
import subprocess
import unittest

from cli_runs import CLI, ENV, IS_ROOT, TempFolder, mount, run, write_pattern
from run_holding import HeldRun

PIECE = 1000
OLDER_SIZE = 7 * PIECE + 345  # more pieces than the new set: the step removes the older ones above
NEWER_SIZE = 4 * PIECE + 10
CALLS = ("renameat2", "linkat", "unlinkat")
MOST_CALLS = 200  # far more than a set of five pieces makes: a walk that reaches it has gone wrong


def set_files(folder):
    """The set's names and bytes in `folder`, and whether anything of this program is left there."""
    files, hidden = {}, []
    for name in os.listdir(folder):
        if name.startswith(".pelk"):
            hidden.append(name)
        elif name.startswith("r."):
            with open(os.path.join(folder, name), "rb") as f:
                files[name] = f.read()
    return files, hidden


@unittest.skipUnless(IS_ROOT and shutil.which("strace"), "needs root for its mounts, and strace")
class KilledWhileNaming(TempFolder):
    folder_prefix = "pelk-killed-"

    def setUp(self):
        super().setUp()
        write_pattern(self.path("older.bin"), OLDER_SIZE, seed=3)
        write_pattern(self.path("newer.bin"), NEWER_SIZE, seed=4)
        os.mkdir(self.path("new"))
        shutil.copyfile(self.path("newer.bin"), self.path("new", "r.bin"))  # the set's name: r
        with open(self.path("older.bin"), "rb") as older, open(self.path("newer.bin"), "rb") as newer:
            self.older, self.newer = older.read(), newer.read()

    def sets(self, disk, older_extras, newer_extras):
        """The older set, and the new one as a division writes it, each divided once in a folder of `disk`."""
        made = {}
        for which, extras in (("older", older_extras), ("newer", newer_extras)):
            folder = os.path.join(disk, "made-" + which)
            shutil.rmtree(folder, ignore_errors=True)
            os.mkdir(folder)
            shutil.copyfile(self.path(which + ".bin"), os.path.join(folder, "r.bin"))
            result = run(["divide", "--no-sync", "-b", str(PIECE), *extras, "r.bin"], folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            os.unlink(os.path.join(folder, "r.bin"))
            made[which] = set_files(folder)[0]
        return made

    def divide_killed(self, folder, extras, from_pipe, call, n, descriptors=None):
        """The new set's division in `folder`, killed at the n-th `call`: its exit status. With `descriptors`
        (both limits), a run that may hold none of its pieces open: its writers name every one."""
        source = self.path("new", "r.bin")
        args = [*extras, "-b", str(PIECE)] + (["-", "r.bin"] if from_pipe else [source])
        traced = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", f"inject={call}:signal=KILL:when={n}"]
        # LeakSanitizer cannot run under a tracer: it would end every traced run of a sanitized build with 1.
        env = dict(ENV, ASAN_OPTIONS=":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"])))
        with open(source, "rb") as data:
            process = subprocess.Popen([*traced, CLI, "divide", *args], cwd=folder, env=env,
                                       stdin=subprocess.PIPE if from_pipe else subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       preexec_fn=descriptors and (lambda: resource.setrlimit(
                                           resource.RLIMIT_NOFILE, (descriptors, descriptors))))
            process.communicate(data.read() if from_pipe else None, timeout=120)
        return process.returncode

    def assert_one_set_whole(self, folder, made, label, info="r.PLK"):
        out = folder + "-joined"
        os.mkdir(out)
        try:
            joined = run(["recombine", "--no-sync", "-C", out, info], folder)
            self.assertEqual(joined.returncode, 0, f"{label}: {joined.stderr}")
            with open(os.path.join(out, "r.bin"), "rb") as f:
                content = f.read()
            self.assertIn(content, (self.older, self.newer), f"{label}: the joined file is neither")
            files, hidden = set_files(folder)
            self.assertEqual(hidden, [], label)
            expected = made["older"] if content == self.older else made["newer"]
            self.assertEqual(sorted(files), sorted(expected), label)
            self.assertTrue(files == expected, f"{label}: a file of the set differs from its division's")
        finally:
            shutil.rmtree(out)

    def walk(self, kind, copies_of_disk=False, descriptors=None,
             older_sets=(["--no-checksum"], ["--checksum", "-r", "2"]), info="r.PLK"):
        options = ("commit=600",) if copies_of_disk else ()
        disk = mount(self, kind, 64, options)
        for older_extras in older_sets:
            for from_pipe in (False, True):
                # Recovery files are made from a file only: a division of a pipe over such a set removes them.
                extras = older_extras[:1] if from_pipe else older_extras
                made = self.sets(disk, older_extras, extras)
                for call in CALLS:
                    for n in range(1, MOST_CALLS):
                        label = f"{kind} {' '.join(extras)} {'pipe' if from_pipe else 'file'} {call}#{n}"
                        with self.subTest(label):
                            folder = os.path.join(disk, "set")
                            shutil.rmtree(folder, ignore_errors=True)
                            os.mkdir(folder)  # bytes only: fusefat keeps no times or modes to copy
                            for name in os.listdir(os.path.join(disk, "made-older")):
                                shutil.copyfile(os.path.join(disk, "made-older", name), os.path.join(folder, name))
                            if copies_of_disk:
                                os.sync()  # the older set on the medium before the run
                            code = self.divide_killed(folder, extras, from_pipe, call, n, descriptors)
                            if copies_of_disk:
                                self.assert_on_medium_one_set_whole(disk, made, label)
                            self.assert_one_set_whole(folder, made, label, info)
                        if code == 0:
                            break  # the run made fewer such calls: the walk is through
                    else:
                        self.fail(f"{kind} {call}: the division never ended unharmed (last: {code})")
        return disk

    def assert_on_medium_one_set_whole(self, disk, made, label):
        """What a join finds on the disk the stopped machine leaves: a copy of its image, mounted (which
        replays the journal as the next start would)."""
        image = os.path.join(self.dir, "ext4.img")
        copy, point = self.path("copy.img"), self.path("copy")
        shutil.copyfile(image, copy)
        os.makedirs(point, exist_ok=True)
        subprocess.run(["mount", "-o", "loop", copy, point], check=True, capture_output=True)
        try:
            self.assert_one_set_whole(os.path.join(point, "set"), made, label + " on the medium")
        finally:
            subprocess.run(["umount", point], check=True)
            os.unlink(copy)

    def test_tmpfs(self):
        self.walk("tmpfs")

    def test_tmpfs_with_every_piece_named_in_the_staging_folder(self):
        # Past the descriptors a run may hold, pieces wait under names and trade places with the older ones.
        self.walk("tmpfs", descriptors=128)

    def test_ext4_and_its_disk_as_a_stopped_machine_leaves_it(self):
        self.walk("ext4", copies_of_disk=True)

    def test_exfat_joined_in_another_letter_case(self):
        # The next run spells the set otherwise: it still settles what the killed one left, and reads
        # the set under the names the folder lists.
        self.walk("exfat", info="R.PLK")

    def test_fat_through_fusefat(self):
        # No hard links and no unnamed files: every file waits under a name and moves. Sets without checksum
        # and recovery files only: those are not yet written and read there as elsewhere.
        self.walk("fat", older_sets=(["--no-checksum"],))



@unittest.skipUnless(shutil.which("strace"), "needs strace")
class LeftBehind(TempFolder):
    """Any run in a folder removes what killed runs of any set left there, once nobody holds it."""

    folder_prefix = "pelk-left-"

    def divided(self, name, size=5000):
        write_pattern(self.path(name + ".bin"), size)
        self.assertEqual(run(["divide", "--no-sync", "-b", "1000", name + ".bin"], self.dir).returncode, 0)

    def hidden(self):
        return sorted(name for name in os.listdir(self.dir) if name.startswith(".pelk"))

    def test_a_run_of_another_set_removes_what_a_killed_run_left_and_leaves_a_live_ones(self):
        self.divided("b")
        write_pattern(self.path("a.bin"), 50_000)
        # Killed while it writes its pieces, and once more while it names them.
        for call in ("utimensat", "linkat"):
            killed = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e",
                                     f"inject={call}:signal=KILL:when=3", CLI, "divide", "-b", "1000", "a.bin"],
                                    cwd=self.dir, env=ENV, capture_output=True)
            self.assertNotEqual(killed.returncode, 0, call)
        killed = self.hidden()
        self.assertTrue(any(name.startswith(".pelk-") for name in killed), "no killed run left anything")
        with HeldRun(["divide", "--no-sync", "-b", "1000", "a.bin"], self.dir, "linkat") as held:
            # Its staging folder's lock is taken before the folder is made, and its record of the set is
            # written in it before it stages a piece: a folder of it with that record is in use.
            self.assertTrue(held.holds_lock(2), held.ended())
            live = None
            while live is None and held.process.poll() is None:
                live = next((name for name in self.hidden() if name not in killed and
                             os.path.exists(self.path(name, "set"))), None)
            self.assertIsNotNone(live, held.ended())
            self.assertEqual(run(["verify", "b.PLK"], self.dir).returncode, 0)
            # Only the live run's staging folder and the lock file are left; the killed runs' are gone.
            self.assertEqual(self.hidden(), sorted([".pelk.lock", live]))
            held.kill()
        self.assertEqual(run(["verify", "b.PLK"], self.dir).returncode, 0)
        self.assertEqual(self.hidden(), [])

    def test_a_folder_with_only_an_unheld_lock_file_is_left_without_it(self):
        open(self.path(".pelk.lock"), "wb").close()
        self.divided("c")
        self.assertEqual(self.hidden(), [])
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["c.001", "c.002", "c.003", "c.004", "c.005", "c.PLK", "c.bin", "c.sha256"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
