// Python values (numbers, sequences, numpy arrays) as the float arrays grainmap works on.
//
//  1. number_array takes what numpy.asarray makes of a value and accepts it when it holds real
//     numbers: a float or integer dtype, or objects that are all real numbers (int, float,
//     numpy's scalars, fractions). Anything else raises TypeError saying in plain words, without
//     numpy's type codes, what the argument holds, with its first such value and, in an object
//     array, that value's index: "sand holds text ('40'); give numbers" (also bytes, truth
//     values, complex numbers, dates, time spans, records, None, other objects). Nested
//     sequences with rows of different lengths raise ValueError naming two such rows.
//  2. broadcast_shape follows numpy's broadcasting; shapes that do not broadcast raise
//     ValueError saying how many values each argument has ("sand has 2 values and clay has
//     3 values; ...", "sand is 2 by 3 and clay is 3 by 2, ...").
//  3. stored_values gives every element, broadcast to the shape, as grainmap stores a sample
//     (stored_value.h), in C order. A float32 array of that very shape in C order is used as it
//     is; any other is converted, without the interpreter lock and shared among threads, except
//     object arrays, which need the lock to be read. A number that is no float or machine
//     integer (a fraction, a larger integer) is rounded once, never through a double first.
//  4. Callers hold IEEE arithmetic (common/ieee_arithmetic.h), as every entry of the module does;
//     the threads that share the work hold it too.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <vector>

namespace grainmap::python {

namespace py = pybind11;

using Shape = std::vector<py::ssize_t>;

py::array number_array(py::handle value, const char* name);

Shape shape_of(const py::array& array);

Shape broadcast_shape(const py::array& first, const char* first_name, const py::array& second,
                      const char* second_name);

std::size_t element_count(const Shape& shape);

class StoredValues {
 public:
  StoredValues(const py::array& array, const Shape& shape);
  StoredValues(const StoredValues&) = delete;
  StoredValues& operator=(const StoredValues&) = delete;

  // Valid while this object lives; element_count(shape) floats.
  const float* data() const { return data_; }

 private:
  py::array array_;  // keeps the viewed array alive
  std::vector<float> converted_;
  const float* data_ = nullptr;
};

}  // namespace grainmap::python
