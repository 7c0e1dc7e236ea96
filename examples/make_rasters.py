#!/usr/bin/python3
"""Makes the example rasters of the README's Maps section: sand.tif and clay.tif, 240 x 160
pixels of 250 m (ETRS89 / LAEA Europe), in g/kg as int16, as soil maps keep them: sand rising
from west to east, clay from south to north, with hills in both, and a lake of no data."""
import numpy as np
from osgeo import gdal, osr

WIDTH, HEIGHT = 240, 160
NODATA = -32768

gdal.UseExceptions()
y, x = np.mgrid[0:HEIGHT, 0:WIDTH].astype(np.float64)
sand = 8 + 84 * x / WIDTH + 6 * np.sin(x / 9) * np.cos(y / 11)
clay = (100 - sand) * (0.12 + 0.7 * (1 - y / HEIGHT) + 0.06 * np.sin(x / 7 + y / 13))
lake = ((x - 170) / 22) ** 2 + ((y - 50) / 14) ** 2 < 1
crs = osr.SpatialReference()
crs.ImportFromEPSG(3035)
for name, percent in (("sand.tif", sand), ("clay.tif", clay)):
    grams_per_kilogram = np.rint(percent * 10).astype(np.int16)
    grams_per_kilogram[lake] = NODATA
    raster = gdal.GetDriverByName("GTiff").Create(name, WIDTH, HEIGHT, 1, gdal.GDT_Int16,
                                                  ["TILED=YES", "COMPRESS=DEFLATE"])
    raster.SetGeoTransform([2_700_000, 250, 0, 2_100_000, 0, -250])
    raster.SetSpatialRef(crs)
    band = raster.GetRasterBand(1)
    band.SetNoDataValue(NODATA)
    band.SetUnitType("g/kg")
    band.WriteArray(grams_per_kilogram)
    raster = None
print(f"sand.tif and clay.tif: {WIDTH} x {HEIGHT} pixels of 250 m, in g/kg, a lake of no data")
