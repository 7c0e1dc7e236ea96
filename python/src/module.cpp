// The Python module grainmap._grainmap: grainmap's classifier, fixed-point field and sample
// reader on numpy arrays. The package grainmap (grainmap/__init__.py) exports it.
//
// Every function it exports holds an IeeeArithmetic (common/ieee_arithmetic.h) from its first
// line: whatever modes another library has left in the interpreter's thread, the values are
// stored and classified in IEEE arithmetic, and the caller's modes are as they were when the
// function returns or raises.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/label_codes.h"
#include "bindings/point_classes.h"
#include "bindings/report_labels.h"
#include "bindings/sample_columns.h"
#include "bindings/shared_work.h"
#include "common/ieee_arithmetic.h"
#include "host/error_text.h"
#include "python/src/maps.h"
#include "python/src/point_arrays.h"
#include "python/src/table_columns.h"
#include "texture/class_names.h"
#include "texture/class_table.h"
#include "texture/classify_texture.h"
#include "texture/fixed_field.h"

namespace grainmap::python {
namespace {

using bindings::classes_of_stored_point;
using bindings::label_codes;
using bindings::LabelCodes;
using bindings::put_codes;
using bindings::report_label;
using bindings::share_among_threads;

// The sand and clay arguments of one call, broadcast together and stored as grainmap stores a
// sample.
class Points {
 public:
  // number_array refuses what is not numbers, sand before clay, and broadcast_shape then refuses
  // shapes that do not fit. Sand of shape (3, 1) with clay of shape (4,) gives (3, 4): the last
  // axis grows from 1 to 4, and each side repeats its values along the axis it lacks.
  Points(py::handle sand, py::handle clay)
      : sand_array_(number_array(sand, "sand")),
        clay_array_(number_array(clay, "clay")),
        shape_(broadcast_shape(sand_array_, "sand", clay_array_, "clay")),
        sand_(sand_array_, shape_),
        clay_(clay_array_, shape_) {}

  const Shape& shape() const { return shape_; }
  // The product of the extents: 1 for two scalars, whose shape is empty, and 0 as soon as one axis
  // has length 0.
  std::size_t count() const { return element_count(shape_); }
  // Borrowed, and valid only while this Points lives. The pointer may lead straight into the
  // caller's own numpy array, when that is already float32 in C order and of the broadcast shape;
  // otherwise it leads to converted values.
  const float* sand() const { return sand_.data(); }
  const float* clay() const { return clay_.data(); }

 private:
  // Members are initialised in the order declared here, and each of the later ones is built from
  // the earlier: the shape from both arrays, the stored values from an array and the shape. Keep
  // this order.
  py::array sand_array_;
  py::array clay_array_;
  Shape shape_;
  StoredValues sand_;
  StoredValues clay_;
};

// Writes one class mask per point, so `rows` must have room for points.count() elements. The
// caller must hold the interpreter lock, which is given up for the work and taken back on return.
// The threads need no lock among themselves, because each writes only the elements of its own
// range.
void find_rows(const Points& points, ClassRows* rows) {
  const float* const sand = points.sand();
  const float* const clay = points.clay();
  const py::gil_scoped_release unlocked;
  share_among_threads(points.count(), [=](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) rows[i] = classes_of_stored_point(sand[i], clay[i]);
  });
}

// The length of the longest report label among `rows`.
std::size_t longest_label(const std::vector<ClassRows>& rows) {
  std::atomic<std::size_t> longest{0};
  const py::gil_scoped_release unlocked;
  share_among_threads(rows.size(), [&](std::size_t begin, std::size_t end) {
    std::size_t here = 0;
    for (std::size_t i = begin; i < end; ++i) here = std::max(here, report_label(rows[i]).size());
    // Raises the shared maximum without a mutex. A failed exchange reloads `seen`, so the loop
    // ends once this length is stored or another thread has stored one at least as long. With 9
    // here and 4 seen, if another thread stores 12 first, the exchange fails, `seen` becomes 12
    // and the loop stops.
    std::size_t seen = longest.load();
    while (here > seen && !longest.compare_exchange_weak(seen, here)) {
    }
  });
  return longest.load();
}

// A numpy str array (UCS-4) of `width` characters per element; `put(index, out, size)` fills
// one element of `size` code points, padding it with zeros.
template <typename Put>
py::array text_array(const Shape& shape, std::size_t width, const Put& put) {
  // An empty input has a longest label of 0, and a str dtype of width 0 has no definite size in
  // numpy, so the width is at least 1.
  const py::dtype dtype("<U" + std::to_string(std::max<std::size_t>(width, 1)));
  py::array texts(dtype, shape);
  // The new array's memory is not initialised, so `put` has to write all `size` code points of its
  // element, the padding included.
  auto* const data = static_cast<std::uint32_t*>(texts.mutable_data());
  // itemsize counts bytes and a code point takes four: "<U7" has an itemsize of 28, which gives 7.
  const std::size_t size = static_cast<std::size_t>(dtype.itemsize()) / sizeof(std::uint32_t);
  // From here on `put` runs without the interpreter lock and on several threads, so it must not
  // touch Python objects or share state that it writes.
  const py::gil_scoped_release unlocked;
  share_among_threads(element_count(shape), [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) put(i, data + i * size, size);
  });
  return texts;
}

// Each byte becomes one code point, which is right for ASCII text only. The cast to unsigned char
// keeps a byte of 0x80 or more from being sign-extended to a huge value. Text longer than `size`
// is cut; "abc" in a field of 5 becomes a, b, c, 0, 0, and numpy drops the trailing zeros when it
// reads the element.
void put_text(std::string_view text, std::uint32_t* out, std::size_t size) {
  const std::size_t length = std::min(text.size(), size);
  for (std::size_t c = 0; c < length; ++c) out[c] = static_cast<unsigned char>(text[c]);
  std::fill(out + length, out + size, 0u);
}

// numpy's way: a 0-d result is given as a scalar.
py::object scalar_or_array(const py::array& result) {
  return result.ndim() == 0 ? py::object(result.attr("item")()) : py::object(result);
}

// Works in three passes over the points: the class masks, the longest label, then the text. The
// array's width must be known before it is allocated, so report_label is asked twice for each
// point and only the small masks are held in between.
py::object classify(py::handle sand, py::handle clay) {
  const IeeeArithmetic arithmetic;
  const Points points(sand, clay);
  std::vector<ClassRows> rows(points.count());
  find_rows(points, rows.data());
  const py::array labels = text_array(points.shape(), longest_label(rows),
                                      [&rows](std::size_t i, std::uint32_t* out, std::size_t size) {
                                        put_text(report_label(rows[i]), out, size);
                                      });
  return scalar_or_array(labels);
}

// pandas keeps the codes of fewer than 127 categories as int8, of more as int16: codes made so
// become a Categorical without a copy.
constexpr std::size_t kInt8Categories = 127;

template <typename Code>
py::array code_array(const Shape& shape, const LabelCodes& codes,
                     const std::vector<ClassRows>& rows) {
  // The new array is in C order, the order of `rows`, so code i lands on point i of the broadcast
  // shape.
  py::array_t<Code> out(shape);
  Code* const data = out.mutable_data();
  const py::gil_scoped_release unlocked;
  put_codes(codes, rows.data(), rows.size(), data);
  return out;
}

// (codes, labels): the codes of the points' labels, an array of the broadcast shape, and the
// distinct labels they stand for (label_codes.h), from which the package makes a Categorical.
py::tuple coded_labels(py::handle sand, py::handle clay) {
  const IeeeArithmetic arithmetic;
  const Points points(sand, clay);
  std::vector<ClassRows> rows(points.count());
  find_rows(points, rows.data());
  // Declared outside the block because it is filled without the interpreter lock and read after
  // the lock is back, when the str objects are made.
  LabelCodes codes;
  {
    const py::gil_scoped_release unlocked;
    codes = label_codes(rows.data(), rows.size());
  }
  py::tuple labels(codes.labels.size());
  // The order of codes.labels must be kept, since a code is a place in this tuple: points labelled
  // B, A, B give the labels (A, B) and the codes 1, 0, 1.
  for (std::size_t i = 0; i < codes.labels.size(); ++i) {
    labels[i] = py::str(codes.labels[i].data(), codes.labels[i].size());
  }
  // With 126 labels the highest code is 125 and int8 is used; with 127 it is int16. Twelve class
  // bits make at most 4096 different masks, so int16 has room for every code.
  const py::array coded = codes.labels.size() < kInt8Categories
                              ? code_array<std::int8_t>(points.shape(), codes, rows)
                              : code_array<std::int16_t>(points.shape(), codes, rows);
  return py::make_tuple(coded, labels);
}

// The masks are written straight into the numpy array that is returned, without a vector in
// between.
py::object memberships(py::handle sand, py::handle clay) {
  const IeeeArithmetic arithmetic;
  const Points points(sand, clay);
  py::array_t<ClassRows> rows(points.shape());
  find_rows(points, rows.mutable_data());
  // item() gives a plain Python int, so the value is wrapped again to keep the uint16 type. This
  // is why scalar_or_array is not used here.
  if (rows.ndim() == 0) return py::module_::import("numpy").attr("uint16")(rows.attr("item")());
  return rows;
}

// The array is stored over its own shape, so nothing repeats. `array` and `stored` must both live
// until text_array returns, because `data` points into one of them.
py::object fixed_fields(py::handle values) {
  const IeeeArithmetic arithmetic;
  const py::array array = number_array(values, "values");
  const Shape shape = shape_of(array);
  const StoredValues stored(array, shape);
  const float* const data = stored.data();
  const py::array fields = text_array(shape, kFixedFieldWidth,
                                      [data](std::size_t i, std::uint32_t* out, std::size_t size) {
                                        // The view points into the temporary that fixed_field
                                        // returns, which lives until the end of this full
                                        // expression, and so until put_text has copied it.
                                        put_text(fixed_field(data[i]).view(), out, size);
                                      });
  return scalar_or_array(fields);
}

// The place of a name in the tuple is the class's row in kTextureClasses, which is also the bit
// number in a memberships mask. Reordering the rows would change both.
py::tuple class_names() {
  const IeeeArithmetic arithmetic;
  py::tuple names(kTextureClasses.size());
  for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
    const std::string_view name = class_name(row);
    names[row] = py::str(name.data(), name.size());
  }
  return names;
}

py::list class_polygons() {
  const IeeeArithmetic arithmetic;
  py::list polygons;
  for (const TextureClass& texture_class : kTextureClasses) {
    // The number of vertices differs between classes, so the length comes from vertex_count: a
    // class with 4 vertices gives an array of shape (4, 2), with sand in column 0 and clay in
    // column 1.
    const auto count = static_cast<std::size_t>(texture_class.vertex_count);
    py::array_t<float> vertices({static_cast<py::ssize_t>(count), py::ssize_t{2}});
    // Element access through this proxy has no bounds checks; the loop stays inside because it
    // runs to the same `count` the array was made with.
    auto out = vertices.mutable_unchecked<2>();
    for (std::size_t i = 0; i < count; ++i) {
      const auto at = static_cast<py::ssize_t>(i);
      out(at, 0) = texture_class.vertices[i].sand;
      out(at, 1) = texture_class.vertices[i].clay;
    }
    polygons.append(std::move(vertices));
  }
  return polygons;
}

// A vector handed to numpy without a copy: the array owns it.
template <typename Element>
py::array array_of(std::vector<Element>&& values, const py::dtype& dtype) {
  // The unique_ptr owns the vector until the capsule exists, so a failure to make the capsule
  // still frees it. After release() the capsule alone deletes it, when the last array or view that
  // refers to it is gone.
  auto owned = std::make_unique<std::vector<Element>>(std::move(values));
  const py::capsule owner(owned.get(),
                          [](void* vector) { delete static_cast<std::vector<Element>*>(vector); });
  std::vector<Element>& kept = *owned.release();
  // Passing `owner` as the base is what makes pybind11 use the memory in place; without a base it
  // would copy. The dtype's item size must equal sizeof(Element), as the stride is taken from the
  // latter.
  return py::array(dtype, {static_cast<py::ssize_t>(kept.size())},
                   {static_cast<py::ssize_t>(sizeof(Element))}, kept.data(), owner);
}

// Needs the interpreter lock. The tuple becomes the arguments of OSError, and Python picks the
// subclass from the number, so ENOENT reaches the caller as FileNotFoundError with its filename
// set.
[[noreturn]] void raise_os_error(host::ErrorReason reason, py::handle name) {
  const std::string_view text = host::error_text(reason);
  PyErr_SetObject(PyExc_OSError,
                  py::make_tuple(reason.number, py::str(text.data(), text.size()), name).ptr());
  throw py::error_already_set();
}

py::tuple sample_columns_of(py::handle path) {
  const IeeeArithmetic arithmetic;
  const py::module_ os = py::module_::import("os");
  // fspath takes a str, bytes or path object and raises TypeError for anything else. fsencode then
  // gives the bytes the host uses, also for a name that does not decode as text, while `name` is
  // kept as the caller wrote it for the error.
  const py::object name = os.attr("fspath")(path);
  const std::string encoded = os.attr("fsencode")(name).cast<std::string>();
  SampleColumns columns;
  {
    const py::gil_scoped_release unlocked;
    columns = read_sample_columns(encoded);
  }
  // Checked after the block above, since raising makes Python objects and needs the lock back.
  if (columns.failure.failed()) raise_os_error(columns.failure, name);
  // Each vector is moved into its array, so `columns` must not be used afterwards. The dtype of
  // `ok` is named by hand, and its elements must therefore be single bytes of 0 or 1.
  return py::make_tuple(array_of(std::move(columns.sand), py::dtype::of<float>()),
                        array_of(std::move(columns.clay), py::dtype::of<float>()),
                        array_of(std::move(columns.ok), py::dtype("bool")));
}

constexpr const char* kModuleDoc =
    R"doc(grainmap's texture classes and sample reader on numpy arrays.

The twelve texture classes of the Portuguese soil texture triangle, decided exactly as the
grainmap program decides them (boundaries and shared vertices included, every class that holds
a point), its fixed-point field, and its free-form sample reader.

Every function computes in IEEE arithmetic (round to nearest, subnormal values kept) whatever
floating-point modes another library has left in the calling thread (a directed rounding mode,
flush-to-zero, denormals-are-zero), and leaves those modes as it found them.)doc";

constexpr const char* kClassifyDoc = R"doc(classify(sand, clay)

The texture label of each point, as grainmap writes it in its report.

sand, clay: numbers, sequences or numpy arrays of real numbers (float or integer dtypes, or
objects that are all real numbers), of one shape or shapes that broadcast together.

Each value is first stored in single precision, as grainmap stores a sample: a float32 is taken
as it is; a wider value becomes the float32 nearest to it, and a value exactly halfway between
two float32s becomes the one grainmap stores for the value's shortest decimal text (its repr).
So classify(x, y) gives the label that grainmap writes for a sample file line "repr(x) repr(y)".
A number that is no float (a Fraction, an integer beyond 64 bits) is rounded once to the nearest
float32, never through a float64 first; one exactly halfway between two float32s is a float64
too, and is stored as that float64.

Returns a numpy str array of the broadcast shape: the names of every class whose polygon holds
the point or has it on its boundary, in the order of CLASS_NAMES, joined by "/" and cut at 41
characters as in the report (the label's 42 characters without its leading "/"); "unknown
texture" where no class holds the point, also for NaN and infinite values. The dtype is as wide
as the longest label in the result. Scalars (0-d inputs) give a str.

Raises TypeError for values that are not real numbers (str, bool, complex, None, ...) and
ValueError for shapes that do not broadcast, each with a message that says what the argument
holds ("sand holds text ('40'); give numbers"). Works without the interpreter lock; large arrays
are shared among a few threads.)doc";

// A point on the shared edge of classes 0 and 3 gives 1 + 8 = 9.
constexpr const char* kMembershipsDoc = R"doc(memberships(sand, clay)

The classes that hold each point, as a bit mask: bit i is set when class i (CLASS_NAMES[i],
class_polygons()[i]) holds the point or has it on its boundary.

Takes the same arguments as classify, stores them in single precision the same way and makes
the same decision: 0 exactly where classify gives "unknown texture" (NaN and infinite values
included). Returns a numpy uint16 array of the broadcast shape; scalars give a numpy.uint16.)doc";

constexpr const char* kCodedLabelsDoc = R"doc(_coded_labels(sand, clay)

The labels classify gives, as the codes and categories of a pandas Categorical: (codes,
labels), codes an int8 array of the broadcast shape (int16 from 127 labels on), labels a tuple
of the distinct labels that occur, sorted; codes[i] is the place of point i's label in labels.
Made from the class bits, without a str array of the labels.)doc";

constexpr const char* kFixedFieldDoc = R"doc(fixed_field(values)

The 5-character field in which grainmap's report shows each value.

Each value is stored in single precision as classify stores it, then rounded to one decimal,
an exact half away from zero, right-aligned in 5 characters: 40 gives " 40.0", 12.25 gives
" 12.3", -0.04 gives "  0.0" (never a minus sign on a zero). "*****" when the text would not
fit (1000.0 or more, -100.0 or less after rounding), for subnormal values, infinities and NaN.

Returns a numpy str array (dtype <U5) of the shape of values; a scalar gives a str.)doc";

constexpr const char* kClassPolygonsDoc = R"doc(class_polygons()

The polygon of each class, in the order of CLASS_NAMES, for plotting: a list of twelve new
float32 arrays of shape (n, 2), each row a vertex (sand %, clay %), the polygon closing from
the last vertex back to the first. The values are those the classifier decides on.)doc";

constexpr const char* kReadSampleColumnsDoc = R"doc(_read_sample_columns(path)

A sample file read as grainmap reads it, in columns: (sand, clay, ok), one element per line of
the report grainmap writes for it; grainmap.read_samples gives them as Samples. OSError with
the host's reason when the file cannot be opened or read.)doc";

}  // namespace
}  // namespace grainmap::python

PYBIND11_MODULE(_grainmap, module) {
  namespace gp = grainmap::python;
  namespace py = pybind11;
  // The setting lasts as long as this object, so it has to stay alive until the last registration
  // below, those made by the two functions called at the end included.
  py::options options;
  options.disable_function_signatures();  // each docstring starts with its own; the stub types it

  module.doc() = gp::kModuleDoc;
  module.attr("__version__") = GRAINMAP_VERSION;
  // Made once, at import. A tuple is used because all callers share this one object and must not
  // be able to change it.
  module.attr("CLASS_NAMES") = gp::class_names();

  // The functions take plain handles, so any Python object reaches number_array, whose messages
  // name the argument; with a typed array parameter pybind11 would convert or refuse the value
  // before that.
  module.def("classify", &gp::classify, py::arg("sand"), py::arg("clay"), gp::kClassifyDoc);
  module.def("memberships", &gp::memberships, py::arg("sand"), py::arg("clay"),
             gp::kMembershipsDoc);
  module.def("_coded_labels", &gp::coded_labels, py::arg("sand"), py::arg("clay"),
             gp::kCodedLabelsDoc);
  module.def("fixed_field", &gp::fixed_fields, py::arg("values"), gp::kFixedFieldDoc);
  module.def("class_polygons", &gp::class_polygons, gp::kClassPolygonsDoc);
  module.def("_read_sample_columns", &gp::sample_columns_of, py::arg("path"),
             gp::kReadSampleColumnsDoc);
  gp::add_map_functions(module);
  gp::register_table_functions(module);
}
