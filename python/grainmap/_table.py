"""grainmap.read_table: spreadsheet tables of samples as pandas DataFrames, read with grainmap's
own table reader (the one grainmap-table uses)."""
from __future__ import annotations

import os
import warnings


from grainmap import _grainmap

_Column = str | int | None


class TableWarning(UserWarning):
    """What read_table found in a table: cells it could not read, sums far from 100.

    One warning for a table, naming how many findings there are and the first; the DataFrame's
    attrs["findings"] holds them all.
    """


def read_table(
    path: str | bytes | os.PathLike,
    *,
    delimiter: str | None = None,
    decimal: str | None = None,
    units: str | None = None,
    sand: _Column = None,
    coarse_sand: _Column = None,
    fine_sand: _Column = None,
    silt: _Column = None,
    clay: _Column = None,
    id: _Column = None,  # noqa: A002 (the option's name, as grainmap-table's --id)
):
    """Reads a table of soil samples as a spreadsheet saves it, with grainmap's table reader.

    The table is read as grainmap-table reads it: ";", "," or tabs between cells (found from
    the header row), decimal points or commas (found from the numbers), quoted cells, UTF-8 or
    UTF-16; its columns found by their names in Portuguese or English (areia, sand; areia
    grossa and areia fina, added; limo, silte, silt; argila, clay; amostra, sample, id), with
    case, accents, units and blanks ignored. Each value is stored as grainmap stores the same
    number written with a point, and classified as grainmap classifies it.

    The options are grainmap-table's: delimiter (";", ",", "tab"), decimal ("point",
    "comma"), units ("percent", the default, "g/kg", "fraction"), and the columns sand,
    coarse_sand and fine_sand, silt, clay and id, each a header name or a column's number from 1.

    Returns a pandas DataFrame with one row for each row of samples, in order: line (the row's
    first line in the file), id (the id cell's text; None without an id column), sand, silt
    (where the table has a silt column) and clay as grainmap stores them (float32; NaN for a
    row without a class, and for a silt cell that could not be read), texture (the Portuguese
    names of the sample's classes joined by "/", never cut, or "unknown texture") and
    texture_en (the English names, or "outside the triangle"), both None for a row without a
    class. attrs["findings"] holds the findings as grainmap-table writes them
    ("FILE:LINE: error: ..."), attrs["columns"] the columns taken; a table with findings
    gives one TableWarning.

    Raises OSError (FileNotFoundError, PermissionError, ...) when the file cannot be opened or
    read, and ValueError with the reader's message (which lists the header's columns) when its
    sand or clay column is not found, or an option is not one it takes. Needs pandas (Debian's
    python3-pandas).
    """
    try:
        import pandas as pd
    except ImportError as missing:
        raise ImportError("grainmap.read_table needs pandas (Debian: python3-pandas)") from missing
    columns = _grainmap._read_table_columns(
        path, delimiter, decimal, units, sand, coarse_sand, fine_sand, silt, clay, id
    )
    count = len(columns["line"])
    frame = {
        "line": columns["line"],
        "id": columns["id"] if columns["id"] is not None else [None] * count,
        "sand": columns["sand"],
    }
    if columns["silt"] is not None:
        frame["silt"] = columns["silt"]
    frame["clay"] = columns["clay"]
    frame["texture"] = pd.Series(columns["texture"], dtype=object)
    frame["texture_en"] = pd.Series(columns["texture_en"], dtype=object)
    table = pd.DataFrame(frame)
    table.attrs["findings"] = columns["findings"]
    table.attrs["columns"] = columns["columns"]
    findings = columns["findings"]
    if findings:
        more = f" (and {len(findings) - 1} more)" if len(findings) > 1 else ""
        warnings.warn(f"{findings[0]}{more}", TableWarning, stacklevel=2)
    return table


__all__ = ["TableWarning", "read_table"]
