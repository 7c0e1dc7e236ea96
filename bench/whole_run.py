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


def timed(argv, cwd, stdin_text):
    """Runs argv; returns (wall seconds, user seconds, system seconds, peak RSS in KiB)."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    child.stdin.write(stdin_text)
    child.stdin.close()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{argv[0]} failed with status {child.returncode}")
    return wall, usage.ru_utime, usage.ru_stime, usage.ru_maxrss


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
    timed([grainmap], directory, f"{name}\n".encode())  # warm the page cache
    length = report_line_length(directory)
    ours, floors = [], []
    for _ in range(args.runs):
        ours.append(timed([grainmap], directory, f"{name}\n".encode()))
        floors.append(timed([floor, name, str(length), str(console_records)], directory, b""))
    print(f"{name}: {samples} samples")
    row, wall = median_row("grainmap", ours, samples)
    print(row)
    row, floor_wall = median_row("floor", floors, samples)
    print(row)
    print(f"  grainmap / floor = {wall / floor_wall:.3f}")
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
            wall, _, _, peak = timed([grainmap], directory, b"long.txt\n")
            print(f"one line of {args.long_line_mb} MB: wall {wall:.2f} s, peak RSS "
                  f"{peak / 1024:.1f} MiB ({peak / 1024 / args.long_line_mb:.2f} x the line)")


if __name__ == "__main__":
    main()
