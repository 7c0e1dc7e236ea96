// The Python module's table reader: grainmap._grainmap._read_table_columns, from which
// grainmap.read_table (grainmap/_table.py) makes a pandas DataFrame.
#pragma once

#include <pybind11/pybind11.h>

namespace grainmap::python {

void register_table_functions(pybind11::module_& module);

}  // namespace grainmap::python
