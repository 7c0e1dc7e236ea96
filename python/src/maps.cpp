/*
 * Turns two raster blocks given as numpy arrays, with a scaling rule for each, into the two
 * texture class layers, and gives Python the unit names and the legend that go with them.
 * texture_layers_of is the main path: it brings both blocks to contiguous native arrays, compares
 * their shapes, reads the rules and allocates the results, then releases the interpreter lock and
 * hands plain spans to bindings::texture_layers. Work that makes or checks Python objects has to
 * come before that release. Nothing is kept from one call to the next.
 */
#include "python/src/maps.h"

#include <pybind11/numpy.h>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bindings/pixel_values.h"
#include "bindings/shared_work.h"
#include "bindings/texture_layers.h"
#include "common/ieee_arithmetic.h"

namespace grainmap::python {
namespace {

namespace py = pybind11;
using bindings::PixelType;

struct DtypePixels {
  char kind;  // numpy's dtype kind
  std::size_t size;
  PixelType type;
};

constexpr std::array<DtypePixels, 10> kDtypePixels{{
    {'i', 1, PixelType::Int8},
    {'u', 1, PixelType::UInt8},
    {'i', 2, PixelType::Int16},
    {'u', 2, PixelType::UInt16},
    {'i', 4, PixelType::Int32},
    {'u', 4, PixelType::UInt32},
    {'i', 8, PixelType::Int64},
    {'u', 8, PixelType::UInt64},
    {'f', 4, PixelType::Float32},
    {'f', 8, PixelType::Float64},
}};

// Kind and size must both match a row, so float16 ('f', 2) and truth values ('b', 1) find none and
// give nullopt. Byte order is not looked at here: the caller has to bring the array to native
// order first.
std::optional<PixelType> pixel_type_of(const py::dtype& dtype) {
  for (const DtypePixels& row : kDtypePixels) {
    if (row.kind == dtype.kind() && row.size == static_cast<std::size_t>(dtype.itemsize())) {
      return row.type;
    }
  }
  return std::nullopt;
}

bindings::PixelRule rule_of(const py::tuple& rule, const char* name) {
  // The size is checked first because the reads below index all four places. With nodata None the
  // rule keeps the nodata it was constructed with.
  if (rule.size() != 4)
    throw py::value_error(std::string(name) + "_rule: (scale, offset, units, nodata)");
  bindings::PixelRule pixel_rule;
  pixel_rule.scale = rule[0].cast<double>();
  pixel_rule.offset = rule[1].cast<double>();
  const std::string units = rule[2].cast<std::string>();
  const std::optional<Units> named = units_named(units);
  if (!named) throw py::value_error("unknown units '" + units + "' (percent, g/kg or fraction)");
  pixel_rule.units = *named;
  if (!rule[3].is_none()) pixel_rule.nodata = rule[3].cast<double>();
  if (!bindings::usable_rule(pixel_rule)) {
    throw py::value_error(std::string(name) + " has a scale or offset that is not a finite number");
  }
  return pixel_rule;
}

// A C-contiguous array of the machine's byte order, and its pixel type.
struct Pixels {
  py::array array;
  PixelType type;
};

Pixels pixels_of(const py::array& given, const char* name) {
  py::array array = py::array::ensure(given, py::array::c_style);
  // ensure gives an empty handle instead of raising when it cannot convert, so that test has to
  // come before dtype() is asked. An array in the other byte order, such as '>i2' on a
  // little-endian machine, is contiguous but not native; numpy then copies it into the machine's
  // order with its values unchanged.
  if (!array || !array.dtype().attr("isnative").cast<bool>()) {
    array = py::module_::import("numpy").attr("ascontiguousarray")(
        given, given.dtype().attr("newbyteorder")("="));
  }
  const std::optional<PixelType> type = pixel_type_of(array.dtype());
  if (!type) {
    throw py::type_error(std::string(name) + " holds pixels of dtype " +
                         py::str(array.dtype()).cast<std::string>() +
                         "; give a raster of integers or floats");
  }
  return {array, *type};
}

// The span borrows the array's memory, so the Pixels must outlive it. An int16 block of 2 by 3
// pixels gives 12 bytes.
std::span<const std::byte> bytes_of(const Pixels& pixels) {
  return {static_cast<const std::byte*>(pixels.array.data()),
          static_cast<std::size_t>(pixels.array.nbytes())};
}

py::tuple texture_layers_of(const py::array& sand, const py::tuple& sand_rule,
                            const py::array& clay, const py::tuple& clay_rule) {
  const IeeeArithmetic arithmetic;
  const Pixels sand_pixels = pixels_of(sand, "sand");
  const Pixels clay_pixels = pixels_of(clay, "clay");
  const std::vector<py::ssize_t> shape(sand_pixels.array.shape(),
                                       sand_pixels.array.shape() + sand_pixels.array.ndim());
  const std::vector<py::ssize_t> clay_shape(clay_pixels.array.shape(),
                                            clay_pixels.array.shape() + clay_pixels.array.ndim());
  // Comparing the vectors compares the number of axes as well as each length, so (6,) and (2, 3)
  // are refused although both hold six pixels. Unlike classify, nothing is broadcast here.
  if (shape != clay_shape) throw py::value_error("sand and clay are blocks of different shapes");
  const bindings::PixelRule sand_pixel_rule = rule_of(sand_rule, "sand");
  const bindings::PixelRule clay_pixel_rule = rule_of(clay_rule, "clay");
  // Both results are allocated while the interpreter lock is still held, since making a numpy
  // array needs it. The block below only reads and writes the memory of arrays that already exist.
  py::array_t<std::uint8_t> texture_class(shape);
  py::array_t<std::uint16_t> texture_classes(shape);
  {
    const py::gil_scoped_release unlocked;
    const bindings::PixelValues sand_values(sand_pixels.type, sand_pixel_rule);
    const bindings::PixelValues clay_values(clay_pixels.type, clay_pixel_rule);
    const auto count = static_cast<std::size_t>(texture_classes.size());
    bindings::texture_layers(
        {sand_values, bytes_of(sand_pixels), {}}, {clay_values, bytes_of(clay_pixels), {}},
        std::span(texture_class.mutable_data(), count),
        std::span(texture_classes.mutable_data(), count), bindings::threads_for(count));
  }
  return py::make_tuple(texture_class, texture_classes);
}

py::object units_of_unit_text(const std::string& text) {
  const std::optional<Units> units = bindings::units_of_unit_text(text);
  if (!units) return py::none();
  return py::str(std::string(bindings::name_of_units(*units)));
}

py::tuple texture_legend() {
  // A new tuple's slots are empty until they are set, so the loop has to fill every one before the
  // tuple is returned.
  py::tuple legend(bindings::kTextureLegend.size());
  for (std::size_t i = 0; i < bindings::kTextureLegend.size(); ++i) {
    const bindings::LegendRow& row = bindings::kTextureLegend[i];
    legend[i] = py::make_tuple(int{row.value}, std::string(row.portuguese),
                               std::string(row.english), std::string(row.colour));
  }
  return legend;
}

}  // namespace

// Has to be called while the module's py::options object is alive: these docstrings begin with
// their own signature, and pybind11 would otherwise put a generated one before it.
void add_map_functions(py::module_& module) {
  module.def("_texture_layers", &texture_layers_of, py::arg("sand"), py::arg("sand_rule"),
             py::arg("clay"), py::arg("clay_rule"),
             "_texture_layers(sand, sand_rule, clay, clay_rule)\n\nThe texture class (uint8) "
             "and texture classes (uint16) of two raster blocks of one shape, each pixel as "
             "grainmap-map decides it; a rule is (scale, offset, units, nodata or None).");
  module.def("_units_of_unit_text", &units_of_unit_text, py::arg("text"),
             "_units_of_unit_text(text)\n\nThe units a raster's unit text names (\"percent\", "
             "\"g/kg\", \"fraction\"), or None when grainmap-map does not know it.");
  module.def("_texture_legend", &texture_legend,
             "_texture_legend()\n\nThe texture class layer's values 0 to 12 as (value, "
             "Portuguese name, English name, \"#rrggbb\" colour).");
}

}  // namespace grainmap::python
