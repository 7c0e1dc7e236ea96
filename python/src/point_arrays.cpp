#include "python/src/point_arrays.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "bindings/shared_work.h"
#include "bindings/stored_value.h"

namespace grainmap::python {
namespace {

using bindings::lies_halfway_between_floats;
using bindings::share_among_threads;
using bindings::Side;
using bindings::stored_value;

py::module_ numpy() { return py::module_::import("numpy"); }

// How a message shows a refused value: its repr, cut to a length that fits on a line.
constexpr py::ssize_t kShownLength = 40;
constexpr const char* kGiveNumbers = "; give numbers";
constexpr const char* kGiveRealNumbers = "; give real numbers";

std::string shown(py::handle value) {
  py::str text = py::repr(value);
  if (py::len(text) > static_cast<std::size_t>(kShownLength)) {
    text = py::str(text[py::slice(0, kShownLength - 3, 1)]) + py::str("...");
  }
  return text.cast<std::string>();
}

// A complex number as it is written, without the parentheses of its repr: "1+2j".
std::string shown_complex(py::handle value) {
  std::string text = shown(value);
  if (text.size() > 2 && text.front() == '(' && text.back() == ')') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

struct RefusedKind {
  char kind;  // numpy's dtype kind
  const char* holds;
};

// What an array of each kind that is not numbers holds, as its message says it.
constexpr RefusedKind kRefusedKinds[] = {
    {'U', "text"},  {'S', "bytes"},      {'b', "truth values"}, {'c', "complex numbers"},
    {'M', "dates"}, {'m', "time spans"}, {'V', "records"},
};

const char* what_kind_holds(char kind) {
  for (const RefusedKind& refused : kRefusedKinds) {
    if (refused.kind == kind) return refused.holds;
  }
  return "values that are not numbers";
}

// The array's first element as its message shows it: Python's own repr for text, bytes, truth
// values and complex numbers, the text numpy shows for dates, time spans and records.
std::string first_element(const py::array& array, char kind) {
  const py::object element = array.attr("flat")[py::int_(0)];
  switch (kind) {
    case 'U':
    case 'S':
    case 'b': return shown(element.attr("item")());
    case 'c': return shown_complex(element.attr("item")());
    default: return py::str(element).cast<std::string>();
  }
}

// "sand holds text ('40'); give numbers": what the array holds, with its first element.
[[noreturn]] void refuse_dtype(const py::array& array, const char* name) {
  const char kind = array.dtype().kind();
  std::string message = std::string(name) + " holds ";
  if (kind == 'f' || kind == 'i' || kind == 'u') {
    message += "numbers of a size this module cannot read (" +
               std::to_string(array.dtype().itemsize()) + " bytes each)";
  } else {
    message += what_kind_holds(kind);
  }
  if (array.size() > 0) message += " (" + first_element(array, kind) + ")";
  message += kind == 'c' ? kGiveRealNumbers : kGiveNumbers;
  throw py::type_error(message);
}

// numpy's float16 and a byte order other than the machine's become plain native arrays.
py::array native_array(const py::array& array) {
  const py::dtype dtype = array.dtype();
  if (dtype.kind() == 'f' && dtype.itemsize() == 2) return array.attr("astype")("float32");
  if (!dtype.attr("isnative").cast<bool>()) {
    return array.attr("astype")(dtype.attr("newbyteorder")("="));
  }
  return array;
}

// The element strides of `array` over `shape`, which it broadcasts to: 0 along the axes where
// it repeats.
std::vector<py::ssize_t> broadcast_strides(const py::array& array, const Shape& shape) {
  std::vector<py::ssize_t> strides(shape.size(), 0);
  const std::size_t offset = shape.size() - static_cast<std::size_t>(array.ndim());
  for (py::ssize_t axis = 0; axis < array.ndim(); ++axis) {
    if (array.shape(axis) != 1) {
      strides[offset + static_cast<std::size_t>(axis)] = array.strides(axis);
    }
  }
  return strides;
}

// Calls visit(index, element) for the elements begin to end (C order over `shape`) of an array
// laid out by byte `strides`.
template <typename Visit>
void walk(const char* data, const Shape& shape, const std::vector<py::ssize_t>& strides,
          std::size_t begin, std::size_t end, const Visit& visit) {
  if (begin >= end) return;  // also keeps an empty shape's extent of 0 out of the divisions
  const std::size_t axes = shape.size();
  std::vector<py::ssize_t> position(axes, 0);
  const char* at = data;
  std::size_t rest = begin;
  for (std::size_t axis = axes; axis-- > 0;) {
    const auto extent = static_cast<std::size_t>(shape[axis]);
    position[axis] = static_cast<py::ssize_t>(rest % extent);
    rest /= extent;
    at += position[axis] * strides[axis];
  }
  for (std::size_t index = begin; index < end; ++index) {
    visit(index, at);
    // The next element: step along the last axis, carrying into the ones before it.
    for (std::size_t axis = axes; axis-- > 0;) {
      at += strides[axis];
      if (++position[axis] < shape[axis] || axis == 0) break;
      at -= strides[axis] * shape[axis];
      position[axis] = 0;
    }
  }
}

template <typename Number>
float stored_number(Number value) {
  if constexpr (std::is_same_v<Number, float>) {
    return value;
  } else if constexpr (std::is_floating_point_v<Number>) {
    return stored_value(value);
  } else {
    // Every 64-bit integer is exact in long double (where long double is wider than double;
    // elsewhere only integers beyond 2^53 round, and those are all far outside the triangle).
    return stored_value(static_cast<long double>(value));
  }
}

template <typename Number>
void store_elements(const char* data, const Shape& shape, const std::vector<py::ssize_t>& strides,
                    float* out) {
  share_among_threads(element_count(shape), [&](std::size_t begin, std::size_t end) {
    walk(data, shape, strides, begin, end, [out](std::size_t index, const char* element) {
      Number value;
      std::memcpy(&value, element, sizeof value);
      out[index] = stored_number(value);
    });
  });
}

using StoreElements = void (*)(const char*, const Shape&, const std::vector<py::ssize_t>&, float*);

// The store for integers of `itemsize` bytes, one type per size.
template <typename Int8, typename Int16, typename Int32, typename Int64>
StoreElements integer_store(py::ssize_t itemsize) {
  switch (itemsize) {
    case 1: return store_elements<Int8>;
    case 2: return store_elements<Int16>;
    case 4: return store_elements<Int32>;
    case 8: return store_elements<Int64>;
    default: return nullptr;
  }
}

StoreElements float_store(py::ssize_t itemsize) {
  if (itemsize == sizeof(float)) return store_elements<float>;
  if (itemsize == sizeof(double)) return store_elements<double>;
  if (itemsize == sizeof(long double)) return store_elements<long double>;
  return nullptr;
}

// Nothing for a dtype that is no native float or integer.
StoreElements element_store(const py::dtype& dtype) {
  switch (dtype.kind()) {
    case 'f': return float_store(dtype.itemsize());
    case 'i':
      return integer_store<std::int8_t, std::int16_t, std::int32_t, std::int64_t>(dtype.itemsize());
    case 'u':
      return integer_store<std::uint8_t, std::uint16_t, std::uint32_t, std::uint64_t>(
          dtype.itemsize());
    default: return nullptr;
  }
}

// Python compares a number with a float exactly (int, Fraction, numpy's long double alike).
Side side_of(py::handle number, double nearest) {
  const py::float_ beside(nearest);
  if (number < beside) return Side::Below;
  if (number > beside) return Side::Above;
  return Side::On;
}

// "an int", "a list": a type by its name, with its article.
std::string type_with_article(py::handle element) {
  const std::string type = py::str(element.get_type().attr("__name__")).cast<std::string>();
  const bool vowel =
      !type.empty() && std::string_view("aeiouAEIOU").find(type[0]) != std::string_view::npos;
  return (vowel ? "an " : "a ") + type;
}

// What an element of an object array that is no real number is, with the element itself, and
// what to give instead.
struct RefusedElement {
  std::string is;
  const char* give = kGiveNumbers;
};

RefusedElement refused_element(py::handle element) {
  PyObject* const object = element.ptr();
  if (element.is_none()) return {"None"};
  if (PyUnicode_Check(object)) return {"text (" + shown(element) + ")"};
  if (PyBytes_Check(object)) return {"bytes (" + shown(element) + ")"};
  if (PyBool_Check(object) || py::isinstance(element, numpy().attr("bool_"))) {
    return {"a truth value (" + shown(element) + ")"};
  }
  if (py::isinstance(element, py::module_::import("numbers").attr("Complex"))) {
    return {"a complex number (" + shown_complex(element) + ")", kGiveRealNumbers};
  }
  return {type_with_article(element) + " (" + shown(element) + ")"};
}

// An element's index as numpy writes it, from its place in C order over `shape` (of one axis or
// more): "1", "(0, 2)".
std::string index_text(std::size_t flat, const Shape& shape) {
  if (shape.size() == 1) return std::to_string(flat);
  std::vector<py::ssize_t> position(shape.size());
  for (std::size_t axis = shape.size(); axis-- > 0;) {
    const auto extent = static_cast<std::size_t>(shape[axis]);
    position[axis] = static_cast<py::ssize_t>(flat % extent);
    flat /= extent;
  }
  std::string text = "(";
  for (std::size_t axis = 0; axis < position.size(); ++axis) {
    if (axis > 0) text += ", ";
    text += std::to_string(position[axis]);
  }
  return text + ")";
}

// " at index 1": where an element is; nothing for the one element of a 0-d array.
std::string element_place(std::size_t flat, const Shape& shape) {
  return shape.empty() ? "" : " at index " + index_text(flat, shape);
}

// One element of an object array, which must be a real number.
float stored_object(py::handle element, const py::handle real_type, const char* name,
                    std::size_t index, const Shape& shape) {
  PyObject* const object = element.ptr();
  if (PyFloat_Check(object)) return stored_value(PyFloat_AS_DOUBLE(object));
  const bool real =
      !PyBool_Check(object) && (PyLong_Check(object) || py::isinstance(element, real_type));
  if (!real) {
    const RefusedElement refused = refused_element(element);
    throw py::type_error(std::string(name) + " holds " + refused.is + element_place(index, shape) +
                         refused.give);
  }
  if (PyLong_Check(object)) {
    int overflow = 0;
    const long long whole = PyLong_AsLongLongAndOverflow(object, &overflow);
    if (overflow == 0) return stored_number(whole);
  }
  // A real number that is no machine integer (a fraction, an integer beyond 64 bits): its float,
  // rounded correctly, then its side of that float where the float is a halfway point, so that
  // the number is rounded once. Integers too large for a double become infinities.
  const double nearest = PyFloat_AsDouble(object);
  if (nearest == -1.0 && PyErr_Occurred() != nullptr) {
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
    PyErr_Clear();
    const bool negative = element < py::int_(0);
    return negative ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
  }
  if (!lies_halfway_between_floats(nearest)) return stored_value(nearest);
  return stored_value(nearest, side_of(element, nearest));
}

// An object array as a float32 array of its own shape.
py::array stored_objects(const py::array& objects, const char* name) {
  const py::array contiguous = numpy().attr("ascontiguousarray")(objects);
  py::array_t<float> stored(shape_of(objects));
  const auto count = static_cast<std::size_t>(contiguous.size());
  const auto* const elements = static_cast<PyObject* const*>(contiguous.data());
  float* const out = stored.mutable_data();
  const py::object real_type = py::module_::import("numbers").attr("Real");
  const Shape shape = shape_of(objects);
  for (std::size_t index = 0; index < count; ++index) {
    out[index] = stored_object(py::handle(elements[index]), real_type, name, index, shape);
  }
  return stored;
}

bool is_float32_in_c_order(const py::array& array, const Shape& shape) {
  return array.dtype().kind() == 'f' && array.dtype().itemsize() == sizeof(float) &&
         shape_of(array) == shape && (array.flags() & py::array::c_style) == py::array::c_style;
}

// How many values a shape holds, in words: "has 2 values", "is 2 by 3", "is a single value".
std::string shape_words(const Shape& shape) {
  if (shape.empty()) return "is a single value";
  if (shape.size() == 1) {
    return "has " + std::to_string(shape[0]) + (shape[0] == 1 ? " value" : " values");
  }
  std::string words = "is ";
  for (std::size_t axis = 0; axis < shape.size(); ++axis) {
    if (axis > 0) words += " by ";
    words += std::to_string(shape[axis]);
  }
  return words;
}

// "sand has 2 values and clay has 3; ...", "sand is 2 by 3 and clay is 3 by 2, ...".
std::string shapes_that_do_not_fit(const Shape& first, const char* first_name, const Shape& second,
                                   const char* second_name) {
  std::string message = std::string(first_name) + " " + shape_words(first) + " and " + second_name +
                        " " + shape_words(second);
  if (first.size() == 1 && second.size() == 1) {
    return message + "; give as many of each, or a single value for one of them";
  }
  return message +
         ", which do not fit together; give along each axis, counted from the last, equal "
         "lengths or a length of 1";
}

// The message for nested sequences whose rows differ in length ("sand has rows of different
// lengths: row 0 has 2 values, row 1 has 1 value; ..."), which numpy cannot make one array
// of; nothing when `value` is no such sequence.
std::string ragged_rows(py::handle value, const char* name) {
  py::array rows;
  try {
    rows = numpy().attr("asarray")(value, py::arg("dtype") = "object");
  } catch (const py::error_already_set&) {
    return "";
  }
  const Shape shape = shape_of(rows);
  if (shape.empty()) return "";
  const py::array contiguous = numpy().attr("ascontiguousarray")(rows);
  const auto count = static_cast<std::size_t>(contiguous.size());
  const auto* const elements = static_cast<PyObject* const*>(contiguous.data());
  const py::object shape_of_row = numpy().attr("shape");
  const auto row_shape = [&](std::size_t index) {
    Shape extents;
    for (const py::handle extent : py::tuple(shape_of_row(py::handle(elements[index])))) {
      extents.push_back(extent.cast<py::ssize_t>());
    }
    return extents;
  };
  for (std::size_t index = 1; index < count; ++index) {
    if (row_shape(index) != row_shape(0)) {
      return std::string(name) + " has rows of different lengths: row " + index_text(0, shape) +
             " " + shape_words(row_shape(0)) + ", row " + index_text(index, shape) + " " +
             shape_words(row_shape(index)) + "; give rows of one length";
    }
  }
  return "";
}

py::array as_array(py::handle value, const char* name) {
  try {
    return numpy().attr("asarray")(value);
  } catch (const py::error_already_set& failure) {
    if (!failure.matches(PyExc_ValueError)) throw;
    const std::string ragged = ragged_rows(value, name);
    if (ragged.empty()) throw;
    throw py::value_error(ragged);
  }
}

}  // namespace

py::array number_array(py::handle value, const char* name) {
  py::array array = as_array(value, name);
  switch (array.dtype().kind()) {
    case 'f':
    case 'i':
    case 'u': return native_array(array);
    case 'O': return stored_objects(array, name);
    default: refuse_dtype(array, name);
  }
}

Shape shape_of(const py::array& array) {
  return Shape(array.shape(), array.shape() + array.ndim());
}

Shape broadcast_shape(const py::array& first, const char* first_name, const py::array& second,
                      const char* second_name) {
  Shape shape = shape_of(first);
  const Shape other = shape_of(second);
  if (other.size() > shape.size()) shape.insert(shape.begin(), other.size() - shape.size(), 1);
  const std::size_t offset = shape.size() - other.size();
  for (std::size_t axis = 0; axis < other.size(); ++axis) {
    py::ssize_t& extent = shape[offset + axis];
    if (extent == 1) {
      extent = other[axis];
    } else if (other[axis] != 1 && other[axis] != extent) {
      throw py::value_error(
          shapes_that_do_not_fit(shape_of(first), first_name, other, second_name));
    }
  }
  return shape;
}

std::size_t element_count(const Shape& shape) {
  std::size_t count = 1;
  for (const py::ssize_t extent : shape) count *= static_cast<std::size_t>(extent);
  return count;
}

StoredValues::StoredValues(const py::array& array, const Shape& shape) : array_(array) {
  if (is_float32_in_c_order(array, shape)) {
    data_ = static_cast<const float*>(array.data());
    return;
  }
  const StoreElements store = element_store(array.dtype());
  if (store == nullptr) refuse_dtype(array, "the argument");
  converted_.resize(element_count(shape));
  const auto* const data = static_cast<const char*>(array.data());
  const std::vector<py::ssize_t> strides = broadcast_strides(array, shape);
  {
    const py::gil_scoped_release unlocked;
    store(data, shape, strides, converted_.data());
  }
  data_ = converted_.data();
}

}  // namespace grainmap::python
