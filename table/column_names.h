// What a column of a table holds, told by its header name, in Portuguese or in English.
//
// Contract:
//  1. name_key gives the words of a header name that tell what the column holds: what stands
//     in brackets ((), [], {}) is left out; letters are taken without case and without accents
//     (UTF-8, and Latin-1 or Windows-1252 letters where the name is not UTF-8); every other
//     character separates words, and a word ends where letters and digits meet; numbers and
//     units ("mm", "µm", "%", "pct", "g/kg", "fraction", ...) are dropped. The words are joined
//     by one blank: "Areia Grossa (2-0,2 mm)" gives "areia grossa", "Clay_pct" gives "clay",
//     "Sílte %" gives "silte".
//  2. role_of_name gives the role of the column named so: sand ("areia", "areia total",
//     "sand", "total sand"), coarse and fine sand ("areia grossa", "coarse sand"; "areia fina",
//     "fine sand"), silt ("limo", "silte", "silt"), clay ("argila", "clay"), the sample id
//     ("amostra", "sample", "id", "sample id"); None for every other name.
//  3. describe_role names a role in plain words for messages: "sand", "coarse sand", ...
//  4. units_of_name gives the units a header name says its values are in, brackets and all,
//     without case: g/kg ("g/kg", "g kg-1", "g.kg-1", a word "gkg"), percent ("%", a word
//     "pct" or "percent"), a fraction (a word "fraction" or "frac"); nothing when it names none.
//     units_words names units as --units takes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/reader/exact_decimal.h"

namespace grainmap::table {

enum class Role : std::uint8_t { None, Sand, CoarseSand, FineSand, Silt, Clay, Id };

std::string name_key(std::string_view header_name);

Role role_of_name(std::string_view header_name);

std::string_view describe_role(Role role);

std::optional<Units> units_of_name(std::string_view header_name);

std::string_view units_words(Units units);

}  // namespace grainmap::table
