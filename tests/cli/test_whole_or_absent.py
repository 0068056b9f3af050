#!/usr/bin/env python3
"""pelk-cli under real faults: signals at known points, shared names, damaged and hostile sets.

Every case ends in one of two states: the files a run reports are complete, or nothing partial is left
under a final name. Run with PELK_CLI set to the program; cases that need root or a mount skip without.
"""

import os
import resource
import shutil
import signal
import stat
import subprocess
import tempfile
import unittest

from cli_runs import CLI, ENV, TempFolder, last_line, mount, outcome, run, two_processors, write_pattern

PIECE = 16_000_000
SOURCE_SIZE = 24 * PIECE  # big enough that a signal sent at piece 3 lands long before the end


def limit_descriptors(soft, hard=None):
    """Both limits unless `hard` is given: pelk-cli raises its soft limit up to the hard one."""
    resource.setrlimit(resource.RLIMIT_NOFILE, (soft, soft if hard is None else hard))


class Started:
    """pelk-cli ARGS in CWD with each of its in-kernel copies (a mebibyte each) delayed by COPY_DELAY_US, so
    that a run still has seconds to go when the test acts on what it has shown, however fast the machine or
    loaded the test's own thread. Signals go to pelk-cli itself: strace would keep them to itself."""

    def __init__(self, args, cwd, copy_delay_us, delayed="copy_file_range", descriptors=None):
        if not shutil.which("strace"):
            raise unittest.SkipTest("needs strace to slow the run down")
        # -v: every file's name as it is written. A sanitizer build's leak check cannot run under a tracer.
        env = dict(ENV, ASAN_OPTIONS=":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"])))
        self.process = subprocess.Popen(
            ["strace", "-f", "-qq", "-o", "/dev/null", "-e", f"inject={delayed}:delay_enter={copy_delay_us}",
             CLI, args[0], "-v", *args[1:]], cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            text=True, preexec_fn=lambda: (two_processors(), descriptors and limit_descriptors(*descriptors)))

    def until_line(self, line):
        """Reads the output until it shows `line` (a piece's name: that piece has begun); False if it never does."""
        seen = []
        for shown in self.process.stdout:
            seen.append(shown)
            if shown.rstrip("\n") == line:
                self.before = "".join(seen)
                return True
        self.before = "".join(seen)
        return False

    def send_signal(self, sig):
        with open(f"/proc/{self.process.pid}/task/{self.process.pid}/children") as children:
            os.kill(int(children.read().split()[0]), sig)

    def communicate(self):
        out, err = self.process.communicate(timeout=300)
        return self.process.returncode, out, err


DIVISION_DELAY_US = 50_000  # 16 copies a piece, two at a time: 24 pieces end 9 s after the third shows
JOIN_DELAY_US = 20_000  # one stream: 24 pieces take about eight seconds


def start_until_line(args, cwd, line, copy_delay_us):
    started = Started(args, cwd, copy_delay_us)
    return started, started.until_line(line)


class Folder(TempFolder):
    folder_prefix = "pelk-trust-"

    def entries(self, sub=""):
        return sorted(os.listdir(self.path(sub)) if sub else os.listdir(self.dir))

    def assert_no_partial_pieces(self, folder, base, piece_size):
        for name in os.listdir(folder):
            if name.startswith(base + ".") and name[len(base) + 1:].isdigit():
                self.assertEqual(os.path.getsize(os.path.join(folder, name)), piece_size, name)
        self.assertEqual([n for n in os.listdir(folder) if n.startswith(".pelk-")], [])


class Signals(Folder):
    """A run stopped by a signal once piece 3 has begun leaves complete files only, and says so."""

    def interrupted_at_piece_3(self, args, cwd, sig, copy_delay_us):
        started, reached = start_until_line(args, cwd, "big.003", copy_delay_us)
        self.assertTrue(reached, "the run never reached piece 3")
        started.send_signal(sig)
        code, out, err = started.communicate()
        return code, started.before + out + err

    def divide_interrupted(self, sig):
        return self.interrupted_at_piece_3(["divide", "--size", str(PIECE), self.path("src", "big.bin")],
                                           self.path("set"), sig, DIVISION_DELAY_US)

    def setUp(self):
        super().setUp()
        os.mkdir(self.path("src"))
        os.mkdir(self.path("set"))
        write_pattern(self.path("src", "big.bin"), SOURCE_SIZE)

    def test_division(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL):
            with self.subTest(signal=sig.name):
                for name in os.listdir(self.path("set")):
                    os.unlink(self.path("set", name))
                code, out = self.divide_interrupted(sig)
                if sig == signal.SIGKILL:
                    self.assertEqual(code, -sig)
                    # Only the hidden staging folder is left, and the next run of the set removes it.
                    self.assertEqual([n for n in self.entries("set") if not n.startswith(".pelk")], [])
                    self.assertEqual(run(["divide", "--size", str(PIECE), self.path("src", "big.bin")],
                                         self.path("set")).returncode, 0)
                    self.assert_no_partial_pieces(self.path("set"), "big", PIECE)
                else:
                    self.assertEqual(code, 128 + sig)
                    self.assertRegex(last_line(out), "^pelk-cli: interrupted: .*big")
                    self.assertEqual(self.entries("set"), [])

    def test_recombination(self):
        self.assertEqual(run(["divide", "--size", str(PIECE), self.path("src", "big.bin")], self.path("set"))
                         .returncode, 0)
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL):
            with self.subTest(signal=sig.name):
                code, out = self.interrupted_at_piece_3(["recombine", "big.PLK"], self.path("set"), sig,
                                                        JOIN_DELAY_US)
                if sig != signal.SIGKILL:
                    self.assertEqual(code, 128 + sig)
                    self.assertRegex(last_line(out), "^pelk-cli: interrupted: .*big")
                # Nothing under the target's name: a retry is not refused as "exists already".
                self.assertNotIn("big.bin", os.listdir(self.path("set")))
        result = run(["recombine", "big.PLK"], self.path("set"))
        self.assertEqual(last_line(result.stdout), "finished")

    def test_interrupted_redivision_keeps_the_older_set(self):
        source = self.path("src", "big.bin")
        self.assertEqual(run(["divide", "--size", str(PIECE), source], self.path("set")).returncode, 0)
        before = {name: open(self.path("set", name), "rb").read() for name in self.entries("set")}
        with open(source, "r+b") as edited:
            edited.write(b"edited")
        code, _ = self.divide_interrupted(signal.SIGINT)
        self.assertEqual(code, 128 + signal.SIGINT)
        self.assertEqual({name: open(self.path("set", name), "rb").read() for name in self.entries("set")}, before)

    def test_file_size_limit_takes_the_disk_full_path(self):
        result = subprocess.run(["prlimit", f"--fsize={PIECE // 2}", CLI, "divide", "--size", str(PIECE),
                                 self.path("src", "big.bin")], cwd=self.path("set"), env=ENV, capture_output=True,
                                text=True)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(outcome(result), "^pelk-cli: cannot write: .*: File too large$")
        self.assertEqual(self.entries("set"), [])



class PastTheDescriptorBudget(Folder):
    """Under a low limit of descriptors every small piece waits closed under a name of its own in the staging
    folder: a killed run leaves them there only, and the next run of the set removes them."""

    def test_killed_run_leaves_its_named_pieces_to_the_next_run(self):
        # (case, soft and hard limit, pieces named in the staging folder)
        cases = [
            ("a low hard limit", (256, 256), True),
            ("a low soft limit, which pelk-cli raises", (256, resource.getrlimit(resource.RLIMIT_NOFILE)[1]), False),
        ]
        for case, limits, named in cases:
            with self.subTest(case):
                shutil.rmtree(self.dir)
                os.mkdir(self.dir)
                self.killed_run_is_cleared_by_the_next(limits, named)

    def killed_run_is_cleared_by_the_next(self, limits, named):
        os.mkdir(self.path("set"))
        write_pattern(self.path("small.bin"), 400 * 1000)
        args = ["divide", "--size", "1000", self.path("small.bin")]
        # Each piece's times are set in a call slowed down, so that the run has seconds to go at piece 3.
        started = Started(args, self.path("set"), 50_000, delayed="utimensat", descriptors=limits)
        self.assertTrue(started.until_line("small.003"), "the run never reached piece 3")
        started.send_signal(signal.SIGKILL)
        self.assertEqual(started.communicate()[0], -signal.SIGKILL)
        staging = [n for n in self.entries("set") if n.startswith(".pelk")]
        self.assertEqual(self.entries("set"), staging)
        # In the staging folder itself, or in the folders of their writers inside it.
        staged = [name for _, _, names in os.walk(self.path("set", staging[0])) for name in names]
        self.assertEqual(any(n.startswith("p") for n in staged), named, staged)
        result = subprocess.run([CLI, *args], cwd=self.path("set"), env=ENV, capture_output=True, text=True,
                                preexec_fn=lambda: limit_descriptors(*limits))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(self.entries("set")), 402)  # the pieces, the info and checksum files, no staging folder
        self.assert_no_partial_pieces(self.path("set"), "small", 1000)

    def test_the_room_a_killed_run_took_is_free_for_the_next(self):
        # A disk that holds the set once: the pieces a killed run left staged take half of it, and the next
        # run, which removes them anyway, must count their room as free instead of refusing for want of it.
        folder = mount(self, "tmpfs", 16)
        write_pattern(self.path("big.bin"), 100 * 120_000)
        args = ["divide", "--size", "120000", self.path("big.bin")]
        limits = (48, 48)  # a few pieces held unnamed, the rest named in the staging folder
        started = Started(args, folder, 50_000, descriptors=limits)
        self.assertTrue(started.until_line("big.060"), "the run never reached piece 60")
        started.send_signal(signal.SIGKILL)
        self.assertEqual(started.communicate()[0], -signal.SIGKILL)
        room = os.statvfs(folder)
        self.assertLess(room.f_bavail * room.f_frsize, 100 * 120_000)
        result = subprocess.run([CLI, *args], cwd=folder, env=ENV, capture_output=True, text=True,
                                preexec_fn=lambda: limit_descriptors(*limits))
        self.assertEqual(last_line(result.stdout), "finished", result.stderr)
        self.assertEqual(sorted(os.listdir(folder)), [f"big.{n:03d}" for n in range(1, 101)] + ["big.PLK", "big.sha256"])
        self.assert_no_partial_pieces(folder, "big", 120_000)


class JoinRoom(TempFolder):
    """A join that the folder cannot hold is refused before the joined file is begun, as a division is."""

    def test_a_join_into_too_small_a_volume_is_refused_before_it_starts(self):
        folder = mount(self, "tmpfs", 4)
        write_pattern(self.path("big.bin"), 6_000_000)
        self.assertEqual(run(["divide", "-q", "--no-sync", "-b", "1M", "big.bin"], self.dir).returncode, 0)
        result = run(["recombine", "-C", folder, "big.PLK"], self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, r"^pelk-cli: not enough free space: 5\.73 MiB needed, [0-9.]+ [KM]iB free: ")
        self.assertEqual([name for name in os.listdir(folder) if not name.startswith(".pelk")], [])
        os.remove(self.path("big.bin"))
        self.assertEqual(outcome(run(["recombine", "--no-sync", "big.PLK"], self.dir)), "finished")


class KilledWhileNamingTheSet(Folder):
    """A run killed while it names its set leaves nothing that starts a join of a mix: the next run ends the
    step or undoes it first, so that a join gives the older file or the new one, byte for byte."""

    def test_the_next_join_gives_one_file_whole(self):
        # (case, the piece size of an older set of the same name there first, or None)
        cases = [("a new set", None), ("over an older set of more pieces", 500)]
        for case, older_piece in cases:
            with self.subTest(case):
                shutil.rmtree(self.dir)
                os.mkdir(self.dir)
                os.mkdir(self.path("set"))
                source = self.path("small.bin")
                older = None
                if older_piece:
                    write_pattern(source, 40 * 1000, seed=2)
                    older = open(source, "rb").read()
                    self.assertEqual(run(["divide", "--size", str(older_piece), source], self.path("set"))
                                     .returncode, 0)
                write_pattern(source, 40 * 1000, seed=1)
                newer = open(source, "rb").read()
                # Every name the step makes or trades is slowed down, so that it has seconds to go.
                started = Started(["divide", "--size", "1000", source], self.path("set"), 100_000,
                                  delayed="linkat,renameat2")
                self.assertTrue(self.until_a_new_piece_is_named(started), "no piece of the new set was ever named")
                started.send_signal(signal.SIGKILL)
                self.assertEqual(started.communicate()[0], -signal.SIGKILL)
                for named in ("small.001", "small.PLK"):
                    out = self.path("out-" + named)
                    os.mkdir(out)  # not beside the source, whose name a join would refuse to replace
                    joined = run(["recombine", "-C", out, named], self.path("set"))
                    if older is None:
                        self.assertNotEqual(joined.returncode, 0, named)
                        self.assertEqual(os.listdir(out), [])
                    else:
                        self.assertEqual(joined.returncode, 0, joined.stderr)
                        self.assertIn(open(os.path.join(out, "small.bin"), "rb").read(), (older, newer), named)
                self.assertEqual(run(["divide", "--size", "1000", source], self.path("set")).returncode, 0)
                self.assertEqual(len(self.entries("set")), 42)  # the pieces, the info and checksum files, nothing else
                self.assert_no_partial_pieces(self.path("set"), "small", 1000)

    def until_a_new_piece_is_named(self, started):
        """Waits until a piece of 1,000 bytes is under its name (an older set's are smaller); False if the run
        ends first."""
        while started.process.poll() is None:
            for name in os.listdir(self.path("set")):
                try:
                    if name.startswith("small.0") and os.path.getsize(self.path("set", name)) == 1000:
                        return True
                except FileNotFoundError:  # gone aside since the listing
                    continue
            os.sched_yield()
        return False


class SharedNames(Folder):
    def test_hard_linked_snapshot_keeps_yesterdays_pieces(self):
        write_pattern(self.path("data.bin"), 3000, seed=1)
        self.assertEqual(run(["divide", "--size", "1000", "data.bin"], self.dir).returncode, 0)
        os.mkdir(self.path("snapshot"))
        for name in ("data.001", "data.002", "data.003", "data.PLK"):
            os.link(self.path(name), self.path("snapshot", name))
        yesterday = open(self.path("snapshot", "data.002"), "rb").read()
        write_pattern(self.path("data.bin"), 3000, seed=2)
        self.assertEqual(last_line(run(["divide", "--size", "1000", "data.bin"], self.dir).stdout), "finished")
        self.assertEqual(open(self.path("snapshot", "data.002"), "rb").read(), yesterday)
        self.assertNotEqual(open(self.path("data.002"), "rb").read(), yesterday)

    @unittest.skipUnless(os.geteuid() == 0, "a bind mount needs root")
    def test_source_bind_mounted_onto_a_piece_name_is_refused_and_kept(self):
        write_pattern(self.path("data.bin"), 3000)
        with open(self.path("data.bin"), "rb") as source:
            content = source.read()
        open(self.path("data.002"), "wb").close()
        if subprocess.run(["mount", "--bind", self.path("data.bin"), self.path("data.002")]).returncode != 0:
            self.skipTest("mount --bind is not allowed here")
        try:
            result = run(["divide", "--size", "1000", "data.bin"], self.dir)
        finally:
            subprocess.run(["umount", self.path("data.002")])
        self.assertRegex(outcome(result), "^pelk-cli: the file would be overwritten by its own pieces: ")
        with open(self.path("data.bin"), "rb") as source:
            self.assertEqual(source.read(), content)
        self.assertNotIn("data.001", self.entries())

    def test_two_runs_on_one_set_cannot_interleave(self):
        write_pattern(self.path("a.txt"), SOURCE_SIZE, seed=1)
        write_pattern(self.path("a.doc"), 3000, seed=2)
        first, reached = start_until_line(["divide", "--size", str(PIECE), "a.txt"], self.dir, "a.001",
                                          DIVISION_DELAY_US)
        self.assertTrue(reached)
        second = run(["divide", "--size", "1000", "a.doc"], self.dir)
        _, out, _ = first.communicate()
        self.assertEqual(second.returncode, 1)
        self.assertEqual(outcome(second), "pelk-cli: another run is using these pieces: a.doc")
        self.assertEqual(last_line(out), "finished")
        os.rename(self.path("a.txt"), self.path("original"))

        # A join holds the set too: a division of its base name waits for nothing and writes nothing.
        join, reached = start_until_line(["recombine", "a.PLK"], self.dir, "a.001", JOIN_DELAY_US)
        self.assertTrue(reached)
        third = run(["divide", "--size", "1000", "a.doc"], self.dir)
        _, out, _ = join.communicate()
        self.assertEqual(outcome(third), "pelk-cli: another run is using these pieces: a.doc")
        self.assertEqual(last_line(out), "finished")
        with open(self.path("a.txt"), "rb") as joined, open(self.path("original"), "rb") as original:
            self.assertEqual(joined.read(), original.read())
        self.assertEqual([n for n in self.entries() if n.startswith(".")], [])

    def test_source_rewritten_during_the_division_ends_without_info_file(self):
        write_pattern(self.path("big.bin"), SOURCE_SIZE)
        process, reached = start_until_line(["divide", "--size", str(PIECE), "big.bin"], self.dir, "big.003",
                                            DIVISION_DELAY_US)
        self.assertTrue(reached)
        with open(self.path("big.bin"), "r+b") as source:
            source.write(b"behind the reader")
        code, _, err = process.communicate()
        self.assertEqual(code, 1)
        self.assertEqual(last_line(err), "pelk-cli: the file changed while it was divided: big.bin")
        self.assertNotIn("big.PLK", self.entries())

    def test_pieces_and_joined_file_keep_the_sources_permissions(self):
        # (the source's bits, the umask, the pieces' bits, the text files' bits): execute bits travel with the
        # pieces to the joined file, the info, batch and checksum files are never programs, and setuid,
        # setgid and sticky bits are never copied.
        cases = [(0o600, 0o022, 0o600, 0o600), (0o755, 0o022, 0o755, 0o644), (0o777, 0o027, 0o750, 0o640),
                 (0o4755, 0o022, 0o755, 0o644), (0o2750, 0o022, 0o750, 0o640), (0o1700, 0o077, 0o700, 0o600)]
        for source_mode, umask, piece_mode, text_mode in cases:
            with self.subTest(source=oct(source_mode), umask=oct(umask)):
                out = tempfile.mkdtemp(dir=self.dir)
                write_pattern(os.path.join(out, "secret.bin"), 2500)
                os.chmod(os.path.join(out, "secret.bin"), source_mode)
                os.mkdir(os.path.join(out, "set"))
                with_umask = {"preexec_fn": lambda: os.umask(umask)}
                divided = run(["divide", "--batch", "--checksum", "--size", "1000", "../secret.bin"],
                              os.path.join(out, "set"), **with_umask)
                self.assertEqual(divided.returncode, 0, divided.stderr)
                modes = {name: stat.S_IMODE(os.stat(os.path.join(out, "set", name)).st_mode)
                         for name in ("secret.001", "secret.003", "secret.PLK", "secret.BAT", "secret.sha256")}
                self.assertEqual(modes, {"secret.001": piece_mode, "secret.003": piece_mode, "secret.PLK": text_mode,
                                         "secret.BAT": text_mode, "secret.sha256": text_mode})
                joined = run(["recombine", "secret.PLK"], os.path.join(out, "set"), **with_umask)
                self.assertEqual(joined.returncode, 0, joined.stderr)
                self.assertEqual(stat.S_IMODE(os.stat(os.path.join(out, "set", "secret.bin")).st_mode), piece_mode)


class NonRegularEntries(Folder):
    def setUp(self):
        super().setUp()
        write_pattern(self.path("data.bin"), 3000)

    def make(self, kind, name):
        path = self.path(name)
        if os.path.lexists(path):
            os.unlink(path)
        if kind == "fifo":
            os.mkfifo(path)
        elif kind == "char device":
            if os.geteuid() != 0:
                self.skipTest("mknod needs root")
            os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))  # /dev/null's numbers
        elif kind == "link to /dev/zero":
            os.symlink("/dev/zero", path)
        elif kind == "link to /proc/self/mem":
            os.symlink("/proc/self/mem", path)

    def test_division_replaces_what_holds_a_piece_name(self):
        for kind in ("fifo", "char device", "link to /dev/zero"):
            with self.subTest(kind=kind):
                self.make(kind, "data.002")
                result = run(["divide", "--size", "1000", "data.bin"], self.dir, timeout=300)
                self.assertEqual(last_line(result.stdout), "finished")
                self.assertTrue(stat.S_ISREG(os.lstat(self.path("data.002")).st_mode))
                self.assertEqual(os.path.getsize(self.path("data.002")), 1000)

    def test_recombination_reads_regular_pieces_only(self):
        self.assertEqual(run(["divide", "--size", "1000", "data.bin"], self.dir).returncode, 0)
        os.rename(self.path("data.bin"), self.path("original"))
        for kind in ("fifo", "char device", "link to /dev/zero", "link to /proc/self/mem"):
            with self.subTest(kind=kind):
                self.make(kind, "data.002")
                result = run(["recombine", "data.PLK"], self.dir, timeout=300)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(outcome(result), "pelk-cli: the piece is not a regular file: data.002")
                self.assertFalse(os.path.lexists(self.path("data.bin")))


class DamagedSets(Folder):
    """Sets no division writes are refused, naming the first piece that breaks the shape."""

    CASES = [
        ("piece 2 truncated", lambda f: os.truncate(f("data.002"), 999), "data.002"),
        ("piece 2 emptied", lambda f: os.truncate(f("data.002"), 0), "data.002"),
        ("piece 2 grown by a byte", lambda f: open(f("data.002"), "ab").write(b"x"), "data.002"),
        ("last piece emptied", lambda f: os.truncate(f("data.003"), 0), "data.003"),
        ("last piece longer than piece 1", lambda f: open(f("data.003"), "ab").write(b"x" * 600), "data.003"),
    ]

    def test_each_shape(self):
        write_pattern(self.path("data.bin"), 2500)
        os.rename(self.path("data.bin"), self.path("original"))
        for label, damage, piece in self.CASES:
            with self.subTest(label):
                shutil.copy(self.path("original"), self.path("data.bin"))
                self.assertEqual(run(["divide", "--size", "1000", "data.bin"], self.dir).returncode, 0)
                os.unlink(self.path("data.bin"))
                damage(self.path)
                result = run(["recombine", "data.PLK"], self.dir)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(outcome(result), f"pelk-cli: the piece has the wrong size: {piece}")
                self.assertFalse(os.path.exists(self.path("data.bin")))

    def test_count_edited_up_with_a_stale_extra_piece(self):
        write_pattern(self.path("data.bin"), 2500)
        self.assertEqual(run(["divide", "--size", "1000", "data.bin"], self.dir).returncode, 0)
        os.unlink(self.path("data.bin"))
        write_pattern(self.path("data.004"), 1000, seed=9)
        with open(self.path("data.PLK"), "wb") as info:
            info.write(b"data.bin\r\n4\r\n")
        result = run(["recombine", "data.PLK"], self.dir)
        self.assertEqual(outcome(result), "pelk-cli: the piece has the wrong size: data.003")


class LargeSources(unittest.TestCase):
    """A source past 4 GiB divides into FAT32-sized pieces and joins back. The source is sparse, but its
    pieces and the joined file are not: 10 GiB in all, so they go to the scratch folder's disk, never to
    memory that other work shares."""

    def setUp(self):
        base = os.path.join(tempfile.gettempdir(), "on-disk")
        if not os.path.isdir(base):
            self.skipTest("the test run has no on-disk scratch folder")
        if shutil.disk_usage(base).free < 16 << 30:
            self.skipTest(f"{base} has too little room for a 5 GiB source, its pieces and the joined file")
        self.dir = tempfile.mkdtemp(prefix="pelk-large-", dir=base)
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_fat32_pieces_of_a_five_gib_source(self):
        size = (5 << 30) + 12345
        source = os.path.join(self.dir, "disk.img")
        with open(source, "wb") as f:
            f.truncate(size)
            f.seek(size - 4)
            f.write(b"tail")
        os.mkdir(os.path.join(self.dir, "stick"))
        result = run(["divide", "-q", "--no-sync", "-b", "fat32", "-C", "stick", "disk.img"], self.dir)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        stick = os.path.join(self.dir, "stick")
        self.assertEqual(sorted(os.listdir(stick)), ["disk.001", "disk.002", "disk.PLK", "disk.sha256"])
        self.assertEqual(os.path.getsize(os.path.join(stick, "disk.001")), 4294967295)
        with open(os.path.join(stick, "disk.PLK"), "rb") as info:
            self.assertEqual(info.read(), b"disk.img\r\n2\r\n")
        os.unlink(source)
        result = run(["recombine", "--no-sync", "stick/disk.PLK"], self.dir)
        self.assertEqual(last_line(result.stdout), "finished", result.stderr)
        self.assertEqual(os.path.getsize(source), size)
        with open(source, "rb") as joined:
            joined.seek(size - 4)
            self.assertEqual(joined.read(), b"tail")


class RemovableMedia(Folder):
    """exFAT (through FUSE, as removable media are mounted) has no O_TMPFILE: hidden names are used."""

    def setUp(self):
        super().setUp()
        self.mount = mount(self, "exfat", 64)

    def test_round_trip_leaves_no_hidden_names(self):
        write_pattern(self.path("data.bin"), 2_500_000)
        self.assertEqual(last_line(run(["divide", "--batch", "--size", "1000000", "../data.bin"], self.mount).stdout),
                         "finished")
        self.assertEqual(sorted(os.listdir(self.mount)),
                         ["data.001", "data.002", "data.003", "data.BAT", "data.PLK", "data.sha256"])
        self.assertEqual(last_line(run(["recombine", "data.PLK"], self.mount).stdout), "finished")
        self.assertEqual(open(os.path.join(self.mount, "data.bin"), "rb").read(),
                         open(self.path("data.bin"), "rb").read())
        # The joined file never replaces: a second join is refused and leaves nothing.
        self.assertEqual(outcome(run(["recombine", "data.PLK"], self.mount)), "pelk-cli: the joined file exists already: data.bin")
        self.assertEqual([n for n in os.listdir(self.mount) if n.startswith(".")], [])

    def test_a_set_divided_again_in_another_letter_case_is_read_under_the_listed_spelling(self):
        # exfat-fuse keeps an inode for each spelling it was asked for: once read as report.*, the older
        # set's bytes stay behind those names after the set is divided again as Report.*, which the folder
        # then lists. Each join and check reads the listed spelling, whatever spelling was typed.
        folder = os.path.join(self.mount, "set")
        for older_extras, newer_extras in (([], []), (["--checksum"], []), ([], ["--checksum"]),
                                           (["--checksum"], ["--checksum"])):
            with self.subTest(older=older_extras, newer=newer_extras):
                shutil.rmtree(folder, ignore_errors=True)
                os.mkdir(folder)
                with open(os.path.join(folder, "report.bin"), "wb") as older:
                    older.write(b"A" * 5000)
                run(["divide", "--no-sync", "-b", "1000", *older_extras, "report.bin"], folder)
                self.assertEqual(run(["recombine", "-o", "-", "report.PLK"], folder).stdout, "A" * 5000)
                os.unlink(os.path.join(folder, "report.bin"))
                with open(os.path.join(folder, "Report.bin"), "wb") as newer:
                    newer.write(b"B" * 5000)
                result = run(["divide", "--no-sync", "--replace", "-b", "1000", *newer_extras, "Report.bin"], folder)
                self.assertEqual(last_line(result.stdout), "finished", result.stderr)
                for typed in ("report.PLK", "Report.PLK", "REPORT.PLK", "report.001"):
                    joined = run(["recombine", "-o", "-", typed], folder)
                    self.assertEqual((joined.stdout, joined.stderr), ("B" * 5000, ""), typed)
                    checked = run(["verify", typed], folder)
                    self.assertEqual(checked.returncode, 0, (typed, checked.stdout, checked.stderr))

    def test_a_spelling_the_folder_lacks_is_no_file_where_case_counts(self):
        with open(self.path("Report.PLK"), "wb") as info:
            info.write(b"Report.bin\r\n1\r\n")
        with open(self.path("Report.001"), "wb") as piece:
            piece.write(b"B")
        self.assertEqual(outcome(run(["recombine", "-o", "-", "report.PLK"], self.dir)),
                         "pelk-cli: no such info file: report.PLK")


class DurableRunsOnDisk(Folder):
    """Durable runs (no --no-sync) on a disk file system, which is what they flush to: every other case
    writes into the test run's tmpfs folder, where a flush costs nothing."""

    def setUp(self):
        disk = os.path.join(tempfile.gettempdir(), "on-disk")
        base = disk if os.path.isdir(disk) else None
        self.dir = tempfile.mkdtemp(prefix="pelk-durable-", dir=base)
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_divide_and_join_flushed_to_disk(self):
        write_pattern(self.path("data.bin"), 3_500_000)
        result = run(["divide", "--batch", "--checksum", "--size", "1000000", "data.bin"], self.dir)
        self.assertEqual(last_line(result.stdout), "finished", result.stderr)
        os.mkdir(self.path("out"))
        result = run(["recombine", "-C", "out", "data.PLK"], self.dir)
        self.assertEqual(last_line(result.stdout), "finished", result.stderr)
        with open(self.path("out", "data.bin"), "rb") as joined, open(self.path("data.bin"), "rb") as source:
            self.assertEqual(joined.read(), source.read())


if __name__ == "__main__":
    unittest.main(verbosity=2)
