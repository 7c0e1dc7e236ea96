#!/usr/bin/env python3
"""Whole-run benchmark of grainmap-table against grainmap and pandas.read_csv.

Generates a laboratory's export of N rows (a header, sample ids, ';' between cells, decimal
commas, CR LF, coarse and fine sand, silt and clay) and the same values as a two-column
sample file (coarse plus fine sand written out). Runs, interleaved: grainmap-table on the
table (which reads it, adds the sums exactly, classifies and writes the table back), grainmap
on the sample file, and pandas.read_csv(sep=";", decimal=",") on the table, timed in its
interpreter around the call alone (the interpreter's start and pandas' import left out).
Prints medians of the wall times and the ratios grainmap-table / grainmap and
grainmap-table / pandas' read.

Needs the release build (grainmap, grainmap-table, bench/grainmap_measure) and Debian's
python3-pandas for /usr/bin/python3.

usage: bench/table_bench.py [--build build/release] [--runs 11] [--rows 1000000]
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile

PANDAS_READ = """
import sys, time
import pandas
start = time.perf_counter()
table = pandas.read_csv(sys.argv[1], sep=";", decimal=",")
print(time.perf_counter() - start, len(table))
"""


def write_files(directory, rows, seed):
    """The table and the two-column sample file of the same values, in tenths of a percent."""
    rng = random.Random(seed)
    table = os.path.join(directory, "lab.csv")
    pairs = os.path.join(directory, "pairs.txt")
    with open(table, "w", newline="") as out, open(pairs, "w", newline="") as two:
        out.write("Amostra;Areia grossa (%);Areia fina (%);Limo (%);Argila (%)\r\n")
        for block in range(0, rows, 10_000):
            lines, pair_lines = [], []
            for row in range(block, min(rows, block + 10_000)):
                sand = rng.randint(0, 1000)
                clay = rng.randint(0, 1000 - sand)
                silt = 1000 - sand - clay
                coarse = rng.randint(0, sand)
                fine = sand - coarse
                tenths = [f"{v // 10},{v % 10}" for v in (coarse, fine, silt, clay)]
                lines.append(f"P{row + 1};" + ";".join(tenths) + "\r\n")
                pair_lines.append(f"{sand // 10}.{sand % 10} {clay // 10}.{clay % 10}\n")
            out.write("".join(lines))
            two.write("".join(pair_lines))
    return table, pairs


def timed(args, directory, argv, answer=""):
    """Wall seconds of one run through the measuring launcher, with `answer` on its input."""
    stdin = os.path.join(directory, "answer.txt")
    with open(stdin, "w") as typed:
        typed.write(answer)
    measure = os.path.abspath(os.path.join(args.build, "bench", "grainmap_measure"))
    fields = subprocess.run([measure, stdin] + argv, cwd=directory, check=True,
                            capture_output=True, text=True).stdout.split()
    if int(fields[4]) not in (0, 1):
        sys.exit(f"{argv[0]} failed with status {fields[4]}")
    return float(fields[0])


def pandas_read(directory, table):
    """Seconds of pandas.read_csv alone, in an interpreter that has imported pandas."""
    output = subprocess.run(["/usr/bin/python3", "-c", PANDAS_READ, table], cwd=directory,
                            check=True, capture_output=True, text=True).stdout.split()
    return float(output[0])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--rows", type=int, default=1_000_000)
    args = parser.parse_args()
    table_program = os.path.abspath(os.path.join(args.build, "grainmap-table"))
    grainmap = os.path.abspath(os.path.join(args.build, "grainmap"))
    with tempfile.TemporaryDirectory(prefix="grainmap-table-bench-") as directory:
        table, pairs = write_files(directory, args.rows, 26)
        print(f"cores: {os.cpu_count()}  rows: {args.rows}  table: "
              f"{os.path.getsize(table) / 1e6:.1f} MB  runs: {args.runs} (medians, interleaved)")
        table_run = [table_program, "--grainmap-out", "table.out", table]
        timed(args, directory, table_run)  # warm the page cache
        ours, theirs, reads = [], [], []
        for _ in range(args.runs):
            ours.append(timed(args, directory, table_run))
            theirs.append(timed(args, directory, [grainmap], "pairs.txt\n"))
            reads.append(pandas_read(directory, table))
        with open(os.path.join(directory, "table.out"), "rb") as mine, \
                open(os.path.join(directory, "grainmap.out"), "rb") as report:
            same = mine.read() == report.read()
        print(f"  grainmap-table (table and grainmap.out) {statistics.median(ours):7.3f} s")
        print(f"  grainmap (the same values)              {statistics.median(theirs):7.3f} s")
        print(f"  pandas.read_csv alone                   {statistics.median(reads):7.3f} s")
        paired = statistics.median(o / t for o, t in zip(ours, theirs))
        print(f"  grainmap-table / grainmap = {paired:.2f} (median of paired runs)")
        paired = statistics.median(o / r for o, r in zip(ours, reads))
        print(f"  grainmap-table / pandas' read = {paired:.2f} (median of paired runs)")
        print(f"  grainmap.out the same bytes as grainmap's: {same}")


if __name__ == "__main__":
    main()
