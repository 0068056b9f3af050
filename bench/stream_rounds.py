# Paired interleaved rounds of two pelk-cli builds on tmpfs: a 512 MiB join into a file, a join onto
# standard output and a division of standard input, 1,440,000-byte pieces, each pinned to two cores.
# Prints wall and CPU (user + system) medians and the after/before ratios per round.
# Usage: BEFORE=path/to/pelk-cli AFTER=path/to/pelk-cli python3 bench/stream_rounds.py [ROUNDS]
import os, random, shutil, statistics, subprocess, sys, time
base = "/dev/shm/pelk-stream-rounds"
os.makedirs(base, exist_ok=True)
bins = {"before": os.environ["BEFORE"], "after": os.environ["AFTER"]}
cores = "12-13"
src = f"{base}/big.bin"
if not os.path.exists(src):
    subprocess.run(f"head -c 536870912 /dev/urandom > {src}", shell=True, check=True)
pieces = f"{base}/pieces"
if not os.path.exists(pieces):
    os.makedirs(pieces)
    subprocess.run([bins["before"], "divide", "-q", "-b", "1440000", "-C", pieces, src], check=True)
import resource
def run(label, cmd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t = time.perf_counter()
    subprocess.run(["taskset", "-c", cores, "bash", "-c", cmd], check=True)
    wall = time.perf_counter() - t
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return (wall, cpu)
cases = {
    "join to a file": lambda b: (f"rm -rf {base}/out && mkdir {base}/out", f"{b} recombine -q -C {base}/out {pieces}/big.PLK"),
    "join to standard output": lambda b: ("true", f"{b} recombine -q -o - {pieces}/big.PLK > /dev/null"),
    "divide standard input": lambda b: (f"rm -rf {base}/din && mkdir {base}/din", f"{b} divide -q -b 1440000 -C {base}/din - big.bin < {src}"),
}
rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 9
times = {(c, k): [] for c in cases for k in bins}
for r in range(rounds):
    order = [(c, k) for c in cases for k in bins]
    random.shuffle(order)
    for c, k in order:
        prep, cmd = cases[c](bins[k])
        subprocess.run(prep, shell=True, check=True)
        times[(c, k)].append(run(c, cmd))
for c in cases:
    for i, what in ((0, "wall"), (1, "CPU")):
        now = [t[i] for t in times[(c, "before")]]
        mine = [t[i] for t in times[(c, "after")]]
        ratios = [m / n for m, n in zip(mine, now)]
        print(f"| {c} | {what} | {statistics.median(now):.3f} | {statistics.median(mine):.3f} | {statistics.median(ratios):.3f} | {min(ratios):.3f}–{max(ratios):.3f} |")
