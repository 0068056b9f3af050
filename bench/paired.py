#!/usr/bin/env python3
"""Paired interleaved rounds of a few shell commands: each round runs every command once, in shuffled order,
each after its own untimed preparation; prints the median time of each and the median and range of each
command's time over the first one's within a round, and the peak RSS (GNU time) of each.

  bench/paired.py --rounds 9 --cores 0-3 --prepare 'rm -rf d; mkdir d' \
      old='/old/pelk-cli divide -C d --no-sync -q src' new='/new/pelk-cli divide -C d --no-sync -q src'
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(command, cores, prepare):
    if prepare:
        subprocess.run(["bash", "-c", prepare], check=True)
    with tempfile.NamedTemporaryFile("r") as rss:
        argv = ["/usr/bin/time", "-f", "%M", "-o", rss.name, "bash", "-c", command]
        if cores:
            argv = ["taskset", "-c", cores] + argv
        begun = time.perf_counter()
        done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - begun
        if done.returncode != 0:
            sys.exit(f"failed ({done.returncode}): {command}\n{done.stderr.decode(errors='replace')}")
        return elapsed, int(rss.read().split()[-1]) / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--cores", default="", help="taskset -c list for every command")
    parser.add_argument("--prepare", default="", help="shell run untimed before every command")
    parser.add_argument("commands", nargs="+", help="label=command; the first is the reference")
    args = parser.parse_args()
    commands = [c.split("=", 1) for c in args.commands]
    times = {label: [] for label, _ in commands}
    rss = {label: 0.0 for label, _ in commands}
    for _ in range(args.rounds):
        order = list(commands)
        random.shuffle(order)
        for label, command in order:
            elapsed, peak = run_once(command, args.cores, args.prepare)
            times[label].append(elapsed)
            rss[label] = max(rss[label], peak)
    reference = commands[0][0]
    print(f"rounds {args.rounds}, cores {args.cores or 'all'}, load {os.getloadavg()[0]:.1f}")
    for label, _ in commands:
        ratios = [t / r for t, r in zip(times[label], times[reference])]
        print(f"{label:>12}: median {statistics.median(times[label]):.4f} s  ratio {statistics.median(ratios):.3f}"
              f" ({min(ratios):.3f}-{max(ratios):.3f})  rss {rss[label]:.1f} MiB")


if __name__ == "__main__":
    main()
