#!/usr/bin/env python3
"""Checked runs against one SHA-256 stream: `divide --checksum` and the join with NAME.sha256 beside its
pieces, of two pelk-cli builds side by side, against `openssl dgst -sha256` of the same bytes, on 1, 2, 4
and all cores (taskset), in interleaved shuffled rounds. Prints one Markdown table: median seconds, the
median of the per-round ratios to openssl and to the other build, and peak RSS.

Usage: bench/checked_rounds.py NEW_CLI OLD_CLI [--dir /dev/shm/x] [--mib 1024] [--piece 1440000] [--rounds 7]
       [--cores 1,2,4,15] [--extra NAME=CLI ...]
CPU s is user + system time (GNU time), less disturbed by other load than the elapsed time. Each --extra build
runs in the same rounds and gets a second table (its times and ratios to openssl and to the new build).
Every output is removed after its run, so the folder holds the source, one set and one output at a time.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time


def log(text):
    print(text, file=sys.stderr, flush=True)


def timed(command, cwd):
    report = os.path.join(cwd, "..", "time-report.txt")
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-v", "-o", report, "bash", "-c", command], cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        raise SystemExit(f"failed ({done.returncode}) in {cwd}: {command}\n{done.stderr}")
    fields = {}
    with open(report) as lines:
        for line in lines:
            key, _, value = line.strip().rpartition(": ")
            fields[key] = value
    cpu = float(fields["User time (seconds)"]) + float(fields["System time (seconds)"])
    return seconds, int(fields["Maximum resident set size (kbytes)"]) / 1024, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("new")
    parser.add_argument("old")
    parser.add_argument("--dir", default="/dev/shm/pelk-checked")
    parser.add_argument("--mib", type=int, default=1024)
    parser.add_argument("--piece", default="1440000")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--cores", default=f"1,2,4,{len(os.sched_getaffinity(0))}")
    parser.add_argument("--extra", action="append", default=[], metavar="NAME=CLI")
    args = parser.parse_args()
    allowed = sorted(os.sched_getaffinity(0))
    root = args.dir
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    source = os.path.join(root, "big")
    subprocess.run(["head", "-c", str(args.mib << 20), "/dev/urandom"], stdout=open(source, "wb"), check=True)
    builds = {"new": os.path.abspath(args.new), "old": os.path.abspath(args.old)}
    for extra in args.extra:
        name, _, cli = extra.partition("=")
        builds[name] = os.path.abspath(cli)
    # One checked set to join, made once by the old build.
    pieces = os.path.join(root, "pieces")
    os.makedirs(pieces)
    subprocess.run([builds["old"], "divide", "-q", "--checksum", "-b", args.piece, "-C", pieces, source], check=True)
    for name in builds:
        os.makedirs(os.path.join(root, "div-" + name))
        os.makedirs(os.path.join(root, "join-" + name))

    def clear(folder):
        for entry in os.listdir(folder):
            os.unlink(os.path.join(folder, entry))

    rows = []
    extras = []
    for count in [int(c) for c in args.cores.split(",")]:
        cpus = ",".join(str(c) for c in allowed[:count])
        pin = f"taskset -c {cpus} "
        sides = {"openssl": (pin + f"openssl dgst -sha256 {source}", root, lambda: None)}
        for name, cli in builds.items():
            out = os.path.join(root, "div-" + name)
            sides["divide " + name] = (pin + f"{cli} divide --checksum -b {args.piece} -C {out} {source}", out,
                                       lambda out=out: clear(out))
            joined = os.path.join(root, "join-" + name)
            sides["join " + name] = (pin + f"{cli} recombine -C {joined} {pieces}/big.PLK", joined,
                                     lambda joined=joined: clear(joined))
        times = {name: [] for name in sides}
        rss = {name: [] for name in sides}
        cpu = {name: [] for name in sides}
        for round_ in range(args.rounds):
            order = list(sides)
            random.shuffle(order)
            for name in order:
                command, cwd, prepare = sides[name]
                prepare()
                os.sync()
                seconds, peak, used = timed(command, cwd)
                times[name].append(seconds)
                rss[name].append(peak)
                cpu[name].append(used)
                if name.startswith("join ") and round_ == 0:
                    if subprocess.run(["cmp", source, os.path.join(cwd, "big")]).returncode != 0:
                        raise SystemExit(f"the {name} differs from its source")
                if cwd != root:
                    clear(cwd)
            log(f"{count} cores, round {round_ + 1}: " +
                ", ".join(f"{n} {times[n][-1]:.3f}" for n in sides))

        def ratio(a, b):
            return statistics.median(x / y for x, y in zip(times[a], times[b]))

        def spread(a, b):
            ratios = [x / y for x, y in zip(times[a], times[b])]
            return f"{min(ratios):.3f}–{max(ratios):.3f}"

        for run in ("divide", "join"):
            rows.append((count, run, statistics.median(times[run + " new"]), statistics.median(times[run + " old"]),
                         statistics.median(times["openssl"]), ratio(run + " new", "openssl"),
                         spread(run + " new", "openssl"),
                         ratio(run + " old", "openssl"), ratio(run + " new", run + " old"),
                         statistics.median(cpu[run + " new"]), statistics.median(cpu[run + " old"]),
                         statistics.median(cpu["openssl"]), max(rss[run + " new"]), max(rss[run + " old"])))
            for name in list(builds)[2:]:
                extras.append((count, run, name, statistics.median(times[f"{run} {name}"]),
                               ratio(f"{run} {name}", "openssl"), ratio(f"{run} {name}", run + " new"),
                               statistics.median(cpu[f"{run} {name}"]), max(rss[f"{run} {name}"])))
    print("| cores | run | new s | old s | openssl s | new / openssl | min–max | old / openssl | new / old "
          "| new CPU s | old CPU s | openssl CPU s | new RSS MiB | old RSS MiB |")
    print("|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for row in rows:
        print("| {} | {} | {:.3f} | {:.3f} | {:.3f} | {:.3f} | {} | {:.3f} | {:.3f} | {:.2f} | {:.2f} | {:.2f} "
              "| {:.1f} | {:.1f} |".format(*row))
    if extras:
        print()
        print("| cores | run | build | s | / openssl | / new | CPU s | RSS MiB |")
        print("|---:|---|---|---:|---:|---:|---:|---:|")
        for row in extras:
            print("| {} | {} | {} | {:.3f} | {:.3f} | {:.3f} | {:.2f} | {:.1f} |".format(*row))
    shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
