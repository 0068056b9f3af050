#!/usr/bin/env python3
"""Times pelk-cli against split and cat in interleaved rounds and prints a Markdown table.

Each round runs every command of a comparison once, in shuffled order, so that drift of the machine
(page cache, writeback, frequency) hits both sides alike; only the per-round ratios PELK / peer are
reported, as their median and range. Every timed command runs under /usr/bin/time -v for its peak RSS.
pelk-cli prints every piece name; its standard output goes to /dev/null.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

GIB = 1 << 30


def log(text):
    print(text, file=sys.stderr, flush=True)


def fs_type(path):
    return subprocess.run(["stat", "-f", "-c", "%T", path], capture_output=True, text=True).stdout.strip()


def make_file(path, size):
    if os.path.exists(path) and os.path.getsize(path) == size:
        return
    with open(path, "wb") as out:
        left = size
        while left:
            chunk = os.urandom(min(left, 1 << 24))
            out.write(chunk)
            left -= len(chunk)


def empty_dir(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)


def timed(command, cwd):
    """Runs `command` in bash under /usr/bin/time -v; returns (seconds, peak RSS in KiB)."""
    report = os.path.join(cwd, "..", "time-report.txt")
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-v", "-o", report, "bash", "-c", command], cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        raise SystemExit(f"failed ({done.returncode}) in {cwd}: {command}\n{done.stderr}")
    rss = 0
    with open(report) as lines:
        for line in lines:
            if "Maximum resident set size" in line:
                rss = int(line.split(":")[1])
    return seconds, rss


class Side:
    """One command of a comparison: `prepare` runs untimed before every timed run."""

    def __init__(self, name, command, cwd, prepare):
        self.name, self.command, self.cwd, self.prepare = name, command, cwd, prepare
        self.seconds, self.rss = [], []

    def run(self):
        self.prepare()
        os.sync()  # no writeback of an earlier command's output during this one
        seconds, rss = timed(self.command, self.cwd)
        self.seconds.append(seconds)
        self.rss.append(rss)


def compare(rows, place, case, data_bytes, pelk, peer, rounds, target):
    sides = [pelk, peer]
    for n in range(rounds):
        order = sides[:]
        random.shuffle(order)
        for side in order:
            side.run()
    ratios = [a / b for a, b in zip(pelk.seconds, peer.seconds)]
    rows.append(dict(place=place, case=case, data=data_bytes, pelk=pelk, peer=peer, ratios=ratios, target=target))
    log(f"{place:6} {case:40} ratio {statistics.median(ratios):.3f} "
        f"({min(ratios):.3f}-{max(ratios):.3f})")


def clear_outputs(directory, keep=()):
    def prepare():
        for name in os.listdir(directory):
            if name not in keep:
                os.unlink(os.path.join(directory, name))
    return prepare


def remove(path):
    def prepare():
        if os.path.exists(path):
            os.unlink(path)
    return prepare


def bench_place(rows, place, root, cli, rounds, big_size, tiny_size):
    empty_dir(root)
    big = os.path.join(root, "big.bin")
    tiny = os.path.join(root, "tiny.bin")
    log(f"{place}: {root} ({fs_type(root)}), making {big_size} + {tiny_size} bytes of source")
    make_file(big, big_size)
    make_file(tiny, tiny_size)
    cases = [
        (f"divide {big_size / GIB:g} GiB, 1,440,000-byte pieces", big, "--size 1440000", "-b 1440000 -d -a 3", 0.95),
        (f"divide {big_size / GIB:g} GiB, 1 MiB pieces", big, "--size 1048576", "-b 1M -d -a 4", 0.95),
        (f"divide {tiny_size / 1e6:g} MB, 1,000-byte pieces", tiny, "--size 1000", "-b 1000 -d -a 5",
         1.0 if place == "tmpfs" else 0.7),
    ]
    for label, source, pelk_args, split_args, target in cases:
        pelk_dir, split_dir = os.path.join(root, "p"), os.path.join(root, "s")
        empty_dir(pelk_dir)
        empty_dir(split_dir)
        name = os.path.basename(source)
        size = os.path.getsize(source)
        pelk = Side("pelk", f"{cli} divide {pelk_args} ../{name} >/dev/null", pelk_dir, clear_outputs(pelk_dir))
        peer = Side("split", f"split {split_args} ../{name} x.", split_dir, clear_outputs(split_dir))
        compare(rows, place, label + " vs split", size, pelk, peer, rounds, target)

        # Both join the same pieces, the ones PELK's last division left. Their names grow from three digits
        # (.999, .1000), so cat gets one glob per width to take them in order, as `cat x.*` does split's.
        stem = os.path.splitext(name)[0]
        pieces = -(-size // int(pelk_args.split()[-1]))
        globs = " ".join(f"{stem}.{'[0-9]' * width}" for width in range(3, max(3, len(str(pieces))) + 1))
        pelk = Side("pelk", f"{cli} recombine {stem}.PLK >/dev/null", pelk_dir, remove(os.path.join(pelk_dir, name)))
        peer = Side("cat", f"cat {globs} > ../out", pelk_dir, remove(os.path.join(root, "out")))
        join_label = label.replace("divide", "join") + " vs cat"
        compare(rows, place, join_label, size, pelk, peer, rounds, 0.9 if source == tiny else 1.0)
        for joined_path in (os.path.join(pelk_dir, name), os.path.join(root, "out")):
            with open(joined_path, "rb") as joined, open(source, "rb") as original:
                if joined.read() != original.read():
                    raise SystemExit(f"{place}: {joined_path} differs from {source}")
        shutil.rmtree(pelk_dir)
        shutil.rmtree(split_dir)
    shutil.rmtree(root)


def bench_many_pieces(cli, root, counts, repeats):
    """Divides and joins files of 1-byte pieces: seconds per piece should not grow with the count."""
    lines = []
    empty_dir(root)
    for count in counts:
        source = os.path.join(root, f"m{count}.bin")
        make_file(source, count)
        work = os.path.join(root, "w")
        divide, join = [], []
        for _ in range(repeats):
            empty_dir(work)
            os.sync()
            divide.append(timed(f"{cli} divide --size 1 ../m{count}.bin >/dev/null", work))
            os.sync()
            join.append(timed(f"{cli} recombine m{count}.PLK >/dev/null", work))
        cat = subprocess.run("cat m*.[0-9]* > /dev/null", shell=True, cwd=work, capture_output=True, text=True)
        cat_note = "fails: " + cat.stderr.strip().split(": ")[-1] if cat.returncode else "works"
        d = statistics.median(s for s, _ in divide)
        j = statistics.median(s for s, _ in join)
        lines.append(f"| {count:,} | {d:.3f} | {d / count * 1e6:.2f} | {j:.3f} | {j / count * 1e6:.2f} | "
                     f"{max(r for _, r in divide + join) / 1024:.1f} | {cat_note} |")
        log(lines[-1])
        shutil.rmtree(work)
        os.unlink(source)
    shutil.rmtree(root)
    return lines


def table(rows):
    out = ["| where | comparison | PELK s | PELK GB/s | peer s | peer GB/s | ratio median | ratio min–max | "
           "PELK RSS MiB | peer RSS MiB | target | met |",
           "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"]
    for row in rows:
        p, q = statistics.median(row["pelk"].seconds), statistics.median(row["peer"].seconds)
        ratio = statistics.median(row["ratios"])
        rss_p = max(row["pelk"].rss) / 1024
        rss_q = max(row["peer"].rss) / 1024
        met = ratio <= row["target"] and rss_p <= 4.0
        out.append(f"| {row['place']} | {row['case']} | {p:.3f} | {row['data'] / p / 1e9:.2f} | {q:.3f} | "
                   f"{row['data'] / q / 1e9:.2f} | {ratio:.3f} | {min(row['ratios']):.3f}–{max(row['ratios']):.3f} | "
                   f"{rss_p:.1f} | {rss_q:.1f} | ≤ {row['target']} | {'yes' if met else 'NO'} |")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--tmpfs", default="/dev/shm")
    parser.add_argument("--disk", default="/var/tmp")
    parser.add_argument("--big", type=int, default=GIB, help="bytes of the large source")
    parser.add_argument("--tiny", type=int, default=10_000_000, help="bytes of the source of 1,000-byte pieces")
    parser.add_argument("--many", default="50000,100000,200000", help="piece counts of the 1-byte case")
    parser.add_argument("--many-repeats", type=int, default=3)
    args = parser.parse_args()
    if args.rounds < 5:
        parser.error("at least 5 rounds")
    if fs_type(args.tmpfs) != "tmpfs":
        parser.error(f"{args.tmpfs} is not tmpfs")
    if fs_type(args.disk) in ("tmpfs", "ramfs"):
        parser.error(f"{args.disk} is in memory, not on a disk: pass --disk DIR")
    cli = os.path.abspath(args.cli)

    rows = []
    for place, base in (("tmpfs", args.tmpfs), ("disk", args.disk)):
        bench_place(rows, place, os.path.join(base, f"pelk-bench-{os.getpid()}"), cli, args.rounds, args.big,
                    args.tiny)
    counts = [int(c) for c in args.many.split(",") if c]
    many = bench_many_pieces(cli, os.path.join(args.disk, f"pelk-bench-many-{os.getpid()}"), counts,
                             args.many_repeats)

    nproc = subprocess.run(["nproc"], capture_output=True, text=True).stdout.strip()
    print(f"Run of {time.strftime('%Y-%m-%d')}, {nproc} cores (nproc), kernel {os.uname().release}, "
          f"{args.rounds} rounds; disk = {args.disk} ({fs_type(args.disk)}).")
    print("Times are medians over the rounds; the ratio is PELK time / peer time within one round.\n")
    print("\n".join(table(rows)))
    print(f"\n1-byte pieces on disk ({args.disk}), median of {args.many_repeats} runs:\n")
    print("| pieces | divide s | divide µs/piece | join s | join µs/piece | peak RSS MiB | `cat` with a glob |")
    print("|---:|---:|---:|---:|---:|---:|---|")
    print("\n".join(many))


if __name__ == "__main__":
    main()
