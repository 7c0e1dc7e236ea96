// _read_table_columns(path, delimiter, decimal, units, sand, coarse_sand, fine_sand, silt,
// clay, id): a table file read with the table reader (bindings/table_columns.h), in columns.
//
// Each option is None (not given), a str, or for a column an int, its number from 1. Returns a
// dict: "line" (int64), "id" (a list of str, or None without an id column), "sand", "clay"
// (float32, NaN for a row without a class), "silt" (float32, NaN where not read; None without
// a silt column), "texture" and "texture_en" (lists of str, None for a row without a class;
// one str object for each set of classes), "findings" (the finding lines, without their line
// end, the file named as given) and "columns" (which columns were taken, in plain words).
// OSError with the host's reason when the file cannot be opened or read; ValueError with the
// reader's message for a table whose columns are not found, or an option it does not take.
#include "python/src/table_columns.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "bindings/table_columns.h"
#include "common/ieee_arithmetic.h"
#include "host/error_text.h"
#include "texture/class_names.h"

namespace grainmap::python {
namespace {

namespace py = pybind11;

// An option's text: "" for None, the digits of an int, a str as it is.
std::string option_text(py::handle value, const char* name) {
  if (value.is_none()) return {};
  if (py::isinstance<py::bool_>(value)) {
    throw py::type_error(std::string(name) + " must be a str or an int, not a bool");
  }
  if (py::isinstance<py::int_>(value)) {
    const long long number = value.cast<long long>();
    if (number < 1) throw py::value_error(std::string(name) + " numbers columns from 1");
    return std::to_string(number);
  }
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  throw py::type_error(std::string(name) + " must be a str or an int, not " +
                       py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
}

// A float column as numpy float32, NaN where the value was not read.
py::array_t<float> float_column(const std::vector<float>& values,
                                const std::vector<std::uint8_t>& read) {
  py::array_t<float> column(static_cast<py::ssize_t>(values.size()));
  float* const out = column.mutable_data();
  for (std::size_t i = 0; i < values.size(); ++i) {
    out[i] = read[i] != 0 ? values[i] : std::numeric_limits<float>::quiet_NaN();
  }
  return column;
}

// The texture cells of every row, one str object for each set of classes.
py::list texture_column(const bindings::TableColumns& columns, const ClassNames& names,
                        std::string_view unknown) {
  std::map<ClassRows, py::str> made;
  py::list texture(columns.classes.size());
  for (std::size_t i = 0; i < columns.classes.size(); ++i) {
    if (columns.ok[i] == 0) {
      texture[i] = py::none();
      continue;
    }
    const ClassRows rows = columns.classes[i];
    auto found = made.find(rows);
    if (found == made.end()) {
      found = made.emplace(rows, py::str(joined_class_names(rows, names, unknown))).first;
    }
    texture[i] = found->second;
  }
  return texture;
}

py::dict read_table_columns_of(py::handle path, py::handle delimiter, py::handle decimal,
                               py::handle units, py::handle sand, py::handle coarse_sand,
                               py::handle fine_sand, py::handle silt, py::handle clay,
                               py::handle id) {
  const IeeeArithmetic arithmetic;
  const py::module_ os = py::module_::import("os");
  const py::object name = os.attr("fspath")(path);
  const std::string encoded = os.attr("fsencode")(name).cast<std::string>();
  const bindings::TableOptionsRead options = bindings::table_options(
      {option_text(delimiter, "delimiter"), option_text(decimal, "decimal"),
       option_text(units, "units"), option_text(sand, "sand"),
       option_text(coarse_sand, "coarse_sand"), option_text(fine_sand, "fine_sand"),
       option_text(silt, "silt"), option_text(clay, "clay"), option_text(id, "id")});
  if (!options.error.empty()) throw py::value_error(options.error);
  bindings::TableColumns columns;
  {
    const py::gil_scoped_release unlocked;
    columns = bindings::read_table_columns(encoded, options.options);
  }
  if (columns.failure.failed()) {
    const std::string_view text = host::error_text(columns.failure);
    PyErr_SetObject(
        PyExc_OSError,
        py::make_tuple(columns.failure.number, py::str(text.data(), text.size()), name).ptr());
    throw py::error_already_set();
  }
  if (columns.layout_failure != table::LayoutFailure::None) throw py::value_error(columns.message);
  const std::string shown_name = py::str(name).cast<std::string>();
  py::list findings;
  for (const table::Finding& finding : columns.findings) {
    std::string line = table::finding_line(shown_name, finding);
    line.pop_back();  // its LF
    findings.append(py::str(line));
  }
  py::array_t<std::int64_t> line(static_cast<py::ssize_t>(columns.line.size()));
  for (std::size_t i = 0; i < columns.line.size(); ++i) {
    line.mutable_data()[i] = static_cast<std::int64_t>(columns.line[i]);
  }
  py::dict result;
  result["line"] = line;
  py::list ids;
  for (const std::string& text : columns.id) ids.append(py::str(text));
  result["id"] = columns.has_id ? py::object(ids) : py::object(py::none());
  result["sand"] = float_column(columns.sand, columns.ok);
  result["clay"] = float_column(columns.clay, columns.ok);
  result["silt"] = columns.has_silt ? py::object(float_column(columns.silt, columns.silt_ok))
                                    : py::object(py::none());
  result["texture"] = texture_column(columns, kPortugueseClassNames, kUnknownTextureName);
  result["texture_en"] = texture_column(columns, kEnglishClassNames, kEnglishUnknownTexture);
  result["findings"] = findings;
  result["columns"] = py::str(columns.columns);
  return result;
}

constexpr const char* kReadTableColumnsDoc =
    R"doc(_read_table_columns(path, delimiter, decimal, units, sand, coarse_sand, fine_sand, silt, clay, id)

A table file read with grainmap's table reader, in columns: a dict of line, id, sand, clay,
silt, texture, texture_en, findings and columns; grainmap.read_table makes a DataFrame of it.
OSError when the file cannot be opened or read, ValueError when its columns are not found.)doc";

}  // namespace

void register_table_functions(py::module_& module) {
  module.def("_read_table_columns", &read_table_columns_of, py::arg("path"), py::arg("delimiter"),
             py::arg("decimal"), py::arg("units"), py::arg("sand"), py::arg("coarse_sand"),
             py::arg("fine_sand"), py::arg("silt"), py::arg("clay"), py::arg("id"),
             kReadTableColumnsDoc);
}

}  // namespace grainmap::python
