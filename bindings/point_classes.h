// The classes of a point whose two values are stored as grainmap stores a sample.
//
// A value that grainmap reads from a sample file is always finite. A binding's value need not
// be: NaN, and an infinity (given, or a double beyond the float range: stored_value.h), lie in
// no class, as a point outside the triangle does. Every other point is decided by
// class_memberships (texture/classify_texture.h), in the caller's IEEE arithmetic.
#pragma once

#include <cmath>

#include "texture/classify_texture.h"

namespace grainmap::bindings {

inline ClassRows classes_of_stored_point(float sand, float clay) {
  if (!(std::isfinite(sand) && std::isfinite(clay))) return 0;
  return class_memberships(sand, clay);
}

}  // namespace grainmap::bindings
