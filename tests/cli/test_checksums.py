#!/usr/bin/env python3
"""Sets that prove themselves: pelk-cli's NAME.sha256 against sha256sum itself, checked joins, verify, checksum."""

import os
import shutil
import subprocess
import unittest

from cli_runs import CLI, ENV, TempFolder, flip_byte, last_line, outcome, run
from without_libcrypto import hiding_prefix


class Checksums(TempFolder):
    folder_prefix = "pelk-sums-"

    def setUp(self):
        super().setUp()
        self.content = os.urandom(2_500_000)

    def divide(self, name="data.bin", *extra):
        with open(self.path(name), "wb") as f:
            f.write(self.content)
        result = run(["divide", "--checksum", "-b", "1000000", *extra, name], self.dir)
        self.assertEqual(last_line(result.stdout), "finished", result.stdout)
        os.rename(self.path(name), self.path("original"))

    def test_the_file_is_what_sha256sum_writes_and_reads(self):
        for name in ("data.bin", "a b%c é.bin"):
            with self.subTest(name=name):
                for entry in os.listdir(self.dir):
                    os.unlink(self.path(entry))
                self.divide(name)
                base = name[: -len(".bin")]
                os.rename(self.path("original"), self.path(name))
                pieces = [f"{base}.{n:03d}" for n in (1, 2, 3)]
                expected = subprocess.run(["sha256sum", *pieces, name], cwd=self.dir, capture_output=True).stdout
                with open(self.path(base + ".sha256"), "rb") as written:
                    self.assertEqual(written.read(), expected)
                check = subprocess.run(["sha256sum", "-c", "--strict", base + ".sha256"], cwd=self.dir,
                                       capture_output=True, text=True)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_a_flipped_byte_is_found_wherever_it_is(self):
        for label, damage, message in [
            ("first piece", lambda: flip_byte(self.path("data.001"), 0), "pelk-cli: the piece is damaged: data.001"),
            ("middle piece", lambda: flip_byte(self.path("data.002"), 500_000), "pelk-cli: the piece is damaged: data.002"),
            ("last piece", lambda: flip_byte(self.path("data.003"), 499_999), "pelk-cli: the piece is damaged: data.003"),
            ("joined file's line", lambda: self.rewrite_line("data.bin", "0" * 64),
             "pelk-cli: the joined file does not match its checksum: data.bin"),
        ]:
            with self.subTest(label):
                for entry in os.listdir(self.dir):
                    os.unlink(self.path(entry))
                self.divide()
                damage()
                result = run(["recombine", "data.PLK"], self.dir)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(outcome(result), message)
                self.assertFalse(os.path.exists(self.path("data.bin")))
                self.assertEqual([n for n in os.listdir(self.dir) if n.startswith(".")], [])

    def rewrite_line(self, name, digest):
        with open(self.path("data.sha256")) as f:
            lines = f.readlines()
        with open(self.path("data.sha256"), "w") as f:
            for line in lines:
                f.write(f"{digest}  {name}\n" if line.rstrip("\n").endswith("  " + name) else line)

    def test_checksum_files_that_cannot_be_used_refuse_the_join(self):
        for label, text, message in [
            ("missing line", lambda t: "".join(l for l in t.splitlines(True) if "data.002" not in l),
             "pelk-cli: the checksum file has no line for the piece: data.002"),
            ("malformed line", lambda t: t.replace("  data.002", "data.002"),
             "pelk-cli: the checksum file cannot be used (remove it and a join goes on without it): data.sha256:2"),
            ("another set's file", lambda t: t.replace("data.", "other."), "pelk-cli: the checksum file has no line for the piece: data.001"),
            ("a piece given twice with two digests", lambda t: t + "0" * 64 + "  data.002\n",
             "pelk-cli: the checksum file cannot be used (remove it and a join goes on without it): data.sha256:5"),
            ("the joined file given twice with two digests", lambda t: t + "0" * 64 + "  data.bin\n",
             "pelk-cli: the checksum file cannot be used (remove it and a join goes on without it): data.sha256:5"),
        ]:
            with self.subTest(label):
                for entry in os.listdir(self.dir):
                    os.unlink(self.path(entry))
                self.divide()
                with open(self.path("data.sha256")) as f:
                    changed = text(f.read())
                with open(self.path("data.sha256"), "w") as f:
                    f.write(changed)
                result = run(["recombine", "data.PLK"], self.dir)
                self.assertEqual((result.returncode, outcome(result)), (1, message))
                self.assertFalse(os.path.exists(self.path("data.bin")))

    def test_every_form_sha256sum_reads_checks_the_join(self):
        # (form, how the checksum file is made from sha256sum's options and output)
        pieces = ["data.001", "data.002", "data.003"]

        def made(*options, names=pieces, change=lambda b: b):
            def make(t):
                written = subprocess.run(["sha256sum", *options, *names, "data.bin"], cwd=t.dir, capture_output=True)
                return change(written.stdout)
            return make

        forms = [
            ("binary marks", made("-b")),
            ("tagged", made("--tag")),
            ("NUL-ended records", made("-z")),
            ("tagged, NUL-ended", made("--tag", "-z")),
            ("names in the folder itself", made(names=["./" + p for p in pieces])),
            ("CR LF", made(change=lambda b: b.replace(b"\n", b"\r\n"))),
            ("one blank", made(change=lambda b: b.replace(b"  data", b" data"))),
            ("tabs", made(change=lambda b: b.replace(b"  data", b"\tdata"))),
            ("a line given twice", made(change=lambda b: b + b.splitlines(True)[1])),
        ]
        for label, make in forms:
            with self.subTest(label):
                for entry in os.listdir(self.dir):
                    os.unlink(self.path(entry))
                self.divide()
                os.rename(self.path("original"), self.path("data.bin"))
                text = make(self)
                os.rename(self.path("data.bin"), self.path("original"))
                with open(self.path("data.sha256"), "wb") as f:
                    f.write(text)
                if b"\0" not in text:  # sha256sum -c reads only the first of NUL-ended records
                    check = subprocess.run(["sha256sum", "-c", "--ignore-missing", "data.sha256"], cwd=self.dir,
                                           capture_output=True)
                    self.assertEqual(check.returncode, 0, check.stderr)
                self.assertEqual(run(["verify", "data.PLK"], self.dir).stdout.splitlines(),
                                 ["data.001: checksum OK", "data.002: checksum OK", "data.003: checksum OK", "every piece is whole"])
                flip_byte(self.path("data.002"), 12_345)
                result = run(["recombine", "data.PLK"], self.dir)
                self.assertEqual((result.returncode, outcome(result)), (1, "pelk-cli: the piece is damaged: data.002"))
                flip_byte(self.path("data.002"), 12_345)
                self.assertEqual(outcome(run(["recombine", "data.PLK"], self.dir)), "finished")
                with open(self.path("data.bin"), "rb") as joined:
                    self.assertEqual(joined.read(), self.content)

    def test_verify_says_what_it_checked_of_each_piece(self):
        # (division's options, the word for a whole piece, in English and in Japanese)
        cases = [
            ([], "checksum OK", "チェックサム OK"),
            (["-r", "1"], "checksum OK", "チェックサム OK"),  # the digest, though recovery files lie there too
            (["--no-checksum", "-r", "1"], "slices OK", "スライス OK"),
            (["--no-checksum"], "size OK", "サイズ OK"),
        ]
        with open(self.path("data.bin"), "wb") as f:
            f.write(self.content)
        for options, english, japanese in cases:
            with self.subTest(options=options):
                for name in os.listdir(self.dir):
                    if name != "data.bin":
                        os.unlink(self.path(name))
                self.assertEqual(run(["divide", *options, "-b", "1000000", "data.bin"], self.dir).returncode, 0)
                lines = run(["verify", "data.PLK"], self.dir).stdout.splitlines()
                self.assertEqual(lines[:3], [f"data.00{n}: {english}" for n in (1, 2, 3)])
                ja = subprocess.run([CLI, "verify", "data.PLK"], cwd=self.dir, capture_output=True, text=True,
                                    env=dict(ENV, LC_ALL="ja_JP.UTF-8"))
                self.assertEqual(ja.stdout.splitlines()[:3], [f"data.00{n}: {japanese}" for n in (1, 2, 3)])

    def test_verify_and_checksum_for_an_earlier_set(self):
        with open(self.path("data.bin"), "wb") as f:
            f.write(self.content)
        self.assertEqual(run(["divide", "--no-checksum", "-b", "1000000", "data.bin"], self.dir).returncode, 0)
        result = run(["verify", "data.PLK"], self.dir)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.splitlines(), ["data.001: size OK", "data.002: size OK", "data.003: size OK",
                                                      "no checksum file: only the sizes were checked"])
        self.assertEqual(last_line(run(["checksum", "data.PLK"], self.dir).stdout), "finished")
        expected = subprocess.run(["sha256sum", "data.001", "data.002", "data.003"], cwd=self.dir,
                                  capture_output=True).stdout
        with open(self.path("data.sha256"), "rb") as written:
            self.assertEqual(written.read(), expected)
        flip_byte(self.path("data.002"), 7)
        result = run(["verify", "data.001"], self.dir)  # the first piece names the set too
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.splitlines(), ["data.001: checksum OK", "data.002: damaged", "data.003: checksum OK"])
        self.assertEqual(result.stderr, "pelk-cli: the set is damaged: data.001\n")
        os.truncate(self.path("data.003"), 0)
        self.assertEqual(run(["verify", "data.PLK"], self.dir).stdout.splitlines()[2], "data.003: wrong size")

    @unittest.skipIf(os.environ.get("PELK_SANITIZED") == "1", "a sanitizer's run-time does not run under valgrind")
    @unittest.skipUnless(shutil.which("valgrind"), "valgrind's processor is one without the SHA instructions")
    def test_without_sha_instructions_or_libcrypto_checksum_runs_refuse_and_plain_joins_go_on(self):
        # Where the processor lacks the SHA instructions, digests come from libcrypto: both taken away.
        hidden, why = hiding_prefix()
        if not hidden:
            self.skipTest(why)
        machine = [*hidden, shutil.which("valgrind"), "-q"]
        self.divide()
        os.mkdir(self.path("out"))
        missing = "checksums need the libcrypto library (libcrypto.so.3), which cannot be loaded"
        # (command, file named after the message, standard input)
        cases = [
            (["divide", "-b", "1000000", "-C", "out", "original"], "original", None),
            (["divide", "--checksum", "-b", "1000000", "-C", "out", "original"], "original", None),
            (["divide", "--checksum", "-b", "1000000", "-C", "out", "-", "streamed.bin"], "-", "original"),
            (["checksum", "data.PLK"], "data.PLK", None),
            (["verify", "data.PLK"], "data.PLK", None),
            (["recombine", "-C", "out", "data.PLK"], "data.sha256", None),
            (["recombine", "-o", "-", "data.PLK"], "data.sha256", None),
        ]
        before = sorted(os.listdir(self.dir))
        for args, file, stdin in cases:
            with self.subTest(args=args):
                with open(self.path(stdin or os.devnull), "rb") as source:
                    result = run(args, self.dir, machine, stdin=source)
                self.assertEqual((result.returncode, result.stderr), (1, f"pelk-cli: {missing}: {file}\n"))
                self.assertEqual(result.stdout, "")
                self.assertEqual(sorted(os.listdir(self.dir)), before)
                self.assertEqual(os.listdir(self.path("out")), [])
        # Without a checksum file nothing needs a digest: the set joins, and verify checks the sizes.
        os.unlink(self.path("data.sha256"))
        with open(self.path("out", "streamed"), "wb") as streamed:
            self.assertEqual(subprocess.run([*machine, CLI, "recombine", "-o", "-", "data.PLK"], cwd=self.dir,
                                            env=ENV, stdout=streamed).returncode, 0)
        result = run(["recombine", "-C", "out", "data.PLK"], self.dir, machine)
        self.assertEqual(last_line(result.stdout), "finished", result.stderr)
        for joined in ("streamed", "data.bin"):
            with open(self.path("out", joined), "rb") as f:
                self.assertEqual(f.read(), self.content, joined)
        result = run(["verify", "data.PLK"], self.dir, machine)
        self.assertEqual(last_line(result.stdout), "no checksum file: only the sizes were checked")
        # A division asked for no checksum file needs none either.
        result = run(["divide", "--no-checksum", "-b", "1000000", "-C", "out", "original"], self.dir, machine)
        self.assertEqual(last_line(result.stdout), "finished", result.stderr)
        self.assertEqual(sorted(n for n in os.listdir(self.path("out")) if n.startswith("original.")),
                         ["original.001", "original.002", "original.003", "original.PLK"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
