#!/usr/bin/env python3
"""Small-piece divisions of two pelk-cli builds against split, in paired interleaved rounds.

  bench/small_pieces.py --new build-rel/cli/pelk-cli --old /path/to/older/pelk-cli [--rounds 9]
      [--cores 1,2,4,15] [--tmpfs /dev/shm/dir] [--disk /mnt/ext4-dir] [--cases tiny,bytes,large]

Each round runs the new build, the old build and the peer once each, in shuffled order, every command in an
empty folder under `taskset -c` with the first N usable cores and /usr/bin/time -v for its peak RSS. Ratios
are taken within a round (new/peer, old/peer, new/old); the table gives their medians and ranges, and the
median times. pelk-cli runs durable (its default) and prints every piece name to /dev/null. On the disk the
peer is made durable as pelk-cli is: `split ... && sync -f .`. Peak descriptors: the most entries seen in
/proc/PID/fd of the new build, sampled every millisecond in one more, untimed run.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import threading
import time

CASES = {
    # name: (source bytes, piece bytes, split suffix digits, on disk too)
    "tiny": (10_000_000, 1000, 5, True),
    "bytes": (100_000, 1, 6, False),
    "large": (1 << 30, 1 << 20, 4, False),
}


def log(text):
    print(text, file=sys.stderr, flush=True)


def make_file(path, size):
    if os.path.exists(path) and os.path.getsize(path) == size:
        return
    with open(path, "wb") as out:
        left = size
        while left:
            chunk = os.urandom(min(left, 1 << 24))
            out.write(chunk)
            left -= len(chunk)


def usable_cores():
    return sorted(os.sched_getaffinity(0))


def parent_of(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return int(stat.read().rsplit(")", 1)[1].split()[1])


def peak_descriptors(ancestor, program, stop, result):
    """The most descriptors `program` below `ancestor` held, sampled until `stop` is set."""
    comm_name = os.path.basename(program)[:15]  # the kernel keeps 15 bytes of the name
    seen = 0
    while not stop.is_set():
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/comm") as comm:
                    if comm.read().strip() != comm_name:
                        continue
                parent = parent_of(entry)
                if ancestor not in (parent, parent_of(parent)):
                    continue
                seen = max(seen, len(os.listdir(f"/proc/{entry}/fd")))
            except (OSError, ValueError, IndexError):
                continue
        time.sleep(0.001)
    result.append(seen)


def timed(command, cwd, cores, watch=None):
    report = os.path.join(cwd, "..", "time-report.txt")
    cpu_list = ",".join(str(c) for c in cores)
    start = time.perf_counter()
    process = subprocess.Popen(["taskset", "-c", cpu_list, "/usr/bin/time", "-v", "-o", report, "bash", "-c",
                                command], cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    stop, peak = threading.Event(), []
    watcher = threading.Thread(target=peak_descriptors, args=(process.pid, watch, stop, peak)) if watch else None
    if watcher:
        watcher.start()
    _, errors = process.communicate()
    seconds = time.perf_counter() - start
    stop.set()
    if watcher:
        watcher.join()
    if process.returncode != 0:
        raise SystemExit(f"failed ({process.returncode}) in {cwd}: {command}\n{errors}")
    rss = 0
    with open(report) as lines:
        for line in lines:
            if "Maximum resident set size" in line:
                rss = int(line.split()[-1])
    return seconds, rss / 1024, peak[0] if peak else 0


def run_case(name, where, folder, args, cores):
    size, piece, digits, _ = CASES[name]
    source = os.path.join(folder, f"source-{name}")
    make_file(source, size)
    work = os.path.join(folder, "work")
    sync = " && sync -f ." if where == "disk" else ""
    commands = {
        "new": f"{args.new} divide -b {piece} {source}",
        "old": f"{args.old} divide -b {piece} {source}",
        "peer": f"split -b {piece} -d -a {digits} {source} x{sync}",
    }
    times = {side: [] for side in commands}
    rss = {side: [] for side in commands}
    descriptors = []
    for _ in range(args.rounds):
        order = list(commands)
        random.shuffle(order)
        for side in order:
            shutil.rmtree(work, ignore_errors=True)
            os.makedirs(work)
            if where == "disk":
                subprocess.run(["sync", "-f", folder], check=True)
            seconds, peak_rss, _ = timed(commands[side], work, cores)
            times[side].append(seconds)
            rss[side].append(peak_rss)
    # The descriptors are counted in a run of its own: the sampling would slow a timed one.
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    descriptors.append(timed(commands["new"], work, cores, watch=args.new)[2])
    shutil.rmtree(work, ignore_errors=True)

    def ratio(a, b):
        values = [x / y for x, y in zip(times[a], times[b])]
        return f"{statistics.median(values):.3f} ({min(values):.2f}–{max(values):.2f})"

    return (f"| {where} | {len(cores)} | {name}: {size:,} B in {piece:,}-byte pieces | "
            f"{statistics.median(times['new']):.3f} | {statistics.median(times['old']):.3f} | "
            f"{statistics.median(times['peer']):.3f} | {ratio('new', 'peer')} | {ratio('old', 'peer')} | "
            f"{ratio('new', 'old')} | {max(rss['new']):.1f} | {max(descriptors)} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--new", required=True)
    parser.add_argument("--old", required=True)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--cores", default="1,2,4,all")
    parser.add_argument("--tmpfs", default="/dev/shm/pelk-small-pieces")
    parser.add_argument("--disk")
    parser.add_argument("--cases", default="tiny,bytes,large")
    args = parser.parse_args()
    args.new, args.old = os.path.abspath(args.new), os.path.abspath(args.old)
    all_cores = usable_cores()
    counts = [len(all_cores) if c == "all" else int(c) for c in args.cores.split(",")]
    limit = subprocess.run(["bash", "-c", "ulimit -n"], capture_output=True, text=True).stdout.strip()
    print(f"Load average before: {os.getloadavg()[0]:.1f}; descriptor limit {limit}; {args.rounds} rounds")
    print("| where | cores | case | new s | old s | split s | new/split | old/split | new/old | new RSS MiB |"
          " new peak fds |")
    print("|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    places = [("tmpfs", args.tmpfs)] + ([("disk", args.disk)] if args.disk else [])
    for where, folder in places:
        os.makedirs(folder, exist_ok=True)
        for name in args.cases.split(","):
            if where == "disk" and not CASES[name][3]:
                continue
            for count in counts:
                log(f"{where} {name} on {count} cores")
                print(run_case(name, where, folder, args, all_cores[:count]), flush=True)
    print(f"Load average after: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
