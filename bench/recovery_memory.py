#!/usr/bin/env python3
"""Peak RSS of the runs that make or use recovery files, for one or two builds.

  bench/recovery_memory.py --new build-rel/cli/pelk-cli [--old /path/to/older/pelk-cli] [--cores 4]
      [--folder /dev/shm/dir] [--cases tiny,mid,large] [--runs 2]

For each case it divides a random source once with the first build, adds recovery files to a copy of the
set, and makes a copy of that in which two pieces are lost (the first and the last but one). Then, under
`taskset -c` with the first N usable cores and /usr/bin/time -v, it prints the largest "Maximum resident
set size" of `--runs` runs of each: a division that makes recovery files, protect, joins with the
recovery files beside the pieces (nothing lost; two pieces lost and rebuilt), verify of the set with lost
pieces, and repair. Every run is checked (it reads the set against its checksums): the target is 32 MiB.
Each run starts in an empty folder; the copies of a set are hard links. The recovery files each build
makes are compared with cmp against the first build's.
"""

import argparse
import os
import shutil
import subprocess
import sys

from peak_memory import fresh, peak_rss  # the same measure as every other run's

CASES = {
    # name: (source bytes, piece bytes, recovery amount)
    "tiny": (10_000_000, 1000, "1%"),
    "mid": (256 << 20, 16 << 20, "12.5%"),
    "large": (1 << 30, 128 << 20, "25%"),
}

# name: shell command run in an empty folder `work` beside the case's folders
RUNS = [
    ("divide -r", "{cli} divide -q --no-sync -r {amount} -b {piece} ../source"),
    ("protect -r", "cp -al ../set/. . && {cli} protect -q --no-sync -r {amount} source.PLK"),
    ("recombine, nothing lost", "{cli} recombine -q --no-sync ../protected/source.PLK"),
    ("recombine, 2 pieces lost (rebuilt)", "{cli} recombine -q --no-sync ../lost/source.PLK"),
    ("verify, 2 pieces lost", "{cli} verify -q ../lost/source.PLK; true"),
    ("repair, 2 pieces lost", "cp -al ../lost/. . && {cli} repair -q --no-sync source.PLK"),
]


def log(text):
    print(text, file=sys.stderr, flush=True)


def recovery_files(folder):
    return sorted(name for name in os.listdir(folder) if name.endswith(".par2"))


def same_recovery_files(a, b):
    names = recovery_files(a)
    return names == recovery_files(b) and all(
        subprocess.run(["cmp", "-s", os.path.join(a, n), os.path.join(b, n)]).returncode == 0 for n in names)


def measure_case(name, args, cores, builds):
    size, piece, amount = CASES[name]
    folder = fresh(os.path.join(args.folder, name))
    with open(os.path.join(folder, "source"), "wb") as out:
        for done in range(0, size, 1 << 20):
            out.write(os.urandom(min(1 << 20, size - done)))
    first = builds[0][1]
    subprocess.run(f"{first} divide -q --no-sync -b {piece} ../source", shell=True, check=True,
                   cwd=fresh(os.path.join(folder, "set")))
    protected = fresh(os.path.join(folder, "protected"))
    subprocess.run(f"cp -al ../set/. . && {first} protect -q --no-sync -r {amount} source.PLK", shell=True,
                   check=True, cwd=protected)
    lost = fresh(os.path.join(folder, "lost"))
    subprocess.run("cp -al ../protected/. .", shell=True, check=True, cwd=lost)
    pieces = sorted(n for n in os.listdir(lost) if n[-3:].isdigit())
    for gone in (pieces[0], pieces[-2]):
        os.unlink(os.path.join(lost, gone))
    rows = []
    for run, command in RUNS:
        peaks = []
        for side, cli in builds:
            worst = 0.0
            for _ in range(args.runs):
                work = fresh(os.path.join(folder, "work"))
                peak = peak_rss(command.format(cli=cli, piece=piece, amount=amount), work, cores)
                worst = None if peak is None or worst is None else max(worst, peak)
                if run == "protect -r" and not same_recovery_files(work, protected):
                    log(f"{name}: the recovery files of {side} differ from the first build's")
                    worst = None
            peaks.append(worst)
        log(f"{name} {run}: {peaks}")
        rows.append((run, peaks))
    shutil.rmtree(folder, ignore_errors=True)
    return size, piece, amount, rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--new", required=True)
    parser.add_argument("--old")
    parser.add_argument("--cores", type=int, default=4)
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--folder", default="/dev/shm/pelk-recovery-memory")
    parser.add_argument("--cases", default="tiny,mid,large")
    args = parser.parse_args()
    builds = [("new", os.path.abspath(args.new))] + ([("old", os.path.abspath(args.old))] if args.old else [])
    cores = sorted(os.sched_getaffinity(0))[:args.cores]
    print(f"{len(cores)} cores; the most of {args.runs} runs each; target 32 MiB")
    print("| case | run | " + " | ".join(f"{side} MiB" for side, _ in builds) + " |")
    print("|---|---|" + "---:|" * len(builds))
    for name in args.cases.split(","):
        size, piece, amount, rows = measure_case(name, args, cores, builds)
        for run, peaks in rows:
            values = " | ".join("fails" if peak is None else f"{peak:.1f}" for peak in peaks)
            print(f"| {size:,} B in {piece:,} B pieces, -r {amount} | {run} | {values} |", flush=True)
    shutil.rmtree(args.folder, ignore_errors=True)


if __name__ == "__main__":
    main()
