"""grainmap.texture_map against grainmap-map: rasters made here with rasterio, opened with
rioxarray as a user opens them, every pixel of both layers the same as the program's, eager and
under dask (threads here, a dask.distributed LocalCluster of processes in map_on_cluster.py).

Environment: GRAINMAP_MAP_EXECUTABLE, grainmap-map (the tests that compare with it are skipped
without it); PYTHONPATH finds the module in the build.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np

import grainmap
from readme_sections import run_readme_section

try:
    import rasterio
    import rioxarray
    import xarray
    from rasterio.crs import CRS
    from rasterio.transform import from_origin
except ImportError:
    rasterio = rioxarray = xarray = None
try:
    import dask.array as da
except ImportError:
    da = None

HERE = pathlib.Path(__file__).resolve().parent
MAP = os.environ.get("GRAINMAP_MAP_EXECUTABLE")
NEEDS_RASTERS = unittest.skipIf(rioxarray is None,
                                "needs rioxarray (python3-rioxarray, python3-rasterio)")
NEEDS_PROGRAM = unittest.skipIf(not MAP, "needs grainmap-map (built where GDAL is)")
# Every run of the program is bounded: a fault fails the test, never hangs the suite.
DEADLINE_S = 120


def write_raster(path, values, dtype, nodata=None, scale=None, unit=None, epsg=3035,
                 origin=(2_600_000, 2_200_000)):
    """A single-band GeoTIFF of `values` (rows, columns) in `dtype`, tiled as maps are."""
    values = np.asarray(values)
    profile = dict(driver="GTiff", width=values.shape[1], height=values.shape[0], count=1,
                   dtype=dtype, crs=CRS.from_epsg(epsg),
                   transform=from_origin(origin[0], origin[1], 250, 250), nodata=nodata)
    with rasterio.open(path, "w", **profile) as raster:
        raster.write(values.astype(dtype), 1)
        if scale is not None:
            raster.scales = (scale,)
        if unit is not None:
            raster.units = (unit,)


def read_band(path):
    with rasterio.open(path) as raster:
        return raster.read(1), raster.nodata


def decisive_values(count, rng):
    """Sand and clay: every vertex of every class and the middle of every edge, then values in
    and out of the triangle (negative, past 100), as float32."""
    sand, clay = [], []
    for polygon in grainmap.class_polygons():
        for a, b in zip(polygon, np.roll(polygon, -1, axis=0)):
            for point in (a, (a + b) / np.float32(2)):
                sand.append(point[0])
                clay.append(point[1])
    while len(sand) < count:
        sand.append(rng.uniform(-3, 103))
        clay.append(rng.uniform(-3, 103))
    return np.array(sand, np.float32), np.array(clay, np.float32)


@NEEDS_RASTERS
class TextureMapsAgainstTheProgram(unittest.TestCase):
    """texture_map on rasters opened with rioxarray gives grainmap-map's pixels."""

    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.dir = pathlib.Path(self.directory.name)
        rng = np.random.default_rng(27)
        sand, clay = decisive_values(60 * 45, rng)
        sand[-1], clay[-2] = np.nan, -9999  # no data
        self.float_pair = (sand.reshape(45, 60), clay.reshape(45, 60))
        tenths = np.arange(-10, 1011)
        self.gkg_pair = (tenths.reshape(1, -1), ((tenths * 7919) % 1021 - 10).reshape(1, -1))
        self.gkg_pair[0][0, 0] = -32768

    def tearDown(self):
        self.directory.cleanup()

    def run_program(self, *arguments):
        run = subprocess.run([MAP, *arguments], cwd=self.dir, capture_output=True, text=True,
                             timeout=DEADLINE_S)
        self.assertEqual(run.returncode, 0, run.stderr)
        return read_band(self.dir / arguments[-1])[0]

    def open(self, name, **options):
        return rioxarray.open_rasterio(self.dir / name, **options)

    def assertLayersEqual(self, texture, out):
        classes_path = str(out).replace(".tif", "-classes.tif")
        np.testing.assert_array_equal(np.asarray(texture.texture_class), read_band(out)[0])
        np.testing.assert_array_equal(np.asarray(texture.texture_classes),
                                      read_band(classes_path)[0])

    @NEEDS_PROGRAM
    def test_float_and_grams_per_kilogram_rasters_give_the_programs_pixels(self):
        write_raster(self.dir / "sand.tif", self.float_pair[0], "float32", nodata=-9999)
        write_raster(self.dir / "clay.tif", self.float_pair[1], "float32", nodata=-9999)
        write_raster(self.dir / "sand_gkg.tif", self.gkg_pair[0], "int16", nodata=-32768,
                     scale=0.1)
        write_raster(self.dir / "clay_gkg.tif", self.gkg_pair[1], "int16", nodata=-32768,
                     scale=0.1)
        write_raster(self.dir / "sand_unit.tif", self.gkg_pair[0], "int32", nodata=-32768,
                     unit="g/kg")
        write_raster(self.dir / "clay_unit.tif", self.gkg_pair[1], "int32", nodata=-32768,
                     unit="g/kg")
        for sand, clay, out in (("sand.tif", "clay.tif", "float.tif"),
                                ("sand_gkg.tif", "clay_gkg.tif", "gkg.tif"),
                                ("sand_unit.tif", "clay_unit.tif", "unit.tif")):
            with self.subTest(sand):
                self.run_program(sand, clay, "-o", out)
                texture = grainmap.texture_map(self.open(sand), self.open(clay))
                self.assertLayersEqual(texture, self.dir / out)
                self.assertEqual(texture.texture_class.dtype, np.uint8)
                self.assertEqual(texture.texture_classes.dtype, np.uint16)
                # Written with rioxarray: the same pixels, no data declared, the same grid.
                texture.texture_class.rio.to_raster(self.dir / "py.tif")
                texture.texture_classes.rio.to_raster(self.dir / "py-classes.tif")
                self.assertLayersEqual(texture, self.dir / "py.tif")
                with rasterio.open(self.dir / "py.tif") as written, \
                        rasterio.open(self.dir / out) as program:
                    self.assertEqual(written.nodata, 255)
                    self.assertEqual(written.transform, program.transform)
                    self.assertEqual(written.crs, program.crs)

    @NEEDS_PROGRAM
    @unittest.skipIf(da is None, "needs dask (python3-dask)")
    def test_dask_chunks_give_the_same_maps_lazily(self):
        write_raster(self.dir / "sand.tif", self.float_pair[0], "float32", nodata=-9999)
        write_raster(self.dir / "clay.tif", self.float_pair[1], "float32", nodata=-9999)
        self.run_program("sand.tif", "clay.tif", "-o", "map.tif")
        texture = grainmap.texture_map(self.open("sand.tif", chunks=(1, 16, 25)),
                                       self.open("clay.tif", chunks=(1, 20, 20)))
        self.assertIsInstance(texture.texture_class.data, da.Array)
        self.assertEqual(texture.texture_class.data.chunks[1], (25, 25, 10))
        self.assertLayersEqual(texture, self.dir / "map.tif")  # computed chunk by chunk
        texture.texture_class.rio.to_raster(self.dir / "lazy.tif", tiled=True)
        np.testing.assert_array_equal(read_band(self.dir / "lazy.tif")[0],
                                      read_band(self.dir / "map.tif")[0])

    @NEEDS_PROGRAM
    def test_on_a_dask_distributed_cluster_of_processes(self):
        try:
            import distributed  # noqa: F401
        except ImportError:
            self.skipTest("needs dask.distributed (python3-distributed)")
        run = subprocess.run([sys.executable, HERE / "map_on_cluster.py", MAP], cwd=self.dir,
                             capture_output=True, text=True, timeout=DEADLINE_S)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout, "the cluster's maps are grainmap-map's\n")

    def test_the_legend_and_the_units(self):
        write_raster(self.dir / "s.tif", [[345, 400]], "int16")
        write_raster(self.dir / "c.tif", [[200, 200]], "int16")
        texture = grainmap.texture_map(self.open("s.tif"), self.open("c.tif"), units="g/kg")
        # 34.5 % and 40 % sand, 20 % clay: franco limoso, then franco limoso's bit.
        self.assertEqual(texture.texture_class.values.tolist(), [[6, 6]])
        self.assertEqual(texture.texture_classes.values.tolist(), [[32, 32]])
        attrs = texture.texture_class.attrs
        self.assertEqual(attrs["_FillValue"], 255)
        self.assertEqual(attrs["category_names"][6], "franco limoso")
        self.assertEqual(attrs["category_names_english"][6], "silt loam")
        self.assertEqual(grainmap.TEXTURE_LEGEND[0], (0, "unknown texture",
                                                      "outside the triangle", "#000000"))
        self.assertEqual(texture.texture_classes.attrs["_FillValue"], 65535)
        self.assertEqual(list(texture.texture_class.coords), list(self.open("s.tif")
                                                                   .isel(band=0, drop=True).coords))


@NEEDS_RASTERS
@unittest.skipIf(da is None, "needs dask (python3-dask, python3-distributed)")
class ReadmeMaps(unittest.TestCase):
    """The Maps section's >>> example gives what the README shows, in a copy of examples/ in
    which its script has made the rasters."""

    def test_the_maps_section(self):
        try:
            from osgeo import gdal  # noqa: F401  (the script that makes the rasters)
        except ImportError:
            self.skipTest("needs GDAL's Python module (python3-gdal)")
        with tempfile.TemporaryDirectory() as directory:
            shutil.copy(HERE.parents[1] / "examples" / "make_rasters.py", directory)
            subprocess.run([sys.executable, "make_rasters.py"], cwd=directory, check=True,
                           capture_output=True, timeout=DEADLINE_S)
            examples, failures = run_readme_section("Maps", directory)
        self.assertGreater(examples, 3)
        self.assertEqual(failures, 0)


@NEEDS_RASTERS
class TextureMapRefusals(unittest.TestCase):
    """Rasters that do not fit raise with a message that says why."""

    def test_what_does_not_fit(self):
        with tempfile.TemporaryDirectory() as directory:
            path = pathlib.Path(directory)
            write_raster(path / "s.tif", np.full((2, 3), 40.0), "float32")
            write_raster(path / "wide.tif", np.full((2, 4), 20.0), "float32")
            write_raster(path / "wgs.tif", np.full((2, 3), 20.0), "float32", epsg=4326,
                         origin=(2_600_000, 2_200_000))
            write_raster(path / "metres.tif", np.full((2, 3), 20.0), "float32", unit="m")
            sand = rioxarray.open_rasterio(path / "s.tif")
            two_bands = xarray.concat([sand, sand], dim="band")
            cases = [
                ((sand, rioxarray.open_rasterio(path / "wide.tif")), {}, ValueError,
                 "sand and clay do not lie on the same grid: their sizes differ "
                 "(3 x 2 and 4 x 2 pixels)"),
                ((sand, rioxarray.open_rasterio(path / "wgs.tif")), {}, ValueError,
                 "their coordinate systems differ (EPSG:3035 and EPSG:4326)"),
                ((two_bands, sand), {}, ValueError,
                 "sand holds 2 bands; choose one (sand.sel(band=1))"),
                ((rioxarray.open_rasterio(path / "metres.tif"), sand), {}, ValueError,
                 "sand gives its unit as 'm', which grainmap does not know"),
                ((sand, sand), {"units": "ppm"}, ValueError, "unknown units 'ppm'"),
                ((np.zeros((2, 3)), sand), {}, TypeError, "sand is ndarray; give an "
                 "xarray.DataArray"),
                ((sand.astype(bool), sand), {}, TypeError, "sand holds pixels of dtype bool"),
            ]
            for arguments, options, error, message in cases:
                with self.subTest(message):
                    with self.assertRaises(error) as raised:
                        grainmap.texture_map(*arguments, **options)
                    self.assertIn(message, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
