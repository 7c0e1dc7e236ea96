#!/usr/bin/python3
"""The Python module against the way Python's geometry libraries classify the same points.

For each set of points: grainmap.memberships and grainmap.classify on float32 arrays, against
matplotlib's Path.contains_points and shapely's vectorized contains, one call per class over
the twelve class polygons (grainmap.class_polygons(), the very vertices grainmap decides on).
Prints the median time of each, the throughput, the ratio to the faster peer, and the number of
points where each peer's set of classes differs from grainmap's (points on and next to class
boundaries, where a general point-in-polygon test leaves the answer open).

The peers run in one thread, as they come; grainmap shares large arrays among a few threads,
so memberships is also timed in one thread (chunks too small to be shared).

With --memory, instead: the memory each way of labelling the points takes (needs pandas, not
the peers). Each call runs in a fresh interpreter that has made its points; the figure is the
peak resident memory during the call above the resident memory before it (Linux's VmHWM, reset
through /proc/self/clear_refs), which holds the result and everything the call made on the way.

usage: bench/python_bench.py [--build build/release] [--points 10000000] [--runs 3] [--memory]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

import numpy as np

ONE_THREAD_CHUNK = 16384  # below the size at which grainmap starts a second thread


def survey_points(rng, count):
    """Survey values: one decimal, inside the triangle (sand + clay <= 100)."""
    sand = rng.integers(0, 1001, count)
    clay = (rng.random(count) * (1001 - sand)).astype(np.int64)
    return (sand / 10).astype(np.float32), (clay / 10).astype(np.float32)


def uniform_points(rng, count):
    """Any float over the square 0..100 by 0..100: half of them outside the triangle."""
    return (rng.uniform(0, 100, count).astype(np.float32),
            rng.uniform(0, 100, count).astype(np.float32))


def median_time(runs, work):
    times = []
    result = None
    for _ in range(runs):
        start = time.perf_counter()
        result = work()
        times.append(time.perf_counter() - start)
    return statistics.median(times), result


def matplotlib_masks(polygons, sand, clay):
    from matplotlib.path import Path

    points = np.column_stack([sand, clay]).astype(np.float64)
    paths = [Path(polygon.astype(np.float64)) for polygon in polygons]

    def masks():
        out = np.zeros(sand.size, np.uint16)
        for row, path in enumerate(paths):
            out |= path.contains_points(points).astype(np.uint16) << row
        return out
    return masks


def shapely_masks(polygons, sand, clay):
    import shapely.geometry
    import shapely.vectorized

    x = sand.astype(np.float64)
    y = clay.astype(np.float64)
    shapes = [shapely.geometry.Polygon(polygon.astype(np.float64)) for polygon in polygons]

    def masks():
        out = np.zeros(sand.size, np.uint16)
        for row, shape in enumerate(shapes):
            out |= shapely.vectorized.contains(shape, x, y).astype(np.uint16) << row
        return out
    return masks


def one_thread_memberships(grainmap, sand, clay):
    def masks():
        return np.concatenate([
            grainmap.memberships(sand[i:i + ONE_THREAD_CHUNK], clay[i:i + ONE_THREAD_CHUNK])
            for i in range(0, sand.size, ONE_THREAD_CHUNK)])
    return masks


def bench_set(grainmap, name, sand, clay, runs):
    polygons = grainmap.class_polygons()
    count = sand.size
    rows = []
    memberships_time, masks = median_time(runs, lambda: grainmap.memberships(sand, clay))
    one_thread_time, one_thread = median_time(runs, one_thread_memberships(grainmap, sand, clay))
    classify_time, _ = median_time(runs, lambda: grainmap.classify(sand, clay))
    assert (one_thread == masks).all()
    peers = {}
    for peer, make in (("matplotlib Path.contains_points", matplotlib_masks),
                       ("shapely.vectorized.contains", shapely_masks)):
        peer_time, peer_masks = median_time(runs, make(polygons, sand, clay))
        peers[peer] = (peer_time, int(np.count_nonzero(peer_masks != masks)))
    fastest_peer = min(time for time, _ in peers.values())

    def row(what, seconds, differing=""):
        return (f"| {name} | {what} | {seconds:.3f} s | {count / seconds / 1e6:.1f} M/s | "
                f"{fastest_peer / seconds:.1f} | {differing} |")
    rows.append(row("grainmap.memberships", memberships_time))
    rows.append(row("grainmap.memberships, one thread", one_thread_time))
    rows.append(row("grainmap.classify", classify_time))
    for peer, (seconds, differing) in peers.items():
        rows.append(row(peer, seconds, f"{differing} ({differing / count:.4%})"))
    return rows


POINT_SETS = {"survey, 0.1 % grid": survey_points, "uniform floats": uniform_points}

# Each way of labelling a table's points, on (sand, clay) arrays or on a DataFrame's columns.
LABELLINGS = {
    "grainmap.classify, numpy str array": lambda grainmap, table: grainmap.classify(
        table.sand.to_numpy(), table.clay.to_numpy()),
    "grainmap.classify, categorical=True": lambda grainmap, table: grainmap.classify(
        table.sand.to_numpy(), table.clay.to_numpy(), categorical=True),
    "grainmap.classify of Series, categorical=True": lambda grainmap, table: grainmap.classify(
        table.sand, table.clay, categorical=True),
    "grainmap.classify of Series (str objects)": lambda grainmap, table: grainmap.classify(
        table.sand, table.clay),
    "pandas.Categorical of the numpy str array": lambda grainmap, table: __import__(
        "pandas").Categorical(grainmap.classify(table.sand.to_numpy(), table.clay.to_numpy())),
    "grainmap.memberships": lambda grainmap, table: grainmap.memberships(
        table.sand.to_numpy(), table.clay.to_numpy()),
}


def resident_kib(field):
    """VmRSS (now) or VmHWM (the peak since the last reset) of this process, in KiB."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise OSError(f"no {field} in /proc/self/status")


def result_bytes(result):
    """What the result holds: an array's bytes; a Categorical's codes and categories; a
    Series' values and index, its str objects once each."""
    import pandas as pd

    if isinstance(result, pd.Series):
        values = result.array
        if isinstance(values, pd.Categorical):
            return result_bytes(values) + result.index.nbytes
        shared = {id(label): label for label in set(values)}.values()
        return result.to_numpy().nbytes + sum(map(sys.getsizeof, shared)) + result.index.nbytes
    if isinstance(result, pd.Categorical):
        return result.codes.nbytes + sum(map(sys.getsizeof, result.categories))
    return result.nbytes


def memory_child(grainmap, set_name, labelling, points):
    """In a fresh interpreter: the time, the peak memory above the start and the result size."""
    import pandas as pd

    sand, clay = POINT_SETS[set_name](np.random.default_rng(2026), points)
    table = pd.DataFrame({"sand": sand, "clay": clay})
    del sand, clay
    before = resident_kib("VmRSS")
    with open("/proc/self/clear_refs", "w") as clear:
        clear.write("5")  # resets VmHWM to the resident memory now
    start = time.perf_counter()
    result = LABELLINGS[labelling](grainmap, table)
    seconds = time.perf_counter() - start
    peak = resident_kib("VmHWM")
    print(json.dumps({"seconds": seconds, "peak_bytes": (peak - before) * 1024,
                      "result_bytes": result_bytes(result)}))


def memory_rows(args):
    rows = []
    for set_name in POINT_SETS:
        for labelling in LABELLINGS:
            finished = subprocess.run(
                [sys.executable, __file__, "--build", args.build, "--points", str(args.points),
                 "--memory-child", set_name, labelling],
                capture_output=True, text=True, check=True)
            measured = json.loads(finished.stdout)
            rows.append(f"| {set_name} | {labelling} | {measured['seconds']:.3f} s | "
                        f"{measured['peak_bytes'] / 1e6:,.0f} MB | "
                        f"{measured['result_bytes'] / 1e6:,.1f} MB |")
            print(rows[-1], flush=True)
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release",
                        help="the build whose python/ holds the module (unless it is installed)")
    parser.add_argument("--points", type=int, default=10_000_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--memory", action="store_true",
                        help="the memory of the labels instead, as arrays and as Categoricals")
    parser.add_argument("--memory-child", nargs=2, metavar=("SET", "LABELLING"),
                        help=argparse.SUPPRESS)
    args = parser.parse_args()
    sys.path.insert(0, os.path.join(args.build, "python"))
    import grainmap

    if args.memory_child:
        memory_child(grainmap, *args.memory_child, args.points)
        return
    if args.memory:
        print(f"grainmap {grainmap.__version__}, {args.points} points per set, one fresh "
              f"interpreter per line")
        print()
        print("| Points | Labels | Time | Peak memory above the points | Result holds |")
        print("|---|---|---|---|---|")
        memory_rows(args)
        return

    rng = np.random.default_rng(2026)
    print(f"grainmap {grainmap.__version__} from {os.path.dirname(grainmap.__file__)}, "
          f"{args.points} points per set, median of {args.runs} runs, {os.cpu_count()} cores")
    print()
    print("| Points | Classifier | Time | Throughput | Faster peer / this | "
          "Points differing from grainmap |")
    print("|---|---|---|---|---|---|")
    for name, make in POINT_SETS.items():
        sand, clay = make(rng, args.points)
        for line in bench_set(grainmap, name, sand, clay, args.runs):
            print(line, flush=True)


if __name__ == "__main__":
    main()
