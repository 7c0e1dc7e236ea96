// The classes of R's points: two double vectors, recycled, each value stored as grainmap stores
// a sample, decided by grainmap's own classifier.
//
// Contract:
//  1. A Points view holds the two vectors as R gives them (pointers and lengths); the caller
//     has checked that the lengths are equal or one of them is 1 (R's recycling). count() is
//     the longer length, or 0 when either is empty.
//  2. rows_of_point gives kMissingPoint when either value is NaN (R's NA is a NaN), and
//     otherwise the class rows (texture/texture_label.h) of the point with each value stored as
//     bindings/stored_value.h says: the nearest float, a double exactly halfway between two
//     floats stored as the reader stores its shortest decimal text. A value stored as an
//     infinity (beyond the float range) lies in no class.
//  3. for_each_point calls visit(i, rows) once for every i below count(), shared among a few
//     threads for large vectors (bindings/shared_work.h): `visit` must not touch R.
//  4. Everything is computed in IEEE arithmetic whatever the caller's modes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "bindings/point_classes.h"
#include "bindings/shared_work.h"
#include "bindings/stored_value.h"

namespace grainmap::r {

// Not a set of rows: the twelve classes take the low twelve bits.
inline constexpr std::uint32_t kMissingPoint = 1u << 16;

inline std::uint32_t rows_of_point(double sand, double clay) {
  if (std::isnan(sand) || std::isnan(clay)) return kMissingPoint;
  return bindings::classes_of_stored_point(bindings::stored_value(sand),
                                           bindings::stored_value(clay));
}

class Points {
 public:
  Points(const double* sand, std::size_t sand_count, const double* clay, std::size_t clay_count)
      : sand_(sand),
        clay_(clay),
        sand_step_(sand_count == 1 ? 0 : 1),
        clay_step_(clay_count == 1 ? 0 : 1),
        count_(sand_count == 0 || clay_count == 0 ? 0 : std::max(sand_count, clay_count)) {}

  std::size_t count() const { return count_; }

  template <typename Visit>
  void for_each_point(const Visit& visit) const {
    bindings::share_among_threads(count_, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        visit(i, rows_of_point(sand_[i * sand_step_], clay_[i * clay_step_]));
      }
    });
  }

 private:
  const double* sand_;
  const double* clay_;
  std::size_t sand_step_;
  std::size_t clay_step_;
  std::size_t count_;
};

}  // namespace grainmap::r
