// The table grainmap-table writes: the table itself with two cells added at the end of every
// row, the classes of its samples; and grainmap.out for the same values.
//
// Contract of write_classified_table(bytes, options, sinks):
//  1. `bytes` are a table file's bytes, whole. It is read with TableText::of and open_table;
//     when they fail, nothing is handed to any sink and the summary holds the failure.
//  2. sinks.table receives the new table in pieces, in order, in the form the file came in
//     (text_form.h: the same byte-order mark; UTF-16 stays UTF-16). Every byte of the file
//     is there as it was: the rows, their cells, quoting and line ends. Added, before each
//     row's line end (or at the end of a last row without one):
//     - to the header row, the cells "texture" and "texture_en" (quoted when every name of
//       the header is);
//     - to a sample, as many empty cells as it has fewer than the header, then texture, the
//       Portuguese names of its classes joined by "/" in the class table's order, never cut,
//       or "unknown texture", and texture_en, the English names the same way, or "outside the
//       triangle" (texture/class_names.h); both cells empty for a row without a class, both
//       quoted where the header's names are;
//     - to a blank row, its missing cells and two empty ones; an empty line stays empty.
//     What stands before the header row is not touched.
//  3. With sinks.write_report, sinks.report receives the bytes of grainmap.out for a sample
//     file of the same values: for each sample row, the line grainmap writes for that sand and
//     clay (texture/report_line.h), or its error line for a row without a class; nothing for
//     the header, blank rows and what stands before the header.
//  4. sinks.finding receives every finding (table_rows.h) in the order of the rows, the
//     closing ones last.
//  5. Each piece ends at a row's end; pieces are at most about kPieceSize bytes, beyond a
//     single longer row.
// classified_table does the same in memory: the new table's bytes, grainmap.out's, and the
// findings, for the web page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/function_ref.h"
#include "table/finding.h"
#include "table/table_layout.h"

namespace grainmap::table {

inline constexpr std::size_t kPieceSize = std::size_t{1} << 20;
inline constexpr std::string_view kTextureColumn = "texture";
inline constexpr std::string_view kEnglishTextureColumn = "texture_en";

struct TableSinks {
  FunctionRef<void(std::string_view)> table;
  FunctionRef<void(std::string_view)> report;
  FunctionRef<void(const Finding&)> finding;
  bool write_report = false;
};

struct TableSummary {
  OpenedTable opened;            // the layout, or why the table could not be read
  std::uint64_t samples = 0;     // rows of samples: the lines of grainmap.out
  std::uint64_t classified = 0;  // samples with a class (or a clean unknown texture)
  std::uint64_t errors = 0;
  std::uint64_t warnings = 0;

  bool found_something() const { return errors + warnings != 0; }
};

TableSummary write_classified_table(std::string_view bytes, const TableOptions& options,
                                    const TableSinks& sinks);

struct ClassifiedTable {
  TableSummary summary;
  std::string table;   // the new table's bytes
  std::string report;  // grainmap.out's bytes
  std::vector<Finding> findings;
};

ClassifiedTable classified_table(std::string_view bytes, const TableOptions& options);

}  // namespace grainmap::table
