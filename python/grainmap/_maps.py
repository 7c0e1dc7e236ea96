"""texture_map: sand and clay rasters, as xarray DataArrays, to the two layers of a texture map.

Every pixel is stored and classified by the same C++ as grainmap-map's (grainmap._grainmap.
_texture_layers), so a map written with rioxarray holds grainmap-map's pixels. A DataArray that
holds a dask array is mapped lazily, chunk by chunk (dask.array.map_blocks), so that a map
larger than memory runs on any of dask's schedulers, a dask.distributed cluster among them.
xarray is imported only by texture_map itself; dask only when a raster holds a dask array.
"""
from __future__ import annotations

import collections
import sys
from typing import Any

import numpy as np

from grainmap import _grainmap

TEXTURE_LEGEND: tuple[tuple[int, str, str, str], ...] = _grainmap._texture_legend()
"""The texture class layer's values 0 to 12: (value, Portuguese name, English name, colour)."""

_NO_DATA_CLASS = 255
_NO_DATA_CLASSES = 65535


class TextureMap(collections.namedtuple("TextureMap", ["texture_class", "texture_classes"])):
    """TextureMap(texture_class, texture_classes): what texture_map gives.

    texture_class: a uint8 DataArray, the first class that holds each pixel (1 to 12 in the
    order of CLASS_NAMES), 0 for unknown texture, 255 for no data. texture_classes: a uint16
    DataArray, bit k-1 set for every class k that holds the pixel, 0 for unknown texture,
    65535 for no data. Both have the coordinates of the rasters (a rioxarray spatial_ref among
    them), their no-data value as _FillValue, and the legend in their attributes.
    """

    __slots__ = ()


def _two_dimensional(raster: Any, name: str, xarray: Any) -> Any:
    if not isinstance(raster, xarray.DataArray):
        raise TypeError(f"{name} is {type(raster).__name__}; give an xarray.DataArray "
                        "(rioxarray.open_rasterio opens a raster as one)")
    if "band" in raster.dims:
        if raster.sizes["band"] != 1:
            raise ValueError(f"{name} holds {raster.sizes['band']} bands; choose one "
                             f"({name}.sel(band=1))")
        raster = raster.isel(band=0, drop=True)
    if raster.ndim != 2:
        raise ValueError(f"{name} has {raster.ndim} dimensions {raster.dims}; give a raster of "
                         "rows and columns")
    return raster


def _crs_of(raster: Any) -> Any:
    accessor = getattr(raster, "rio", None)
    return None if accessor is None else accessor.crs


def _grid_difference(sand: Any, clay: Any) -> str:
    differences = []
    if sand.shape != clay.shape:
        differences.append(f"their sizes differ ({sand.shape[1]} x {sand.shape[0]} and "
                           f"{clay.shape[1]} x {clay.shape[0]} pixels)")
    elif sand.dims != clay.dims or any(
            not np.array_equal(sand[dim].values, clay[dim].values)
            for dim in sand.dims if dim in sand.coords or dim in clay.coords):
        differences.append("their coordinates differ")
    if _crs_of(sand) != _crs_of(clay):
        differences.append(f"their coordinate systems differ ({_crs_of(sand)} and "
                           f"{_crs_of(clay)})")
    return "; ".join(differences)


def _rule(raster: Any, name: str, units: str | None) -> tuple[float, float, str, Any]:
    """(scale, offset, units, nodata) of a raster as rioxarray opens it by default
    (mask_and_scale=False): its own pixels, with scale_factor, add_offset and _FillValue in
    its attributes."""
    attrs = raster.attrs
    if units is None:
        unit_text = str(attrs.get("units", ""))
        units = _grainmap._units_of_unit_text(unit_text)
        if units is None:
            raise ValueError(f"{name} gives its unit as {unit_text!r}, which grainmap does not "
                             "know; give units='percent', 'g/kg' or 'fraction'")
    nodata = attrs.get("_FillValue")
    return (float(attrs.get("scale_factor", 1.0)), float(attrs.get("add_offset", 0.0)), units,
            None if nodata is None else float(nodata))


def _stacked_layers(sand: np.ndarray, clay: np.ndarray, sand_rule: tuple,
                    clay_rule: tuple) -> np.ndarray:
    """Both layers of one block, stacked as uint16 along a new first axis."""
    texture_class, texture_classes = _grainmap._texture_layers(sand, sand_rule, clay, clay_rule)
    return np.stack([texture_class.astype(np.uint16), texture_classes])


def _layers(sand: Any, clay: Any, sand_rule: tuple, clay_rule: tuple) -> tuple[Any, Any]:
    dask_array = sys.modules.get("dask.array")
    lazy = dask_array is not None and any(
        isinstance(data, dask_array.Array) for data in (sand, clay))
    if not lazy:
        return _grainmap._texture_layers(np.asarray(sand), sand_rule, np.asarray(clay), clay_rule)
    sand = dask_array.asarray(sand)
    clay = dask_array.asarray(clay).rechunk(sand.chunks)
    stacked = dask_array.map_blocks(_stacked_layers, sand, clay, sand_rule, clay_rule,
                                    dtype=np.uint16, new_axis=0,
                                    chunks=((2,),) + sand.chunks)
    return stacked[0].astype(np.uint8), stacked[1]


def _attributes(long_name: str, nodata: int, legend: bool) -> dict[str, Any]:
    attrs: dict[str, Any] = {"long_name": long_name, "_FillValue": nodata}
    if legend:
        attrs["category_names"] = [row[1] for row in TEXTURE_LEGEND]
        attrs["category_names_english"] = [row[2] for row in TEXTURE_LEGEND]
        attrs["colours"] = [row[3] for row in TEXTURE_LEGEND]
    else:
        attrs["class_bits"] = [f"{row[1]} ({row[2]})" for row in TEXTURE_LEGEND[1:]]
    return attrs


def texture_map(sand: Any, clay: Any, *, units: str | None = None) -> TextureMap:
    """The texture map of a sand and a clay raster, every pixel as grainmap-map decides it.

    sand, clay: xarray.DataArrays on the same grid (the same shape, coordinates and, where
    rioxarray gives one, coordinate system), as rioxarray.open_rasterio opens single-band
    rasters (a band dimension of size 1 is dropped); of any integer or float dtype, holding
    numpy or dask arrays.

    Each pixel stands for its value times the attribute scale_factor plus add_offset, in the
    raster's units, and is stored as grainmap stores the decimal text of that quantity in
    percent, rounded once: an integer pixel is its integer, a float pixel its shortest decimal
    text, the scale and offset their shortest decimal texts (345 g/kg with scale 0.1 is 34.5
    exactly). Pixels equal to the attribute _FillValue, and NaN, are no data. These are the
    pixels as rioxarray opens a raster by default (mask_and_scale=False); a DataArray that is
    already masked and scaled holds float products of the scale instead, taken as they are.

    units: "percent", "g/kg" or "fraction" for both rasters; None (the default) takes each
    raster's attribute units (none, "%" or "percent", "g/kg" or "g kg-1", "fraction").

    Returns TextureMap(texture_class, texture_classes): DataArrays of the rasters' two
    dimensions and coordinates (uint8 and uint16; see TextureMap), lazy where a raster holds a
    dask array: nothing is computed until they are (compute, or rio.to_raster), one chunk at a
    time. Written with rioxarray, their pixels are grainmap-map's.

    Raises TypeError for what is not a DataArray or holds no numbers, and ValueError for rasters
    of several bands, on different grids, or of a unit grainmap does not know, each with a
    message that says which.
    """
    import xarray

    sand = _two_dimensional(sand, "sand", xarray)
    clay = _two_dimensional(clay, "clay", xarray)
    difference = _grid_difference(sand, clay)
    if difference:
        raise ValueError(f"sand and clay do not lie on the same grid: {difference}")
    if units is not None and _grainmap._units_of_unit_text(units) != units:
        raise ValueError(f"unknown units {units!r}; give 'percent', 'g/kg' or 'fraction'")
    texture_class, texture_classes = _layers(sand.data, clay.data, _rule(sand, "sand", units),
                                             _rule(clay, "clay", units))
    coords = {name: coord for name, coord in sand.coords.items()}
    layers = []
    for data, name, nodata, legend in ((texture_class, "texture_class", _NO_DATA_CLASS, True),
                                       (texture_classes, "texture_classes", _NO_DATA_CLASSES,
                                        False)):
        layers.append(xarray.DataArray(data, dims=sand.dims, coords=coords, name=name,
                                       attrs=_attributes(name.replace("_", " "), nodata,
                                                         legend)))
    return TextureMap(*layers)
