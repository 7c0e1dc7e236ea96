// The rows of a table read with its layout: each sample's values as grainmap stores them, its
// classes, and what is to be said of its cells.
//
// Contract of TableRows(text, layout), next() giving each row in turn:
//  1. First, as one row of kind BeforeHeader, whatever stands before the header row (title
//     rows, blank lines; nothing when the header is the first line); then the Header row (not
//     for a table without one); then every row after it: Blank when none of its cells holds
//     more than blanks (an empty line, ";;;"), else Sample.
//  2. A sample's value cells are read as numbers (cell_number.h). Sand is convert_number's
//     value of its cell's text; coarse plus fine sand, and any value in g/kg or as a fraction,
//     is worked out exactly in decimal and rounded once, to the float grainmap stores for the
//     decimal text of the result (driver/reader/exact_decimal.h). Silt is read too.
//  3. A sand or clay cell that is empty, missing (a short row), not a number, written with the
//     other decimal mark, or beyond the largest float, is an error that names the line, the
//     column and the cell's text, and the row gets no class (`classified` false, values 0).
//     So is a row with more cells than the header where the cells beyond it are not blank
//     (the columns would be shifted). A bad silt cell is a warning: the class is decided from
//     sand and clay without it.
//  4. A classified row's classes are class_memberships(sand, clay), as grainmap decides them,
//     whatever its silt. A warning when sand + silt + clay lies more than 1 away from 100
//     (exactly, in decimal), or without a silt value when sand + clay is more than 101; it
//     suggests --units g/kg when the sum is about 1000 (990 to 1010, or 101 to 1010 without
//     silt) and --units fraction when it is about 1 (0.99 to 1.01), for a table in percent.
//  5. The header row has a warning when a value column's name says other units than the
//     values are read in ("Sand (g/kg)" read in percent), naming the first such column and the
//     --units to give. closing_findings, after the last row: without a silt column, in percent,
//     when every classified row's sand and clay add up to 1 or less and some value is not zero, one
//     warning on the header's line that suggests --units fraction.
//  6. A row and its findings stay valid until the next call. Every call computes in IEEE
//     arithmetic (common/ieee_arithmetic.h). Linear in the text's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "table/cell_number.h"
#include "table/finding.h"
#include "table/row_scanner.h"
#include "table/table_layout.h"
#include "texture/texture_label.h"

namespace grainmap::table {

enum class RowKind : std::uint8_t { BeforeHeader, Header, Blank, Sample };

struct TableRow {
  RowKind kind = RowKind::Blank;
  const RawRow* raw = nullptr;  // its text and cells
  bool classified = false;      // a sample whose sand and clay were read
  float sand = 0.0f;            // as grainmap stores them
  float clay = 0.0f;
  bool has_silt = false;  // a silt value was read
  float silt = 0.0f;
  ClassRows classes = 0;
  std::string_view id;  // the id cell's text, trimmed; empty without an id column
  std::span<const Finding> findings;
};

class TableRows {
 public:
  TableRows(std::string_view text, const TableLayout& layout);

  const TableRow* next();

  std::vector<Finding> closing_findings() const;

 private:
  // The cells of one value column, each read with buffers of its own.
  struct ValueCell {
    CellText cell;
    CellNumbers numbers;
    NumberText read;
    std::string_view shown;  // the trimmed cell, for a message
  };

  const TableRow* given(RowKind kind, const RawRow* raw);
  bool is_blank(const RawRow& raw);
  void check_header_units();
  void read_sample(const RawRow& raw);
  bool read_cell(const RawRow& raw, std::size_t column, ValueCell& value, bool required);
  void add_cell_finding(const RawRow& raw, std::size_t column, const ValueCell& value,
                        bool required);
  bool has_shifted_cells(const RawRow& raw);
  std::optional<ExactDecimal> exact_in_percent(const ValueCell& value) const;
  std::optional<float> short_value(std::initializer_list<const ValueCell*> cells) const;
  std::optional<float> value_of(const ValueCell& value) const;
  std::optional<float> sand_value() const;
  void check_sum();
  void add(std::size_t column, Finding::Severity severity, std::string message);

  std::string_view text_;
  const TableLayout& layout_;
  RowScanner scanner_;
  bool before_header_given_ = false;
  RawRow before_header_;
  CellText blank_check_;
  CellText id_cell_;
  ValueCell sand_;
  ValueCell coarse_sand_;
  ValueCell fine_sand_;
  ValueCell silt_;
  ValueCell clay_;
  int units_power_;  // a value in the table's units is this power of ten in percent
  std::vector<Finding> findings_;
  TableRow row_;
  // For closing_findings.
  bool some_value_not_zero_ = false;
  bool every_sum_at_most_one_ = true;
  bool some_classified_ = false;
};

}  // namespace grainmap::table
