#!/usr/bin/env python3
"""A division's staging folder in a sticky folder another user also writes (like /tmp): nothing they make
under any name a staging folder can have is used, followed or settled, whatever they swap while the run
goes on, and two users dividing one base name never mix their sets. On an exFAT volume everyone may write
(mounted allow_other, umask=0), where every file is the mounting user's, what they prepare under the names
a run uses is never taken for the run's either."""

import hashlib
import os
import subprocess
import unittest

from cli_runs import TempFolder, last_line, mount
from other_users import OTHER, OWNER, as_user, ensure_users, run_as, shell_as

# Staging folders of theirs, ready before the run, each with writer folders and files under every name a
# staging folder holds, and a record of a step that would remove the owner's info file.
PLANT = r"""
for d in .pelk-0000000000000000 .pelk-ffffffffffffffff .pelk-0123456789abcdef; do
    mkdir -m 1777 $d
    for w in 0 1 2 3 4 5 6 7; do mkdir -m 777 $d/w$w; : > $d/w$w/p1; done
    printf report > $d/set
    printf 'pelk step 1\n6 report\npieces 1-1\ntaken\nremoval 10 report.PLK\nend\n' > $d/step
    for f in p1 p2 f0 a1 b0 r0; do : > $d/$f; done
    chmod 666 $d/*
done
"""
# The same where the volume keeps no permission bits: exFAT.
PLANT_WITHOUT_MODES = PLANT.replace("mkdir -m 1777", "mkdir").replace("mkdir -m 777", "mkdir").replace(
    "chmod 666 $d/*", ":")
# Theirs while the run goes on: into every staging folder they can enter, links to the owner's pieces and
# their own files swapped in under the names a run stages under.
SWAP = r"""
while :; do
    for d in .pelk-*/ .pelk-*/w*/; do
        for f in p1 p2 p3 f0 f1 a1 step set; do
            ln -sf ../report.001 "$d$f" 2>/dev/null || true
            mv -f "$d$f" "$d$f.x" 2>/dev/null || true
            : > "$d$f" 2>/dev/null || true
        done
    done
done
"""


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class StagingAmongUsers(TempFolder):
    folder_prefix = "pelk-staging-users-"

    def setUp(self):
        super().setUp()
        self.ids = ensure_users(self)
        os.chmod(self.dir, 0o755)
        self.shared = os.path.join(mount(self, "tmpfs", 256), "shared")
        os.mkdir(self.shared)
        os.chmod(self.shared, 0o1777)

    def theirs(self):
        uid = self.ids[OTHER][0]
        return {name: sorted(os.listdir(os.path.join(self.shared, name)))
                for name in os.listdir(self.shared) if os.lstat(os.path.join(self.shared, name)).st_uid == uid}

    def test_their_staging_folders_and_swaps_are_never_used(self):
        shell_as(self.ids, OTHER, PLANT, self.shared)
        planted = self.theirs()
        shell_as(self.ids, OWNER, "head -c 300000 /dev/urandom > report.bin", self.shared)
        source = digest(os.path.join(self.shared, "report.bin"))
        swapper = subprocess.Popen(as_user(self.ids, OTHER, ["sh", "-c", SWAP]), cwd=self.shared,
                                   stderr=subprocess.DEVNULL)
        try:
            # 6,000 pieces of 50 bytes: more than the run may hold open, so that many wait under names.
            for args in (["divide", "--no-sync", "-b", "50", "--checksum", "report.bin"],
                         ["divide", "--no-sync", "-b", "100", "report.bin"]):
                result = run_as(self.ids, OWNER, args, self.shared)
                self.assertEqual(last_line(result.stdout), "finished", result.stderr)
        finally:
            swapper.kill()
            swapper.wait()
        owner = self.ids[OWNER][0]
        ours = [name for name in os.listdir(self.shared) if name.startswith("report.")]
        self.assertEqual(len(ours), 3000 + 3)  # the pieces, the info and checksum files and the source
        for name in ours:
            st = os.lstat(os.path.join(self.shared, name))
            self.assertEqual((st.st_uid, st.st_nlink, oct(st.st_mode & 0o022)), (owner, 1, "0o0"), name)
        self.assertEqual(sorted(self.theirs()), sorted(planted))  # seen, never settled nor removed
        self.assertFalse([name for name in os.listdir(self.shared) if name.startswith(".pelk-")
                          and os.lstat(os.path.join(self.shared, name)).st_uid == owner])
        shell_as(self.ids, OWNER, "mkdir out", self.shared)
        joined = run_as(self.ids, OWNER, ["recombine", "--no-sync", "-C", "out", "report.PLK"], self.shared)
        self.assertEqual(last_line(joined.stdout), "finished", joined.stderr)
        self.assertEqual(digest(os.path.join(self.shared, "out", "report.bin")), source)

    def test_two_users_dividing_one_name_never_mix_their_sets(self):
        for user in (OTHER, OWNER):
            shell_as(self.ids, user, f"mkdir -p {user} && head -c 5000 /dev/urandom > {user}/report.bin",
                     self.shared)
        theirs = run_as(self.ids, OTHER, ["divide", "--no-sync", "-b", "1000", f"{OTHER}/report.bin"], self.shared)
        self.assertEqual(last_line(theirs.stdout), "finished", theirs.stderr)
        before = {name: digest(os.path.join(self.shared, name)) for name in os.listdir(self.shared)
                  if name.startswith("report.")}
        mine = run_as(self.ids, OWNER, ["divide", "--no-sync", "-b", "500", f"{OWNER}/report.bin"], self.shared)
        self.assertEqual(mine.returncode, 1)
        self.assertEqual(last_line(mine.stderr), "pelk-cli: cannot write: report.PLK: Operation not permitted")
        after = {name: digest(os.path.join(self.shared, name)) for name in os.listdir(self.shared)
                 if name.startswith("report.")}
        self.assertEqual(after, before)
        self.assertEqual([name for name in os.listdir(self.shared) if name.startswith(".pelk-")], [])


class StagingAmongUsersOnExfat(TempFolder):
    folder_prefix = "pelk-staging-users-exfat-"

    def test_their_staging_folders_and_lock_file_are_never_the_runs(self):
        ids = ensure_users(self)
        os.chmod(self.dir, 0o755)
        volume = mount(self, "exfat", 64, options=("allow_other", "umask=0"))
        shared = os.path.join(volume, "shared")
        os.mkdir(shared)
        shell_as(ids, OTHER, PLANT_WITHOUT_MODES, shared)
        # The volume's lock file made by them first: a plain file, shared by every run there.
        shell_as(ids, OTHER, ": > .pelk.lock", volume)
        shell_as(ids, OWNER, "head -c 300000 /dev/urandom > report.bin", shared)
        source = digest(os.path.join(shared, "report.bin"))
        # Their loop swaps files in the folders they made, under the names a run stages under; the run's
        # own folder, whose name nobody can foresee, they could enter there as anyone may change any file.
        swap = SWAP.replace(".pelk-*/ .pelk-*/w*/", " ".join(
            f"{d}/ {d}/w{w}/" for d in (".pelk-0000000000000000", ".pelk-ffffffffffffffff",
                                        ".pelk-0123456789abcdef") for w in range(8)))
        swapper = subprocess.Popen(as_user(ids, OTHER, ["sh", "-c", swap]), cwd=shared, stderr=subprocess.DEVNULL)
        try:
            for args in (["divide", "--no-sync", "-b", "50", "--checksum", "report.bin"],
                         ["divide", "--no-sync", "-b", "100", "report.bin"]):
                result = run_as(ids, OWNER, args, shared)
                self.assertEqual(last_line(result.stdout), "finished", result.stderr)
        finally:
            swapper.kill()
            swapper.wait()
        ours = sorted(name for name in os.listdir(shared) if name.startswith("report."))
        self.assertEqual(len(ours), 3000 + 3)  # the pieces, the info and checksum files and the source
        shell_as(ids, OWNER, "mkdir out", shared)
        joined = run_as(ids, OWNER, ["recombine", "--no-sync", "-C", "out", "report.PLK"], shared)
        self.assertEqual(last_line(joined.stdout), "finished", joined.stderr)
        self.assertEqual(digest(os.path.join(shared, "out", "report.bin")), source)


if __name__ == "__main__":
    unittest.main(verbosity=2)
