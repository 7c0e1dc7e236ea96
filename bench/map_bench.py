#!/usr/bin/python3
"""grainmap-map on a pair of large rasters, beside its I/O floor, the usual Python way, and
grainmap.texture_map under dask.distributed.

The pairs (made once, kept in --work): SIZE x SIZE pixels of sand and clay, smooth fields with
noise in them as soil maps have, spread over the whole triangle and past it; float32 percent,
and int16 g/kg (run with --units g/kg), both as tiled DEFLATE GeoTIFFs.

  map     grainmap-map SAND CLAY -o OUT.tif, timed by bench's grainmap_measure (wall, user,
          system time, peak resident memory), interleaved with
  floor   grainmap_map_floor: the same reading, windows and writing of both maps with the same
          creation options, without storing or classifying a pixel;
  python  the usual Python way, rasterio, numpy and matplotlib: each raster read whole, each
          pixel's classes by Path.contains_points over the twelve class polygons, the first
          class and the bits written as two GeoTIFFs; on --python-rows rows (its time per pixel
          is the same at any size; it needs some 40 bytes a pixel), scaled to the whole map;
  dask    grainmap.texture_map on the rasters opened by rioxarray in chunks of 2048 x 2048,
          computed on a LocalCluster of 1, 2 and 4 worker processes of one thread each (the
          classes' histogram of both layers, so that the workers do all the reading and
          classifying and send back little).

usage: bench/map_bench.py [--build build/release] [--size 10000] [--runs 3] [--work DIR]
                          [--python-rows 1000] [--skip python,dask]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

import numpy as np

TILE = 256


def fields(size, rows, seed):
    """Sand and clay (percent, float32) of rows `rows` of the map."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[rows.start:rows.stop, 0:size].astype(np.float32)
    sand = (45 + 30 * np.sin(x / 1300) * np.cos(y / 1700) + 8 * np.sin(x / 97 + y / 131) +
            rng.normal(0, 2, x.shape))
    clay = (25 + 18 * np.cos(x / 1100 + 0.5) * np.sin(y / 1500) + 6 * np.cos(x / 83 - y / 67) +
            rng.normal(0, 1.5, x.shape))
    return np.clip(sand, 0, 100).astype(np.float32), np.clip(clay, 0, 100).astype(np.float32)


def make_pairs(work, size):
    from osgeo import gdal, osr
    gdal.UseExceptions()
    names = {kind: (os.path.join(work, f"sand_{kind}.tif"), os.path.join(work, f"clay_{kind}.tif"))
             for kind in ("f32", "gkg")}
    if all(os.path.exists(path) for pair in names.values() for path in pair):
        return names
    os.makedirs(work, exist_ok=True)
    crs = osr.SpatialReference()
    crs.ImportFromEPSG(3035)
    options = ["TILED=YES", "COMPRESS=DEFLATE", "BIGTIFF=IF_SAFER"]
    driver = gdal.GetDriverByName("GTiff")
    rasters = {}
    for kind, data_type in (("f32", gdal.GDT_Float32), ("gkg", gdal.GDT_Int16)):
        for path in names[kind]:
            raster = driver.Create(path, size, size, 1, data_type, options)
            raster.SetGeoTransform([2_600_000, 250, 0, 5_400_000, 0, -250])
            raster.SetSpatialRef(crs)
            if kind == "gkg":
                raster.GetRasterBand(1).SetNoDataValue(-32768)
            rasters[path] = raster
    for top in range(0, size, TILE):
        rows = range(top, min(top + TILE, size))
        sand, clay = fields(size, rows, top)
        for kind in ("f32", "gkg"):
            for path, values in zip(names[kind], (sand, clay)):
                if kind == "gkg":
                    values = np.rint(values * 10).astype(np.int16)
                rasters[path].GetRasterBand(1).WriteArray(values, 0, top)
    for raster in rasters.values():
        raster.FlushCache()
    rasters.clear()
    return names


def measure(build, program, arguments, cwd):
    measure_program = os.path.join(build, "bench", "grainmap_measure")
    line = subprocess.run([measure_program, "/dev/null", program] + arguments, cwd=cwd,
                          check=True, capture_output=True, text=True).stdout.split()
    wall, user, system, peak, status = float(line[0]), float(line[1]), float(line[2]), \
        int(line[3]), int(line[4])
    if status != 0:
        sys.exit(f"{program} {' '.join(arguments)} ended with status {status}")
    return wall, user + system, peak


def program_runs(args, pairs):
    programs = {"map": os.path.join(args.build, "grainmap-map"),
                "floor": os.path.join(args.build, "bench", "grainmap_map_floor")}
    for kind, (sand, clay) in pairs.items():
        units = ["--units", "g/kg"] if kind == "gkg" else []
        times = {name: [] for name in programs}
        for _ in range(args.runs):
            for name, program in programs.items():  # interleaved: the machine's drift is shared
                times[name].append(measure(args.build, program,
                                           units + [sand, clay, "-o", f"{name}_{kind}.tif"],
                                           args.work))
        walls = {name: statistics.median(run[0] for run in runs) for name, runs in times.items()}
        for name, runs in times.items():
            print(f"{kind:>4} {name:>6}: wall {walls[name]:6.2f} s (runs "
                  f"{', '.join(f'{run[0]:.2f}' for run in runs)}), processor "
                  f"{statistics.median(run[1] for run in runs):6.2f} s, peak "
                  f"{max(run[2] for run in runs) / 1024:5.0f} MiB")
        print(f"{kind:>4}  map / floor: {walls['map'] / walls['floor']:.2f}")
        args.map_walls[kind] = walls["map"]


def python_way(args, pairs):
    """rasterio, numpy and matplotlib, as a map is usually made in Python."""
    import rasterio
    from matplotlib.path import Path
    from rasterio.windows import Window
    import grainmap
    polygons = [Path(vertices) for vertices in grainmap.class_polygons()]
    for kind, (sand_path, clay_path) in pairs.items():
        start = time.perf_counter()
        window = Window(0, 0, args.size, args.python_rows)
        with rasterio.open(sand_path) as sand_file, rasterio.open(clay_path) as clay_file:
            sand = sand_file.read(1, window=window).astype(np.float64)
            clay = clay_file.read(1, window=window).astype(np.float64)
            profile = sand_file.profile
        if kind == "gkg":
            sand, clay = sand / 10, clay / 10
        points = np.column_stack([sand.ravel(), clay.ravel()])
        bits = np.zeros(points.shape[0], np.uint16)
        first = np.zeros(points.shape[0], np.uint8)
        for k, polygon in enumerate(polygons):
            inside = polygon.contains_points(points)
            bits |= inside.astype(np.uint16) << k
            first[(first == 0) & inside] = k + 1
        profile.update(height=args.python_rows, count=1, nodata=None)
        for path, values, dtype in (("python.tif", first, "uint8"),
                                    ("python-classes.tif", bits, "uint16")):
            profile.update(dtype=dtype)
            with rasterio.open(os.path.join(args.work, path), "w", **profile) as out:
                out.write(values.reshape(args.python_rows, args.size), 1)
        seconds = time.perf_counter() - start
        whole = seconds * args.size / args.python_rows
        print(f"{kind:>4} python: {seconds:6.2f} s for {args.python_rows} rows, "
              f"{whole:7.1f} s for the map; map is {whole / args.map_walls.get(kind, whole):5.1f}"
              " times faster")


def dask_runs(args, pairs):
    import rioxarray
    from dask.distributed import Client, LocalCluster
    import dask.array as da
    import grainmap
    for workers in (1, 2, 4):
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                          dashboard_address=None) as cluster, Client(cluster):
            for kind, (sand_path, clay_path) in pairs.items():
                start = time.perf_counter()
                chunks = (1, 2048, 2048)
                texture = grainmap.texture_map(rioxarray.open_rasterio(sand_path, chunks=chunks),
                                               rioxarray.open_rasterio(clay_path, chunks=chunks),
                                               units="g/kg" if kind == "gkg" else None)
                counts = [da.bincount(layer.data.ravel().astype(np.int64), minlength=256)
                          for layer in (texture.texture_class,)]
                counts = da.compute(*counts)
                seconds = time.perf_counter() - start
                print(f"{kind:>4} dask, {workers} worker(s): {seconds:6.2f} s, "
                      f"{args.size * args.size / seconds / 1e6:5.1f} M pixels/s "
                      f"({int(counts[0][0])} of unknown texture)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--size", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--work", default=None)
    parser.add_argument("--python-rows", type=int, default=1000)
    parser.add_argument("--skip", default="")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.work = os.path.abspath(args.work or os.path.join(args.build, "bench", "maps"))
    args.map_walls = {}
    skip = set(filter(None, args.skip.split(",")))
    print(f"load before: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    pairs = make_pairs(args.work, args.size)
    program_runs(args, pairs)
    if "python" not in skip:
        python_way(args, pairs)
    if "dask" not in skip:
        dask_runs(args, pairs)
    print(f"load after: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
