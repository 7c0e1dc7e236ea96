#include "python/src/point_arrays.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "python/src/shared_work.h"
#include "python/src/stored_value.h"

namespace grainmap::python {
namespace {

py::module_ numpy() { return py::module_::import("numpy"); }

std::string dtype_text(const py::array& array) {
  return py::str(array.dtype()).cast<std::string>();
}

[[noreturn]] void refuse_dtype(const py::array& array, const char* name) {
  const char kind = array.dtype().kind();
  std::string why;
  if (kind == 'b') {
    why = "truth values are not percentages";
  } else if (kind == 'c') {
    why = "complex numbers are not percentages";
  } else {
    why = "only real numbers are percentages";
  }
  throw py::type_error(std::string(name) + " must hold real numbers, not " + dtype_text(array) +
                       ": " + why);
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

// One element of an object array, which must be a real number.
float stored_object(py::handle element, const py::handle real_type, const char* name,
                    std::size_t index) {
  PyObject* const object = element.ptr();
  if (PyFloat_Check(object)) return stored_value(PyFloat_AS_DOUBLE(object));
  const bool real =
      !PyBool_Check(object) && (PyLong_Check(object) || py::isinstance(element, real_type));
  if (!real) {
    throw py::type_error(std::string(name) + " must hold real numbers, but element " +
                         std::to_string(index) + " is " + py::repr(element).cast<std::string>() +
                         " (" + py::str(element.get_type().attr("__name__")).cast<std::string>() +
                         ")");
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
  for (std::size_t index = 0; index < count; ++index) {
    out[index] = stored_object(py::handle(elements[index]), real_type, name, index);
  }
  return stored;
}

bool is_float32_in_c_order(const py::array& array, const Shape& shape) {
  return array.dtype().kind() == 'f' && array.dtype().itemsize() == sizeof(float) &&
         shape_of(array) == shape && (array.flags() & py::array::c_style) == py::array::c_style;
}

}  // namespace

py::array number_array(py::handle value, const char* name) {
  py::array array = numpy().attr("asarray")(value);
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
          std::string(first_name) + " and " + second_name +
          " do not broadcast to one shape: " + py::repr(first.attr("shape")).cast<std::string>() +
          " and " + py::repr(second.attr("shape")).cast<std::string>());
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
