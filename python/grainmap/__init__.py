"""grainmap's texture classes and sample reader on numpy arrays.

The twelve texture classes of the Portuguese soil texture triangle, decided exactly as the
grainmap program decides them: every class whose polygon holds a point or has it on its
boundary, on the values as grainmap stores them (single precision). classify and memberships
take pandas Series too (the result keeps their index), and classify(..., categorical=True)
gives the labels as a pandas Categorical; only that imports pandas. texture_map makes the
texture map of sand and clay rasters (xarray DataArrays, lazily under dask).

    >>> import numpy as np, grainmap
    >>> labels = grainmap.classify(np.array([40.0, 45.0, 60.0]), np.array([20.0, 27.0, 60.0]))
    >>> labels.tolist()
    ['franco limoso', 'franco/franco limoso/franco argiloso', 'unknown texture']
    >>> grainmap.memberships(45, 27) == 1 << 3 | 1 << 5 | 1 << 8
    True
"""
from __future__ import annotations

import collections
import os

from grainmap import _grainmap
from grainmap._grainmap import CLASS_NAMES, __version__, class_polygons, fixed_field
from grainmap._maps import TEXTURE_LEGEND, TextureMap, texture_map
from grainmap._table import TableWarning, read_table
from grainmap._tables import classify, memberships


class Samples(collections.namedtuple("Samples", ["sand", "clay", "ok"])):
    """Samples(sand, clay, ok): what read_samples gives.

    float32 arrays sand and clay and bool array ok, one element per line of grainmap's report.
    A named tuple: unpack it (sand, clay, ok = ...), or take a field by its name as an
    attribute (samples.sand) or as a key (samples["sand"]).
    """

    __slots__ = ()

    def __getitem__(self, key):
        if isinstance(key, str):
            if key not in self._fields:
                raise KeyError(key)
            return getattr(self, key)
        return super().__getitem__(key)


def read_samples(path: str | bytes | os.PathLike) -> Samples:
    """Reads a sample file exactly as grainmap reads it.

    Free form, as grainmap reads it: blanks, tabs, commas and line ends as separators, null
    values, repeats, slashes, pairs, exponents with E, D or Q, CR LF or LF line ends, a last
    line without line end, a line holding only Ctrl-Z as the end.

    path: str, bytes or os.PathLike.

    Returns Samples(sand, clay, ok): one element per line of the report that grainmap writes for
    the file, in order. sand and clay are float32 arrays of the values as grainmap stores them;
    ok is a bool array, False where grainmap writes its error line for a record that cannot be
    read as two numbers, and there sand and clay hold 0.0. A sample cut off by the end of the
    file has no element, as it has no report line.

    Raises OSError (FileNotFoundError, PermissionError, IsADirectoryError, ...) with the
    operating system's error number and text and the file name when the file cannot be opened
    or read.
    """
    return Samples(*_grainmap._read_sample_columns(path))

__all__ = [
    "CLASS_NAMES",
    "Samples",
    "TEXTURE_LEGEND",
    "TextureMap",
    "TableWarning",
    "class_polygons",
    "classify",
    "fixed_field",
    "memberships",
    "read_samples",
    "texture_map",
    "read_table",
]
