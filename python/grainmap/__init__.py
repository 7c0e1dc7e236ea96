"""grainmap's texture classes and sample reader on numpy arrays.

The twelve texture classes of the Portuguese soil texture triangle, decided exactly as the
grainmap program decides them: every class whose polygon holds a point or has it on its
boundary, on the values as grainmap stores them (single precision). classify and memberships
take pandas Series too (the result keeps their index), and classify(..., categorical=True)
gives the labels as a pandas Categorical; only that imports pandas.

    >>> import numpy as np, grainmap
    >>> labels = grainmap.classify(np.array([40.0, 45.0, 60.0]), np.array([20.0, 27.0, 60.0]))
    >>> labels.tolist()
    ['franco limoso', 'franco/franco limoso/franco argiloso', 'unknown texture']
    >>> grainmap.memberships(45, 27) == 1 << 3 | 1 << 5 | 1 << 8
    True
"""
from grainmap._grainmap import (
    CLASS_NAMES,
    Samples,
    __version__,
    class_polygons,
    fixed_field,
    read_samples,
)
from grainmap._tables import classify, memberships

__all__ = [
    "CLASS_NAMES",
    "Samples",
    "class_polygons",
    "classify",
    "fixed_field",
    "memberships",
    "read_samples",
]
