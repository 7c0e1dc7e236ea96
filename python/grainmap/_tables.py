"""classify and memberships for tables: pandas Series in, Series out, labels as a Categorical.

pandas stays optional. This module never imports it for numbers and arrays: a Series can only
exist once pandas is loaded, so a Series is recognised through sys.modules. Only
categorical=True imports pandas, and says plainly what is missing when it cannot.

Labels for a table are made from their codes (grainmap._grainmap._coded_labels): the codes of
the distinct labels that occur, worked out from the class bits, never a numpy str array as
wide as the longest label (1.6 GB for 10^7 points, where the codes take 10 MB).
"""
from __future__ import annotations

import sys
from typing import TYPE_CHECKING, Any, Literal, overload

import numpy as np

from grainmap import _grainmap

if TYPE_CHECKING:
    import numpy.typing as npt
    import pandas as pd

_PANDAS_NEEDED = (
    "classify(..., categorical=True) gives a pandas Categorical and needs pandas, which cannot "
    "be imported here ({reason}); install it (on Debian: apt-get install python3-pandas), or "
    "leave categorical out for a numpy str array of the labels")


def _import_pandas() -> Any:
    try:
        import pandas
    except ImportError as missing:
        raise ImportError(_PANDAS_NEEDED.format(reason=missing)) from missing
    return pandas


def _values(count: int) -> str:
    return f"{count} value" + ("" if count == 1 else "s")


def _shape_words(shape: tuple[int, ...]) -> str:
    """How many values a shape holds, in words: "is a single value", "has 3 values", "is 2 by 3"."""
    if not shape:
        return "is a single value"
    if len(shape) == 1:
        return "has " + _values(shape[0])
    return "is " + " by ".join(str(extent) for extent in shape)


def _series_values(series: Any, pandas: Any) -> Any:
    """The values of a Series as the module reads them; pandas' nullable numbers (Float64,
    Int64, ...) give NaN for their missing values, which lie in no class as NaN does."""
    dtype = series.dtype
    if isinstance(dtype, np.dtype):
        return series.to_numpy()
    types = pandas.api.types
    if types.is_numeric_dtype(dtype) and not types.is_bool_dtype(dtype):
        if series.hasnans:
            return series.to_numpy(dtype=np.float64, na_value=np.nan)
        return series.to_numpy(dtype=dtype.numpy_dtype)
    return series.to_numpy()  # objects: the module tells what they are when they are no numbers


class _Arguments:
    """sand and clay as the module reads them, and the index of the Series among them, which a
    result keeps (None when neither is a Series)."""

    def __init__(self, sand: Any, clay: Any) -> None:
        self.values = (sand, clay)
        self.index = None
        self.pandas = sys.modules.get("pandas")
        if self.pandas is None:
            return
        given = [(name, value) for name, value in (("sand", sand), ("clay", clay))
                 if isinstance(value, self.pandas.Series)]
        if not given:
            return
        if len(given) == 2 and not sand.index.equals(clay.index):
            raise ValueError(
                "sand and clay are Series with different indexes; give Series of one index (as "
                "the columns of one DataFrame are), or their values (to_numpy()) to pair them "
                "by position")
        self.series_name, series = given[0]
        self.index = series.index
        self.values = tuple(_series_values(value, self.pandas)
                            if isinstance(value, self.pandas.Series) else value
                            for value in (sand, clay))

    def kept_index(self, result: Any, shape: tuple[int, ...]) -> Any:
        """result as a Series of the index, when a Series was given."""
        if self.index is None:
            return result
        count = len(self.index)
        if shape != (count,):
            other = "clay" if self.series_name == "sand" else "sand"
            raise ValueError(
                f"{self.series_name} is a Series of {_values(count)} and the answer "
                f"{_shape_words(shape)}, which its index does not fit; give {other} as a single "
                f"value, as {_values(count)} or as a Series of the same index")
        return self.pandas.Series(result, index=self.index)


@overload
def classify(sand: pd.Series, clay: Any, *, categorical: bool = ...) -> pd.Series: ...
@overload
def classify(sand: Any, clay: pd.Series, *, categorical: bool = ...) -> pd.Series: ...
@overload
def classify(sand: npt.ArrayLike, clay: npt.ArrayLike, *,
             categorical: Literal[True]) -> pd.Categorical: ...
@overload
def classify(sand: float | int | np.floating | np.integer, clay: float | int | np.floating
             | np.integer, *, categorical: Literal[False] = ...) -> str: ...
@overload
def classify(sand: npt.ArrayLike, clay: npt.ArrayLike, *,
             categorical: Literal[False] = ...) -> npt.NDArray[np.str_]: ...
def classify(sand: Any, clay: Any, *, categorical: bool = False) -> Any:
    """The texture label of each point, as grainmap writes it in its report.

    sand, clay: numbers, sequences, numpy arrays or pandas Series of real numbers, of one shape
    or shapes that broadcast together. Each value is first stored in single precision as
    grainmap stores a sample: the nearest float32 (a value halfway between two float32s: the
    one grainmap stores for its shortest decimal text, its repr), rounded once from any real
    number, a Fraction or an integer beyond 64 bits too.

    Each label names every class that holds the point (on its boundary included), in the order
    of CLASS_NAMES, joined by "/" and cut at 41 characters as in the report; "unknown texture"
    where no class holds it, also for NaN, infinities and missing values. TypeError for values
    that are not real numbers, ValueError for shapes that do not broadcast.

    Returns, for numbers and arrays, a numpy str array of the broadcast shape, as wide as the
    longest label in it (scalars give a str); with categorical=True a pandas Categorical of the
    same labels (one-dimensional), whose categories are the distinct labels that occur, sorted,
    as pandas.Categorical(classify(sand, clay)) has them, but made without the str array: for
    10^7 points 10 MB of codes instead of 1.6 GB of text. categorical=True imports pandas,
    ImportError when it cannot.

    When sand or clay is a pandas Series, the result is a Series with its index: of str
    (object dtype, one str object per distinct label) or, with categorical=True, of the
    category dtype. Two Series must have one index; the other argument may also be a single
    value or a sequence of the same length. Missing values of pandas' nullable types (pd.NA)
    lie in no class, as NaN does.
    """
    arguments = _Arguments(sand, clay)
    if not categorical and arguments.index is None:
        return _grainmap.classify(*arguments.values)
    pandas = _import_pandas() if categorical else None
    codes, labels = _grainmap._coded_labels(*arguments.values)
    if categorical:
        if codes.ndim != 1:
            raise ValueError(f"a Categorical has one axis, and the answer for sand and clay "
                             f"{_shape_words(codes.shape)}; give one-dimensional values "
                             f"(ravel() makes them so)")
        result = pandas.Categorical.from_codes(codes, labels)
    else:
        # Every point of a label shares its one str object.
        result = np.array(labels, dtype=object).take(codes)
    return arguments.kept_index(result, codes.shape)


@overload
def memberships(sand: pd.Series, clay: Any) -> pd.Series: ...
@overload
def memberships(sand: Any, clay: pd.Series) -> pd.Series: ...
@overload
def memberships(sand: float | int | np.floating | np.integer,
                clay: float | int | np.floating | np.integer) -> np.uint16: ...
@overload
def memberships(sand: npt.ArrayLike, clay: npt.ArrayLike) -> npt.NDArray[np.uint16]: ...
def memberships(sand: Any, clay: Any) -> Any:
    """The classes that hold each point as a uint16 bit mask, bit i for CLASS_NAMES[i].

    The same arguments and the same decision as classify: 0 exactly where classify gives
    "unknown texture". Returns a numpy uint16 array of the broadcast shape (scalars give a
    numpy.uint16); when sand or clay is a pandas Series, a uint16 Series with its index.
    """
    arguments = _Arguments(sand, clay)
    masks = _grainmap.memberships(*arguments.values)
    return arguments.kept_index(masks, np.shape(masks))
