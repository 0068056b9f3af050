#!/usr/bin/env python3
"""Times pelk-cli against split, cat and sha256sum in interleaved rounds and prints Markdown tables.

Each round runs every command of a comparison once, in shuffled order, so that drift of the machine
(page cache, writeback, frequency) hits every side alike; only the per-round ratios of two sides are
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
RSS_LIMIT_MIB = 8.0
FAT32_PIECE = 4_294_967_295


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
    """One command of a comparison: `prepare` runs untimed before every timed run; `output`, a joined file
    that must equal the source after the first run."""

    def __init__(self, command, cwd, prepare=lambda: None, output=None):
        self.command, self.cwd, self.prepare, self.output = command, cwd, prepare, output
        self.seconds, self.rss = [], []

    def run(self):
        self.prepare()
        os.sync()  # no writeback of an earlier command's output during this one
        seconds, rss = timed(self.command, self.cwd)
        self.seconds.append(seconds)
        self.rss.append(rss)


class Target:
    """A bound on the median ratio: `at_most` (≤) or `below` (<); None for a row that only informs."""

    def __init__(self, bound=None, strict=False):
        self.bound, self.strict = bound, strict

    def met(self, ratio):
        if self.bound is None:
            return None
        return ratio < self.bound if self.strict else ratio <= self.bound

    def __str__(self):
        if self.bound is None:
            return "—"
        return f"{'<' if self.strict else '≤'} {self.bound:g}"


def compare(rows, place, cores, sides, pairs, rounds, data_bytes, source=None):
    """Runs `sides` (name -> Side) interleaved for `rounds`; adds one row per pair (label, pelk, peer, target),
    which may name its own core count after the target. Outputs are checked against `source` once."""
    for round_number in range(rounds):
        order = list(sides.values())
        random.shuffle(order)
        for side in order:
            side.run()
            if round_number == 0 and side.output and not same_bytes(side.output, source):
                raise SystemExit(f"{place}: {side.output} differs from {source}")
    for label, a, b, target, *own_cores in pairs:
        row_cores = own_cores[0] if own_cores else cores
        ratios = [x / y for x, y in zip(sides[a].seconds, sides[b].seconds)]
        rows.append(dict(place=place, cores=row_cores, case=label, data=data_bytes, pelk=sides[a], peer=sides[b],
                         ratios=ratios, target=target))
        log(f"{place:6} {row_cores:>3} {label:64} ratio {statistics.median(ratios):.3f} "
            f"({min(ratios):.3f}-{max(ratios):.3f})")


def clear_outputs(directory, keep=()):
    def prepare():
        for name in os.listdir(directory):
            if name not in keep:
                os.unlink(os.path.join(directory, name))
    return prepare


def remove(*paths):
    """Removes every side's output, so that one comparison holds at most one copy in memory or on disk."""
    def prepare():
        for path in paths:
            if os.path.exists(path):
                os.unlink(path)
    return prepare


def same_bytes(a, b):
    with open(a, "rb") as left, open(b, "rb") as right:
        while True:
            x, y = left.read(1 << 24), right.read(1 << 24)
            if x != y:
                return False
            if not x:
                return True


def piece_globs(stem, size, piece):
    """Globs that list a set's pieces in order: names grow from three digits (.999, .1000)."""
    pieces = -(-size // piece)
    return " ".join(f"{stem}.{'[0-9]' * width}" for width in range(3, max(3, len(str(pieces))) + 1))


def all_cores():
    return sorted(os.sched_getaffinity(0))


def bench_place(rows, place, root, cli, rounds, big_size, tiny_size):
    """The divisions and joins of a large and a small source; on disk every side makes its files durable."""
    empty_dir(root)
    big = os.path.join(root, "big.bin")
    tiny = os.path.join(root, "tiny.bin")
    log(f"{place}: {root} ({fs_type(root)}), making {big_size} + {tiny_size} bytes of source")
    make_file(big, big_size)
    make_file(tiny, tiny_size)
    on_disk = place == "disk"
    split_sync = " && sync -f ." if on_disk else ""
    cat_sync = " && sync ../out" if on_disk else ""
    peer_split = "split + sync -f" if on_disk else "split"
    peer_cat = "cat + sync" if on_disk else "cat"
    cores = len(all_cores())
    cases = [
        (f"{big_size / GIB:g} GiB, 1,440,000-byte pieces", big, 1_440_000, "-b 1440000 -d -a 3", 0.95, 1.0),
        (f"{big_size / GIB:g} GiB, 1 MiB pieces", big, 1 << 20, "-b 1M -d -a 4", 0.95, 1.0),
        (f"{tiny_size / 1e6:g} MB, 1,000-byte pieces", tiny, 1000, "-b 1000 -d -a 5", 0.7 if on_disk else 1.0, 0.9),
    ]
    for index, (label, source, piece, split_args, divide_target, join_target) in enumerate(cases):
        # On disk the first case is also run with --no-sync against peers that do not sync, in the same
        # rounds, so that the cost of durability is a ratio of its own.
        without_sync = on_disk and index == 0
        pelk_dir, split_dir = os.path.join(root, "p"), os.path.join(root, "s")
        empty_dir(pelk_dir)
        empty_dir(split_dir)
        name = os.path.basename(source)
        size = os.path.getsize(source)
        divide = f"{cli} divide --no-checksum --size {piece} ../{name} >/dev/null"
        sides = {"pelk": Side(divide, pelk_dir, clear_outputs(pelk_dir)),
                 "split": Side(f"split {split_args} ../{name} x.{split_sync}", split_dir, clear_outputs(split_dir))}
        pairs = [(f"divide {label} vs {peer_split}", "pelk", "split", Target(divide_target))]
        if without_sync:
            sides["pelk-nosync"] = Side(divide.replace("divide", "divide --no-sync"), pelk_dir, clear_outputs(pelk_dir))
            sides["split-nosync"] = Side(f"split {split_args} ../{name} x.", split_dir, clear_outputs(split_dir))
            pairs += [(f"divide {label}, --no-sync vs split", "pelk-nosync", "split-nosync", Target(divide_target)),
                      (f"divide {label}: durable vs --no-sync", "pelk", "pelk-nosync", Target())]
        compare(rows, place, cores, sides, pairs, rounds, size)

        # Every side joins the same pieces, the ones PELK's last division left: cat gets one glob per
        # width of their names, so that .1000 follows .999, as `cat x.*` takes split's.
        stem = os.path.splitext(name)[0]
        globs = piece_globs(stem, size, piece)
        joined, out = os.path.join(pelk_dir, name), os.path.join(root, "out")
        recombine = f"{cli} recombine {stem}.PLK >/dev/null"
        outputs = remove(joined, out)
        sides = {"pelk": Side(recombine, pelk_dir, outputs, joined),
                 "cat": Side(f"cat {globs} > ../out{cat_sync}", pelk_dir, outputs, out)}
        pairs = [(f"join {label} vs {peer_cat}", "pelk", "cat", Target(join_target))]
        if without_sync:
            sides["pelk-nosync"] = Side(recombine.replace("recombine", "recombine --no-sync"), pelk_dir, outputs,
                                        joined)
            sides["cat-nosync"] = Side(f"cat {globs} > ../out", pelk_dir, outputs, out)
            pairs += [(f"join {label}, --no-sync vs cat", "pelk-nosync", "cat-nosync", Target(join_target)),
                      (f"join {label}: durable vs --no-sync", "pelk", "pelk-nosync", Target())]
        compare(rows, place, cores, sides, pairs, rounds, size, source)
        shutil.rmtree(pelk_dir)
        shutil.rmtree(split_dir)
    shutil.rmtree(root)


def bench_cores(rows, root, cli, rounds, big_size, counts):
    """The division on 1, 2, 4 and all cores (taskset), each against split on the same cores."""
    empty_dir(root)
    big = os.path.join(root, "big.bin")
    log(f"cores: {root} ({fs_type(root)}), making {big_size} bytes of source")
    make_file(big, big_size)
    available = all_cores()
    pelk_dir, split_dir = os.path.join(root, "p"), os.path.join(root, "s")
    empty_dir(pelk_dir)
    empty_dir(split_dir)
    sides, pairs = {}, []
    for count in sorted({c for c in counts if c <= len(available)} | {len(available)}):
        cpus = ",".join(str(c) for c in available[:count])
        sides[f"pelk{count}"] = Side(f"taskset -c {cpus} {cli} divide --no-checksum --size 1440000 ../big.bin >/dev/null",
                                     pelk_dir, clear_outputs(pelk_dir))
        sides[f"split{count}"] = Side(f"taskset -c {cpus} split -b 1440000 -d -a 3 ../big.bin x.", split_dir,
                                      clear_outputs(split_dir))
        target = 0.35 if count >= 4 else 0.65 if count >= 2 else 0.95
        pairs.append((f"divide {big_size / GIB:g} GiB, 1,440,000-byte pieces vs split, both under taskset",
                      f"pelk{count}", f"split{count}", Target(target), count))
    compare(rows, "tmpfs", None, sides, pairs, rounds, big_size)
    shutil.rmtree(root)


def bench_checksums(rows, root, cli, rounds, big_size):
    """Checked divisions and joins against unchecked ones and against split/cat with sha256sum."""
    empty_dir(root)
    big = os.path.join(root, "big.bin")
    log(f"checksums: {root} ({fs_type(root)}), making {big_size} bytes of source")
    make_file(big, big_size)
    cores = len(all_cores())
    dirs = {name: os.path.join(root, name) for name in ("plain", "checked", "split")}
    for path in dirs.values():
        empty_dir(path)
    label = f"{big_size / GIB:g} GiB, 1,440,000-byte pieces"
    divide = f"{cli} divide --size 1440000 ../big.bin >/dev/null"
    sides = {
        "plain": Side(divide.replace("divide", "divide --no-checksum"), dirs["plain"], clear_outputs(dirs["plain"])),
        "checked": Side(divide.replace("divide", "divide --checksum"), dirs["checked"], clear_outputs(dirs["checked"])),
        "pipeline": Side("split -b 1440000 -d -a 3 ../big.bin x. && sha256sum x.* > sums", dirs["split"],
                         clear_outputs(dirs["split"])),
        # One SHA-256 stream over the source: the least a run that hashes the whole file can take.
        "stream": Side("openssl dgst -sha256 ../big.bin", dirs["split"]),
    }
    compare(rows, "tmpfs", cores, sides, [
        (f"divide {label}: --checksum vs without", "checked", "plain", Target(2.0)),
        (f"divide {label}: --checksum vs split + sha256sum x.* > sums", "checked", "pipeline", Target(1.0, True)),
    ], rounds, big_size)
    stream = statistics.median(sides["stream"].seconds)
    clear_outputs(dirs["plain"])()
    clear_outputs(dirs["split"])()

    # The checked join reads pieces with big.sha256 beside them; the unchecked one hard links to the same
    # pieces without it. The pipeline checks the same pieces against sha256sum's own list, then joins them.
    unchecked = os.path.join(root, "unchecked")
    empty_dir(unchecked)
    for name in os.listdir(dirs["checked"]):
        if not name.endswith(".sha256"):
            os.link(os.path.join(dirs["checked"], name), os.path.join(unchecked, name))
    globs = piece_globs("big", big_size, 1_440_000)
    subprocess.run(f"sha256sum {globs} > ../sums", shell=True, cwd=dirs["checked"], check=True)
    joined_checked, joined_plain = os.path.join(dirs["checked"], "big.bin"), os.path.join(unchecked, "big.bin")
    out = os.path.join(root, "out")
    outputs = remove(joined_checked, joined_plain, out)
    sides = {
        "checked": Side(f"{cli} recombine big.PLK >/dev/null", dirs["checked"], outputs, joined_checked),
        "plain": Side(f"{cli} recombine big.PLK >/dev/null", unchecked, outputs, joined_plain),
        "pipeline": Side(f"sha256sum -c --quiet ../sums && cat {globs} > ../out", dirs["checked"], outputs, out),
    }
    compare(rows, "tmpfs", cores, sides, [
        (f"join {label}: checked (big.sha256 there) vs unchecked", "checked", "plain", Target(2.0)),
        (f"join {label}: checked vs sha256sum -c sums + cat", "checked", "pipeline", Target(1.0, True)),
    ], rounds, big_size, big)
    shutil.rmtree(root)
    return stream


def bench_fat32(rows, root, cli, rounds, size):
    """A sparse source of `size` bytes in pieces FAT32 holds, on disk, every side durable."""
    empty_dir(root)
    source = os.path.join(root, "huge.bin")
    log(f"fat32: {root} ({fs_type(root)}), a sparse source of {size} bytes")
    with open(source, "wb") as out:
        out.truncate(size)
    pelk_dir, split_dir = os.path.join(root, "p"), os.path.join(root, "s")
    empty_dir(pelk_dir)
    empty_dir(split_dir)
    cores = len(all_cores())
    label = f"{size / GIB:g} GiB (sparse source), fat32 pieces"
    sides = {"pelk": Side(f"{cli} divide --no-checksum --size fat32 ../huge.bin >/dev/null", pelk_dir, clear_outputs(pelk_dir)),
             "split": Side(f"split -b {FAT32_PIECE} -d -a 3 ../huge.bin x. && sync -f .", split_dir,
                           clear_outputs(split_dir))}
    compare(rows, "disk", cores, sides, [(f"divide {label} vs split + sync -f", "pelk", "split", Target(0.95))],
            rounds, size)
    shutil.rmtree(split_dir)  # room for the joined files
    joined, out = os.path.join(pelk_dir, "huge.bin"), os.path.join(root, "out")
    outputs = remove(joined, out)
    sides = {"pelk": Side(f"{cli} recombine huge.PLK >/dev/null", pelk_dir, outputs, joined),
             "cat": Side(f"cat {piece_globs('huge', size, FAT32_PIECE)} > ../out && sync ../out", pelk_dir, outputs,
                         out)}
    compare(rows, "disk", cores, sides, [(f"join {label} vs cat + sync", "pelk", "cat", Target(1.0))], rounds, size,
            source)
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
            divide.append(timed(f"{cli} divide --no-checksum --size 1 ../m{count}.bin >/dev/null", work))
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
    out = ["| where | cores | comparison | PELK s | PELK GB/s | peer s | peer GB/s | ratio median | ratio min–max | "
           "PELK RSS MiB | peer RSS MiB | target | met |",
           "|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"]
    for row in rows:
        p, q = statistics.median(row["pelk"].seconds), statistics.median(row["peer"].seconds)
        ratio = statistics.median(row["ratios"])
        rss_p = max(row["pelk"].rss) / 1024
        rss_q = max(row["peer"].rss) / 1024
        met = row["target"].met(ratio)
        verdict = "—" if met is None else "NO" if not met else "NO (RSS)" if rss_p >= RSS_LIMIT_MIB else "yes"
        out.append(f"| {row['place']} | {row['cores']} | {row['case']} | {p:.3f} | {row['data'] / p / 1e9:.2f} | "
                   f"{q:.3f} | {row['data'] / q / 1e9:.2f} | {ratio:.3f} | "
                   f"{min(row['ratios']):.3f}–{max(row['ratios']):.3f} | {rss_p:.1f} | {rss_q:.1f} | "
                   f"{row['target']} | {verdict} |")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--checksum-rounds", type=int, default=5, help="rounds of the sha256sum comparisons")
    parser.add_argument("--fat32-rounds", type=int, default=3)
    parser.add_argument("--tmpfs", default="/dev/shm")
    parser.add_argument("--disk", default="/var/tmp")
    parser.add_argument("--big", type=int, default=GIB, help="bytes of the large source")
    parser.add_argument("--tiny", type=int, default=10_000_000, help="bytes of the source of 1,000-byte pieces")
    parser.add_argument("--huge", type=int, default=6 * GIB, help="bytes of the sparse source of fat32 pieces")
    parser.add_argument("--cores", default="1,2,4", help="core counts of the taskset rows, besides all")
    parser.add_argument("--many", default="50000,100000,200000", help="piece counts of the 1-byte case")
    parser.add_argument("--many-repeats", type=int, default=3)
    args = parser.parse_args()
    if min(args.rounds, args.checksum_rounds) < 3 or args.fat32_rounds < 1:
        parser.error("at least 3 rounds")
    if fs_type(args.tmpfs) != "tmpfs":
        parser.error(f"{args.tmpfs} is not tmpfs")
    if fs_type(args.disk) in ("tmpfs", "ramfs"):
        parser.error(f"{args.disk} is in memory, not on a disk: pass --disk DIR")
    cli = os.path.abspath(args.cli)
    started = time.monotonic()
    load_before = os.getloadavg()[0]

    def scratch(base, what):
        return os.path.join(base, f"pelk-bench-{what}-{os.getpid()}")

    rows = []
    for place, base in (("tmpfs", args.tmpfs), ("disk", args.disk)):
        bench_place(rows, place, scratch(base, place), cli, args.rounds, args.big, args.tiny)
    bench_cores(rows, scratch(args.tmpfs, "cores"), cli, args.rounds, args.big,
                [int(c) for c in args.cores.split(",") if c])
    stream = bench_checksums(rows, scratch(args.tmpfs, "sums"), cli, args.checksum_rounds, args.big)
    if args.huge:
        bench_fat32(rows, scratch(args.disk, "fat32"), cli, args.fat32_rounds, args.huge)
    counts = [int(c) for c in args.many.split(",") if c]
    many = bench_many_pieces(cli, scratch(args.disk, "many"), counts, args.many_repeats)

    print(f"Run of {time.strftime('%Y-%m-%d')}, {len(all_cores())} cores (sched_getaffinity), kernel "
          f"{os.uname().release}, {args.rounds} rounds ({args.checksum_rounds} for the checksum rows, "
          f"{args.fat32_rounds} for the fat32 rows); disk = {args.disk} ({fs_type(args.disk)}); "
          f"{time.monotonic() - started:.0f} s in all; load average {load_before:.1f} before, "
          f"{os.getloadavg()[0]:.1f} after.")
    print("Times are medians over the rounds; the ratio is PELK time / peer time within one round. pelk-cli "
          "runs durable (its default) unless --no-sync is named; on disk the peers sync as the comparison says. "
          f"`met` also needs PELK's peak RSS under {RSS_LIMIT_MIB:g} MiB: \"NO (RSS)\" where the time is met and that is not.\n")
    print("\n".join(table(rows)))
    print(f"\nOne SHA-256 stream (`openssl dgst -sha256` of the {args.big / GIB:g} GiB source on tmpfs, in the "
          f"checksum rounds): {stream:.3f} s, {args.big / stream / 1e9:.2f} GB/s.")
    if args.huge:
        print("The fat32 rows' source is sparse, but every side reads all of it and writes every byte.")
    print(f"\n1-byte pieces on disk ({args.disk}), durable, median of {args.many_repeats} runs:\n")
    print("| pieces | divide s | divide µs/piece | join s | join µs/piece | peak RSS MiB | `cat` with a glob |")
    print("|---:|---:|---:|---:|---:|---:|---|")
    print("\n".join(many))


if __name__ == "__main__":
    main()
