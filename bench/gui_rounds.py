#!/usr/bin/env python3
"""Divides one source through the division form (pelk-gui-divide, offscreen) and with pelk-cli in interleaved
rounds; prints the median and range of the per-round ratios form / pelk-cli and the form's paint counts.
The form's time is the click on execute (the division with its repaints); pelk-cli's is its whole process.
Both run on the same cores when --cores names a count (taskset, the first cores the bench may use).
Usage: gui_rounds.py --gui BUILD/bench/pelk-gui-divide --cli BUILD/cli/pelk-cli [--rounds 5] [--dir /dev/shm]
       [--cores 4] [--target 1.1]
"""

import argparse, os, random, shutil, statistics, subprocess, time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--gui", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--dir", default="/dev/shm")
    parser.add_argument("--size", type=int, default=1 << 30)
    parser.add_argument("--cores", type=int, default=0, help="run both on this many cores (0: all)")
    parser.add_argument("--target", type=float, default=1.1, help="the highest median ratio that meets the target")
    args = parser.parse_args()
    available = sorted(os.sched_getaffinity(0))
    cores = min(args.cores, len(available)) if args.cores > 0 else len(available)
    pinned = ["taskset", "-c", ",".join(str(c) for c in available[:cores])]
    root = os.path.join(args.dir, f"pelk-gui-bench-{os.getpid()}")
    work = os.path.join(root, "w")
    os.makedirs(work)
    source = os.path.join(root, "big.bin")
    with open(source, "wb") as out:
        for _ in range(args.size >> 24):
            out.write(os.urandom(1 << 24))
    runs = {"form": [], "cli": []}
    paints = ""
    for _ in range(args.rounds):
        for side in random.sample(list(runs), 2):
            shutil.rmtree(work)
            os.makedirs(work)
            os.sync()
            if side == "form":
                out = subprocess.run(pinned + [os.path.abspath(args.gui), source, "0"], cwd=work, check=True,
                                     capture_output=True, text=True).stdout.split()
                runs[side].append(float(out[0]))
                paints = f"paints: total bar {out[1]}, piece bar {out[2]}, status line {out[3]}"
            else:
                start = time.perf_counter()
                subprocess.run(pinned + [os.path.abspath(args.cli), "divide", "--size", "1440000", source], cwd=work,
                               check=True, stdout=subprocess.DEVNULL)
                runs[side].append(time.perf_counter() - start)
    ratios = [a / b for a, b in zip(runs["form"], runs["cli"])]
    ratio = statistics.median(ratios)
    print(f"{args.size / (1 << 30):g} GiB on {args.dir} in 1,440,000-byte pieces, both on {cores} cores (taskset), "
          f"{args.rounds} rounds: form {statistics.median(runs['form']):.3f} s, "
          f"pelk-cli {statistics.median(runs['cli']):.3f} s, ratio median {ratio:.3f} "
          f"({min(ratios):.3f}-{max(ratios):.3f}), target ≤ {args.target:g}: {'met' if ratio <= args.target else 'NOT met'}; "
          f"{paints}")
    shutil.rmtree(root)


if __name__ == "__main__":
    main()
