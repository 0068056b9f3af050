#!/usr/bin/env python3
"""Peak RSS of every kind of pelk-cli run over sets of many pieces, for one or two builds.

  bench/peak_memory.py --new build-rel/cli/pelk-cli [--old /path/to/older/pelk-cli] [--cores 4]
      [--folder /dev/shm/dir] [--cases bytes,tiny] [--runs 3]

For each case (100,000 one-byte pieces; 10,000 pieces of 1,000 bytes) it divides a random source once
with each build into a set, then runs every kind of run on it under `taskset -c` with the first N usable
cores and /usr/bin/time -v, and prints the largest "Maximum resident set size" of `--runs` runs of each:
divisions (durable, --no-sync, --batch, -v printing every name, from standard input), joins (into a file,
--no-sync, onto standard output), verify, and the checked runs (divide --checksum, the join and verify with
the checksum file beside the pieces, checksum, protect with recovery files for 1 % of the pieces). Each
division starts in an empty folder; each join writes into an empty one.
"""

import argparse
import os
import shutil
import subprocess
import sys

CASES = {
    # name: (source bytes, piece bytes)
    "bytes": (100_000, 1),
    "tiny": (10_000_000, 1000),
}

# name: (checked, shell command run in an empty folder `work` beside the set's folder `set`)
RUNS = [
    ("divide", False, "{cli} divide -b {piece} ../source"),
    ("divide --no-sync", False, "{cli} divide --no-sync -b {piece} ../source"),
    ("divide --batch", False, "{cli} divide --batch -b {piece} ../source"),
    ("divide -v (every name printed)", False, "{cli} divide -v -b {piece} ../source > /dev/null"),
    ("divide standard input", False, "{cli} divide -b {piece} - source < ../source"),
    ("recombine into a file", False, "{cli} recombine ../set/source.PLK"),
    ("recombine --no-sync", False, "{cli} recombine --no-sync ../set/source.PLK"),
    ("recombine -v", False, "{cli} recombine -v ../set/source.PLK > /dev/null"),
    ("recombine -o - (standard output)", False, "{cli} recombine -o - ../set/source.PLK > /dev/null"),
    ("verify", False, "{cli} verify ../set/source.PLK > /dev/null"),
    ("divide --checksum", True, "{cli} divide --checksum -b {piece} ../source"),
    ("recombine, checked", True, "{cli} recombine ../checked/source.PLK"),
    ("recombine -o -, checked", True, "{cli} recombine -o - ../checked/source.PLK > /dev/null"),
    ("verify, checked", True, "{cli} verify ../checked/source.PLK > /dev/null"),
    ("checksum", True, "cp -a ../set/. . && {cli} checksum source.PLK"),
    ("protect -r 1%", True, "cp -a ../set/. . && {cli} protect -r 1% source.PLK"),
]


def log(text):
    print(text, file=sys.stderr, flush=True)


def peak_rss(command, cwd, cores):
    report = os.path.join(cwd, "..", "time-report.txt")
    result = subprocess.run(["taskset", "-c", ",".join(map(str, cores)), "/usr/bin/time", "-v", "-o", report,
                             "bash", "-c", command], cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True)
    if result.returncode != 0: # a refusal (too many pieces for recovery files) is a row of its own
        log(f"failed ({result.returncode}) in {cwd}: {command}\n{result.stderr.strip()}")
        return None
    with open(report) as lines:
        for line in lines:
            if "Maximum resident set size" in line:
                return int(line.split()[-1]) / 1024
    return 0.0


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def measure_case(name, args, cores, builds):
    size, piece = CASES[name]
    folder = fresh(os.path.join(args.folder, name))
    with open(os.path.join(folder, "source"), "wb") as out:
        out.write(os.urandom(size))
    # The sets the joins read, made once by the first build.
    first = builds[0][1]
    for set_name, flags in (("set", ""), ("checked", "--checksum")):
        subprocess.run(f"{first} divide -q --no-sync {flags} -b {piece} ../source", shell=True, check=True,
                       cwd=fresh(os.path.join(folder, set_name)))
    rows = []
    for run, checked, command in RUNS:
        peaks = []
        for _, cli in builds:
            worst = 0.0
            for _ in range(args.runs):
                work = fresh(os.path.join(folder, "work"))
                peak = peak_rss(command.format(cli=cli, piece=piece), work, cores)
                worst = None if peak is None or worst is None else max(worst, peak)
            peaks.append(worst)
        log(f"{name} {run}: {peaks}")
        rows.append((run, checked, peaks))
    shutil.rmtree(folder, ignore_errors=True)
    return size, piece, rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--new", required=True)
    parser.add_argument("--old")
    parser.add_argument("--cores", type=int, default=4)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--folder", default="/dev/shm/pelk-peak-memory")
    parser.add_argument("--cases", default="bytes,tiny")
    args = parser.parse_args()
    builds = [("new", os.path.abspath(args.new))] + ([("old", os.path.abspath(args.old))] if args.old else [])
    cores = sorted(os.sched_getaffinity(0))[:args.cores]
    print(f"{len(cores)} cores; the most of {args.runs} runs each; target 16 MiB unchecked, 32 MiB checked")
    print("| case | run | " + " | ".join(f"{side} MiB" for side, _ in builds) + " | target MiB |")
    print("|---|---|" + "---:|" * (len(builds) + 1))
    for name in args.cases.split(","):
        size, piece, rows = measure_case(name, args, cores, builds)
        for run, checked, peaks in rows:
            values = " | ".join("fails" if peak is None else f"{peak:.1f}" for peak in peaks)
            print(f"| {size // piece:,} × {piece:,} B | {run} | {values} | {32 if checked else 16} |", flush=True)
    shutil.rmtree(args.folder, ignore_errors=True)


if __name__ == "__main__":
    main()
