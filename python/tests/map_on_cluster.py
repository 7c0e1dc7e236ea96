"""A texture map made on a dask.distributed LocalCluster of two worker processes, held to
grainmap-map's maps of the same rasters: run by test_maps.py as a script of its own, since the
cluster's workers start the interpreter again (and the test runner's main module must not run
in them).

    map_on_cluster.py GRAINMAP_MAP   (in a folder it may write; prints one line when equal)
"""
import subprocess
import sys

import numpy as np
import rasterio
import rioxarray
from dask.distributed import Client, LocalCluster
from rasterio.crs import CRS
from rasterio.transform import from_origin

import grainmap


def write_raster(path, values):
    profile = dict(driver="GTiff", width=values.shape[1], height=values.shape[0], count=1,
                   dtype="int16", crs=CRS.from_epsg(3035), nodata=-32768, tiled=True,
                   blockxsize=64, blockysize=64, transform=from_origin(2_600_000, 2_200_000, 250, 250))
    with rasterio.open(path, "w", **profile) as raster:
        raster.write(values, 1)
        raster.scales = (0.1,)


def main():
    rng = np.random.default_rng(4)
    write_raster("sand.tif", rng.integers(-20, 1020, (300, 200), dtype=np.int16))
    write_raster("clay.tif", rng.integers(-20, 1020, (300, 200), dtype=np.int16))
    subprocess.run([sys.argv[1], "sand.tif", "clay.tif", "-o", "map.tif"], check=True, timeout=120)
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster):
        texture = grainmap.texture_map(rioxarray.open_rasterio("sand.tif", chunks=(1, 64, 64)),
                                       rioxarray.open_rasterio("clay.tif", chunks=(1, 64, 64)))
        texture_class = texture.texture_class.compute()
        texture_classes = texture.texture_classes.compute()
    with rasterio.open("map.tif") as first, rasterio.open("map-classes.tif") as all_classes:
        same = (np.array_equal(texture_class.values, first.read(1)) and
                np.array_equal(texture_classes.values, all_classes.read(1)))
    print("the cluster's maps are grainmap-map's" if same else "the cluster's maps differ")


if __name__ == "__main__":
    main()
