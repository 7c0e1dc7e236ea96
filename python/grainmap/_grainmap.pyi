"""grainmap's texture classes and sample reader on numpy arrays."""
import os
from typing import overload

import numpy as np
import numpy.typing as npt

__version__: str

CLASS_NAMES: tuple[str, ...]
"""The twelve class names, in table order: bit i of memberships() is CLASS_NAMES[i]."""

_Real = float | int | np.floating | np.integer
_Values = npt.ArrayLike
_Path = str | bytes | os.PathLike[str] | os.PathLike[bytes]

@overload
def classify(sand: _Real, clay: _Real) -> str: ...
@overload
def classify(sand: _Values, clay: _Values) -> npt.NDArray[np.str_]: ...
def classify(sand: _Values, clay: _Values) -> npt.NDArray[np.str_] | str:
    """The texture label of each point, as grainmap writes it in its report.

    sand, clay: numbers, sequences or numpy arrays of real numbers, of one shape or shapes that
    broadcast together. Each value is first stored in single precision as grainmap stores a
    sample: the nearest float32 (a value halfway between two float32s: the one grainmap stores
    for its shortest decimal text, its repr), rounded once from any real number, a Fraction or
    an integer beyond 64 bits too.

    Returns a str array of the broadcast shape: the names of every class that holds the point
    (on its boundary included), in the order of CLASS_NAMES, joined by "/" and cut at 41
    characters as in the report; "unknown texture" where no class holds it, also for NaN and
    infinities. Scalars give a str. TypeError for values that are not real numbers, ValueError
    for shapes that do not broadcast.
    """

@overload
def memberships(sand: _Real, clay: _Real) -> np.uint16: ...
@overload
def memberships(sand: _Values, clay: _Values) -> npt.NDArray[np.uint16]: ...
def memberships(sand: _Values, clay: _Values) -> npt.NDArray[np.uint16] | np.uint16:
    """The classes that hold each point as a uint16 bit mask, bit i for CLASS_NAMES[i].

    The same arguments and the same decision as classify: 0 exactly where classify gives
    "unknown texture". Scalars give a numpy.uint16.
    """

def _coded_labels(
    sand: _Values, clay: _Values
) -> tuple[npt.NDArray[np.int8] | npt.NDArray[np.int16], tuple[str, ...]]:
    """The labels classify gives as (codes, labels), the codes and categories of a Categorical.

    codes: int8 (int16 from 127 labels on) of the broadcast shape, the place of each point's
    label in labels; labels: the distinct labels that occur, sorted. No str array is made.
    """

@overload
def fixed_field(values: _Real) -> str: ...
@overload
def fixed_field(values: _Values) -> npt.NDArray[np.str_]: ...
def fixed_field(values: _Values) -> npt.NDArray[np.str_] | str:
    """The 5-character field in which grainmap's report shows each value.

    Rounded to one decimal, an exact half away from zero, right-aligned: 40 gives " 40.0";
    "*****" when it does not fit, for subnormal values, infinities and NaN. A <U5 array of the
    shape of values; a scalar gives a str.
    """

def class_polygons() -> list[npt.NDArray[np.float32]]:
    """Each class's polygon, in the order of CLASS_NAMES: (n, 2) float32 arrays of (sand, clay)."""

def _read_sample_columns(
    path: _Path,
) -> tuple[npt.NDArray[np.float32], npt.NDArray[np.float32], npt.NDArray[np.bool_]]:
    """A sample file read as grainmap reads it, in columns: (sand, clay, ok)."""

def _read_table_columns(
    path: _Path,
    delimiter: str | None,
    decimal: str | None,
    units: str | None,
    sand: str | int | None,
    coarse_sand: str | int | None,
    fine_sand: str | int | None,
    silt: str | int | None,
    clay: str | int | None,
    id: str | int | None,
) -> dict[str, object]:
    """A table file read with grainmap's table reader, in columns: a dict of line, id, sand,
    clay, silt, texture, texture_en, findings and columns, which grainmap.read_table makes a
    DataFrame of."""
