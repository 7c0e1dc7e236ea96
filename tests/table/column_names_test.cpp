// Header names, in Portuguese and English, as laboratories and spreadsheets write them.
#include "table/column_names.h"

#include <gtest/gtest.h>

#include <optional>

namespace grainmap::table {
namespace {

// A key is what is left once case, accents, units and bracketed parts are gone, with one blank
// between words: "AREIA GROSSA (2-0,2 mm)" and "areia_fina [0.2-0.02 mm]" become "areia grossa"
// and "areia fina". Words that are no unit stay, so "Argila total" does not shrink to "argila".
TEST(ColumnNames, CaseAccentsUnitsBracketsAndBlanksAreLeftOut) {
  struct Case {
    std::string_view name;
    std::string_view key;
  };
  // A name that is only a bracket, "(%)", ends with the same empty key as the empty name, so an
  // empty key has to be a valid result.
  const Case cases[] = {
      {"Areia (%)", "areia"},
      {"AREIA GROSSA (2-0,2 mm)", "areia grossa"},
      {"areia_fina [0.2-0.02 mm]", "areia fina"},
      {"  Sand  %", "sand"},
      {"Clay_pct", "clay"},
      {"clay (g/kg)", "clay"},
      {"Clay <2 \xC2\xB5m", "clay"},  // µm in UTF-8
      {"S\xC3\xADlte (%)", "silte"},  // Sílte in UTF-8
      {"S\xEDlte", "silte"},          // ... in Latin-1
      {"Argila total", "argila total"},
      {"Sand2000um", "sand"},  // letters and digits meet
      {"total.sand", "total sand"},
      {"Mat\xC3\xA9ria org\xC3\xA2nica", "materia organica"},
      {"Amostra n\xC2\xBA", "amostra n"},  // º is no letter of a plain form
      {"", ""},
      {"(%)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(name_key(c.name), c.key) << c.name;
}

// The whole name decides, not a word inside it: "Very fine sand" ends in "fine sand" and still
// gets no role, and neither does the plural "areias".
TEST(ColumnNames, RolesInBothLanguages) {
  struct Case {
    std::string_view name;
    Role role;
  };
  const Case cases[] = {
      {"Areia (%)", Role::Sand},
      {"Areia Total", Role::Sand},
      {"Total sand (%)", Role::Sand},
      {"SAND", Role::Sand},
      {"Areia grossa", Role::CoarseSand},
      {"coarse_sand", Role::CoarseSand},
      {"Areia fina (%)", Role::FineSand},
      {"Fine sand", Role::FineSand},
      {"Limo", Role::Silt},
      {"Silte", Role::Silt},
      {"silt %", Role::Silt},
      {"Argila (%)", Role::Clay},
      {"clay", Role::Clay},
      {"Amostra", Role::Id},
      {"Sample", Role::Id},
      {"ID", Role::Id},
      {"sample_id", Role::Id},
      {"Very fine sand", Role::None},
      {"Profundidade (cm)", Role::None},
      {"areias", Role::None},
      {"", Role::None},
  };
  for (const Case& c : cases) EXPECT_EQ(role_of_name(c.name), c.role) << c.name;
}

// Units are asked of the name as written, because name_key drops them. A bracket with grain sizes
// in mm is no unit of the values, and a name without units gives nullopt rather than Percent, so a
// caller can tell "says percent" from "says nothing".
TEST(ColumnNames, UnitsANameSays) {
  struct Case {
    std::string_view name;
    std::optional<Units> units;
  };
  const Case cases[] = {
      {"Areia (%)", Units::Percent},
      {"sand_pct", Units::Percent},
      {"Clay (g/kg)", Units::GramsPerKilogram},
      {"argila g kg-1", Units::GramsPerKilogram},
      {"clay_gkg", Units::GramsPerKilogram},
      {"Silt (fraction)", Units::Fraction},
      {"Areia grossa (2-0,2 mm)", std::nullopt},
      {"sand", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(units_of_name(c.name), c.units) << c.name;
}

}  // namespace
}  // namespace grainmap::table
