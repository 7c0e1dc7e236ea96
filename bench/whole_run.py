#!/usr/bin/env python3
"""Whole-run benchmark of grainmap against its system-call floor.

Generates sample files (realistic survey data, and points outside the triangle), runs grainmap
on each and, interleaved with it, the floor program that makes the same read and write calls
without any parsing or classifying. Prints medians of wall, user and system time, samples/s,
peak RSS and the ratio grainmap / floor.

usage: bench/whole_run.py [--build build/release] [--runs 5] [--sizes 100000 1000000 10000000]
                          [--long-line-mb 200]
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time


def realistic_line(rng):
    sand = rng.uniform(0, 100)
    clay = rng.uniform(0, 100 - sand)
    digits = rng.choice((1, 2))
    separator = rng.choice((" ", "  ", "\t", ",", ", "))
    end = "\r\n" if rng.random() < 0.2 else "\n"
    return f"{sand:.{digits}f}{separator}{clay:.{digits}f}{end}"


def outside_line(rng):
    sand = rng.uniform(40, 100)
    clay = rng.uniform(100.5 - sand, 100)
    return f"{sand:.1f} {clay:.1f}\n"


def write_samples(path, count, make_line, seed):
    rng = random.Random(seed)
    with open(path, "w", newline="") as out:
        for _ in range(count // 1000):
            out.write("".join(make_line(rng) for _ in range(1000)))
        out.write("".join(make_line(rng) for _ in range(count % 1000)))


def write_long_line(path, megabytes):
    chunk = "1" * (1 << 20)
    with open(path, "w") as out:
        out.write("40 ")
        for _ in range(megabytes):
            out.write(chunk)
        out.write("\n")


def timed(args, argv, cwd, name):
    """Runs argv in cwd with `name` typed on standard input, through the measuring launcher
    (whose own resident set, about 1 MiB, is part of every peak); returns (wall seconds, user
    seconds, system seconds, peak RSS in KiB)."""
    answer = os.path.join(cwd, "answer.txt")
    with open(answer, "w") as typed:
        typed.write(f"{name}\n")
    measure = os.path.abspath(os.path.join(args.build, "bench", "grainmap_measure"))
    line = subprocess.run([measure, answer] + argv, cwd=cwd, check=True, capture_output=True,
                          text=True).stdout.split()
    wall, user, system, peak, status = float(line[0]), float(line[1]), float(line[2]), \
        int(line[3]), int(line[4])
    if status != 0:
        sys.exit(f"{argv[0]} failed with status {status}")
    return wall, user, system, peak


def report_line_length(directory):
    size = os.path.getsize(os.path.join(directory, "grainmap.out"))
    with open(os.path.join(directory, "grainmap.out"), "rb") as report:
        lines = sum(chunk.count(b"\n") for chunk in iter(lambda: report.read(1 << 20), b""))
    return round(size / max(lines, 1))


def median_row(label, runs, samples):
    wall = statistics.median(r[0] for r in runs)
    spread = (max(r[0] for r in runs) - min(r[0] for r in runs)) / wall * 100
    return (f"  {label:9} wall {wall:8.3f} s (spread {spread:4.1f} %)  user "
            f"{statistics.median(r[1] for r in runs):7.3f} s  sys "
            f"{statistics.median(r[2] for r in runs):7.3f} s  "
            f"{samples / wall / 1e6:6.2f} M samples/s  peak RSS "
            f"{max(r[3] for r in runs) / 1024:7.1f} MiB"), wall


def bench_file(args, directory, name, samples, console_records):
    grainmap = os.path.abspath(os.path.join(args.build, "grainmap"))
    floor = os.path.abspath(os.path.join(args.build, "bench", "grainmap_floor"))
    timed(args, [grainmap], directory, name)  # warm the page cache
    length = report_line_length(directory)
    ours, floors = [], []
    for _ in range(args.runs):
        ours.append(timed(args, [grainmap], directory, name))
        floors.append(timed(args, [floor, name, str(length), str(console_records)], directory,
                            name))
    print(f"{name}: {samples} samples")
    row, wall = median_row("grainmap", ours, samples)
    print(row)
    row, floor_wall = median_row("floor", floors, samples)
    print(row)
    # Each run of grainmap is paired with the floor's run right after it, so that a slow spell
    # of the machine weighs on both sides of a ratio; the median ratio is the robust figure.
    paired = statistics.median(o[0] / f[0] for o, f in zip(ours, floors))
    print(f"  grainmap / floor = {wall / floor_wall:.3f} (medians), {paired:.3f} (median of "
          f"paired runs)")
    return max(r[3] for r in ours)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", type=int, nargs="+", default=[100_000, 1_000_000, 10_000_000])
    parser.add_argument("--long-line-mb", type=int, default=200)
    args = parser.parse_args()
    print(f"cores: {os.cpu_count()}  runs: {args.runs} (medians, interleaved)")
    with tempfile.TemporaryDirectory(prefix="grainmap-bench-") as directory:
        rss = {}
        for size in args.sizes:
            name = f"r{size}.txt"[:12]
            write_samples(os.path.join(directory, name), size, realistic_line, size)
            rss[size] = bench_file(args, directory, name, size, 0)
            os.remove(os.path.join(directory, name))
        outside = 1_000_000 if 1_000_000 in args.sizes else args.sizes[0]
        write_samples(os.path.join(directory, "outside.txt"), outside, outside_line, 7)
        bench_file(args, directory, "outside.txt", outside, 2)
        os.remove(os.path.join(directory, "outside.txt"))
        if len(rss) > 1:
            low, high = min(rss), max(rss)
            print(f"peak RSS {high} samples - {low} samples = {(rss[high] - rss[low]) / 1024:.2f} MiB")
        if args.long_line_mb > 0:
            write_long_line(os.path.join(directory, "long.txt"), args.long_line_mb)
            grainmap = os.path.abspath(os.path.join(args.build, "grainmap"))
            wall, _, _, peak = timed(args, [grainmap], directory, "long.txt")
            print(f"one line of {args.long_line_mb} MB: wall {wall:.2f} s, peak RSS "
                  f"{peak / 1024:.1f} MiB ({peak / 1024 / args.long_line_mb:.2f} x the line)")


if __name__ == "__main__":
    main()
