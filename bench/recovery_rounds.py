#!/usr/bin/env python3
"""Recovery files side by side: pelk-cli protect against par2 create with the same slices over the same
pieces, and a join that rebuilds two lost pieces against a plain join. Interleaved, shuffled rounds on
tmpfs; prints a Markdown table (median seconds, range, GB/s of the source, peak RSS)."""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import time

parser = argparse.ArgumentParser()
parser.add_argument("--cli", required=True)
parser.add_argument("--dir", default="/dev/shm")
parser.add_argument("--mib", type=int, default=256)
parser.add_argument("--piece-mib", type=int, default=16)
parser.add_argument("--rounds", type=int, default=5)
args = parser.parse_args()

work = os.path.join(args.dir, f"pelk-recovery-bench-{os.getpid()}")
os.makedirs(work)
pieces_dir = os.path.join(work, "set")
os.makedirs(pieces_dir)
size = args.mib << 20
with open(os.path.join(pieces_dir, "big.bin"), "wb") as f:
    for _ in range(args.mib):
        f.write(os.urandom(1 << 20))
subprocess.run([args.cli, "divide", "-q", "--no-sync", "-b", f"{args.piece_mib}M", "big.bin"], cwd=pieces_dir,
               check=True, stdout=subprocess.DEVNULL)
os.rename(os.path.join(pieces_dir, "big.bin"), os.path.join(work, "original"))
pieces = sorted(n for n in os.listdir(pieces_dir) if n.startswith("big.0"))
recovery_pieces = -(-len(pieces) // 8)  # 12.5 %, rounded up
slice_size = (args.piece_mib << 20) // 8
slices = 8 * recovery_pieces


def timed(command, cwd, prepare=None):
    if prepare:
        prepare()
    start = time.perf_counter()
    child = subprocess.Popen(["bash", "-c", command], cwd=cwd, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"failed: {command}")
    return elapsed, usage.ru_maxrss


def clear_recovery():
    for name in os.listdir(pieces_dir):
        if name.endswith(".par2"):
            os.unlink(os.path.join(pieces_dir, name))
    for name in ("big.bin",):
        if os.path.exists(os.path.join(work, name)):
            os.unlink(os.path.join(work, name))


def lose_two():
    clear_joined()
    for name in (pieces[0], pieces[-2]):  # gone since the first round
        if os.path.exists(os.path.join(lost_dir, name)):
            os.unlink(os.path.join(lost_dir, name))


def clear_joined():
    path = os.path.join(work, "joined", "big.bin")
    if os.path.exists(path):
        os.unlink(path)


cli = args.cli
create = {
    "pelk-cli protect -r 12.5%": f"{cli} protect -q --no-sync -r 12.5% big.PLK",
    f"par2 create -s{slice_size} -c{slices}": f"par2 create -q -q -s{slice_size} -c{slices} big.par2 big.0*",
}
results = {name: [] for name in create}
ratios = []
for _ in range(args.rounds):
    order = list(create)
    random.shuffle(order)
    times = {}
    for name in order:
        times[name] = timed(create[name], pieces_dir, clear_recovery)
        results[name].append(times[name])
    ratios.append(times[order[0]][0] / times[order[1]][0] if order[0].startswith("pelk") else
                  times[order[1]][0] / times[order[0]][0])

# The joins: the pieces with PELK's recovery files, and a copy of the folder in which two pieces are lost.
subprocess.run(create["pelk-cli protect -r 12.5%"], shell=True, cwd=pieces_dir, check=True)
lost_dir = os.path.join(work, "lost")
shutil.copytree(pieces_dir, lost_dir)
plain_dir = os.path.join(work, "plain")  # the same pieces without recovery files
shutil.copytree(pieces_dir, plain_dir, ignore=shutil.ignore_patterns("*.par2"))
os.makedirs(os.path.join(work, "joined"))
join = f"{cli} recombine -q --no-sync -C ../joined big.PLK"
joins = {
    "recombine, no recovery files": (join, plain_dir, clear_joined),
    "recombine, recovery files, nothing lost": (join, pieces_dir, clear_joined),
    "recombine, 2 pieces lost": (join, lost_dir, lose_two),
}
join_results = {name: [] for name in joins}
join_ratios = []
for _ in range(args.rounds):
    order = list(joins)
    random.shuffle(order)
    times = {}
    for name in order:
        command, cwd, prepare = joins[name]
        times[name] = timed(command, cwd, prepare)
        join_results[name].append(times[name])
    join_ratios.append(times["recombine, 2 pieces lost"][0] / times["recombine, no recovery files"][0])
subprocess.run(["cmp", os.path.join(work, "original"), os.path.join(work, "joined", "big.bin")], check=True)

print(f"{args.mib} MiB in {len(pieces)} pieces of {args.piece_mib} MiB on {args.dir}, {args.rounds} rounds, "
      f"load average {os.getloadavg()[0]:.1f}")
print()
print("| command | median s | range s | GB/s | peak RSS MiB |")
print("|---|---|---|---|---|")
for table in (results, join_results):
    for name, runs in table.items():
        seconds = [r[0] for r in runs]
        print(f"| {name} | {statistics.median(seconds):.3f} | {min(seconds):.3f}–{max(seconds):.3f} | "
              f"{size / statistics.median(seconds) / 1e9:.2f} | {max(r[1] for r in runs) / 1024:.1f} |")
print()
print(f"pelk-cli protect / par2 create: median {statistics.median(ratios):.3f} "
      f"({min(ratios):.3f}–{max(ratios):.3f}); target at most 0.1")
print(f"join rebuilding 2 pieces / join without recovery files: median {statistics.median(join_ratios):.2f} "
      f"({min(join_ratios):.2f}–{max(join_ratios):.2f}); target at most 3")
shutil.rmtree(work)
