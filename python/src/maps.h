// The texture map's functions of the module grainmap._grainmap, on raster blocks as numpy
// arrays; the package's grainmap.texture_map (grainmap/_maps.py) is made of them.
//
//  1. _texture_layers(sand, sand_rule, clay, clay_rule) takes two numpy arrays of one shape,
//     of a float or integer dtype each (the raster's own pixels), and for each its rule
//     (scale, offset, units, nodata or None; units "percent", "g/kg" or "fraction"). It gives
//     (texture_class, texture_classes): a uint8 and a uint16 array of that shape, each pixel
//     stored (bindings/pixel_values.h) and classified (bindings/texture_layers.h) as
//     grainmap-map does, without the interpreter lock, on up to 8 threads.
//  2. _units_of_unit_text(text): the units a raster's unit text names, by their option name,
//     or None.
//  3. _texture_legend(): the class layer's values 0 to 12 as (value, Portuguese, English,
//     "#rrggbb") tuples.
#pragma once

#include <pybind11/pybind11.h>

namespace grainmap::python {

void add_map_functions(pybind11::module_& module);

}  // namespace grainmap::python
