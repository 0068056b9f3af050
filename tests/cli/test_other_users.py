#!/usr/bin/env python3
"""Another local user in a folder both may write (a sticky 1777 folder like /tmp, an exFAT volume whose
files everyone may write): what they leave under the names a run uses neither blocks it without a word nor
fools it. The run goes on where the name is not its own, or refuses naming the file and its owner and
changes nothing."""

import os
import unittest

from cli_runs import TempFolder, last_line, mount, write_pattern
from other_users import OTHER, OWNER, ensure_users, entries, run_as, shell_as

IN_THE_WAY = "pelk-cli: a file that is not this run's is in the way: "

# What the other user leaves under a lock file's name: a shell command making it as `$n`.
PLANTED = [
    ("a file only they may open", "umask 077; : > $n"),
    ("a FIFO", "mkfifo -m 600 $n"),
    ("a symbolic link to the owner's piece", "ln -s r.001 $n"),
    ("a folder", "mkdir -m 700 $n"),
]


class SharedFolder(TempFolder):
    folder_prefix = "pelk-users-"

    def setUp(self):
        super().setUp()
        self.ids = ensure_users(self)
        os.chmod(self.dir, 0o755)

    def folder(self, mode):
        shared = self.path("shared")
        os.mkdir(shared)
        os.chmod(shared, mode)
        return shared

    def owners_set(self, folder):
        shell_as(self.ids, OWNER, "head -c 30000 /dev/urandom > r.bin", folder)
        result = run_as(self.ids, OWNER, ["divide", "--no-sync", "-b", "10000", "--checksum", "r.bin"], folder)
        self.assertEqual(last_line(result.stdout), "finished", result.stderr)

    def assert_refused_naming(self, result, path, owner):
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertEqual(last_line(result.stderr), f"{IN_THE_WAY}{path} ({owner})")


class StickyFolder(SharedFolder):
    def test_another_users_lock_file_never_blocks_and_one_under_the_owners_name_is_refused(self):
        shared = self.folder(0o1777)
        self.owners_set(shared)
        personal = f".pelk-{self.ids[OWNER][0]}.lock"
        for label, plant in PLANTED:
            with self.subTest(label):
                # Under the name every user's runs share elsewhere: not this folder's lock, so not in the way.
                shell_as(self.ids, OTHER, plant.replace("$n", ".pelk.lock"), shared)
                for args, ending in [(["verify", "r.PLK"], "every piece is whole"),
                                     (["divide", "--no-sync", "-b", "10000", "--checksum", "r.bin"], "finished")]:
                    result = run_as(self.ids, OWNER, args, shared)
                    self.assertEqual(last_line(result.stdout), ending, result.stderr)
                # Under the owner's own lock name: refused, naming it and whose it is, with nothing changed.
                shell_as(self.ids, OTHER, plant.replace("$n", personal), shared)
                before = entries(shared)
                for args in (["verify", "r.PLK"], ["divide", "--no-sync", "-b", "5000", "r.bin"],
                             ["checksum", "r.PLK"], ["recombine", "--no-sync", "-o", "joined", "r.PLK"],
                             ["protect", "-r", "1", "r.PLK"]):
                    result = run_as(self.ids, OWNER, args, shared)
                    self.assert_refused_naming(result, os.path.join(shared, personal), OTHER)
                    self.assertEqual(entries(shared), before, args)
                shell_as(self.ids, OTHER, "rm -rf .pelk.lock " + personal, shared)


class WritableByAll(SharedFolder):
    """No sticky bit: whoever may write the folder may remove the owner's files anyway, so a lock file of
    theirs that the owner can open is shared with them, and anything else is refused."""

    def check_planted(self, shared, cases, owner, lock_folder=None):
        """With the other user's thing of each case under the lock file's name in `lock_folder` (`shared`
        unless given), the owner's runs in `shared` refuse naming it; their plain file is shared."""
        lock_folder = lock_folder or shared
        self.owners_set(shared)
        for label, plant in cases:
            with self.subTest(label):
                shell_as(self.ids, OTHER, plant.replace("$n", ".pelk.lock"), lock_folder)
                before = entries(shared)
                result = run_as(self.ids, OWNER, ["divide", "--no-sync", "-b", "5000", "r.bin"], shared)
                self.assert_refused_naming(result, os.path.join(lock_folder, ".pelk.lock"), owner)
                self.assertEqual(entries(shared), before)
                shell_as(self.ids, OTHER, "rm -rf .pelk.lock", lock_folder)
        shell_as(self.ids, OTHER, "umask 0; : > .pelk.lock", lock_folder)
        result = run_as(self.ids, OWNER, ["verify", "r.PLK"], shared)
        self.assertEqual(last_line(result.stdout), "every piece is whole", result.stderr)

    def test_on_tmpfs(self):
        self.check_planted(self.folder(0o777), PLANTED, OTHER)

    def test_on_exfat_where_every_file_is_the_mounting_users(self):
        volume = mount(self, "exfat", 16, options=("allow_other", "umask=0"))
        shared = os.path.join(volume, "shared")
        os.mkdir(shared)
        # Its lock file lies at the volume's root; it holds neither FIFOs nor links nor permission bits.
        self.check_planted(shared, [("a folder", "mkdir $n")], "root", lock_folder=volume)


if __name__ == "__main__":
    unittest.main(verbosity=2)
