/*
 * Settles how a table is laid out before its rows are classified: the delimiter, the header row,
 * the column of each role and the decimal mark. open_table has search_header cut the first rows
 * one by one and try them as headers with a ColumnResolver, which gives a Resolution: the columns,
 * or a failure with its message. Columns are numbered from 1, one more than their index in a row,
 * and kNoColumn stands for none. The decimal mark comes last, since finding it needs the
 * delimiter, the columns and the start of the data.
 */
#include "table/table_layout.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "table/cell_number.h"
#include "table/finding.h"
#include "table/row_scanner.h"

namespace grainmap::table {
namespace {

using Columns = std::vector<std::size_t>;

// A row looked at while the header row is sought: its place, its cells' texts.
struct SeenRow {
  std::size_t begin = 0;
  std::uint64_t line = 0;
  // Where the scanner stood after this row: the search goes on from there, and under a header the
  // data starts there.
  std::size_t next_begin = 0;
  std::uint64_t next_line = 0;
  // The delimiter this row was cut with; another row of the search may have been cut with a
  // different one.
  char delimiter = kNoDelimiter;
  std::vector<std::string> texts;  // trimmed, as the spreadsheet meant them
  bool all_quoted = false;
};

// Copies the cells' texts, because a view from CellText lasts only until its next call. `scanner`
// must have just given `row`: its position and line are taken as those of the following row.
SeenRow seen_row(std::string_view text, const RawRow& row, char delimiter,
                 const RowScanner& scanner) {
  SeenRow seen{row.begin, row.first_line, scanner.position(), scanner.line(), delimiter, {}, true};
  CellText cell_text;
  for (const CellSpan& cell : row.cells) {
    seen.texts.emplace_back(trimmed_cell(cell_text.of(text, cell)));
    seen.all_quoted = seen.all_quoted && cell.quoted;
  }
  return seen;
}

// A row of bare delimiters, such as ";;;", is blank too.
bool is_blank(const SeenRow& row) {
  return std::all_of(row.texts.begin(), row.texts.end(),
                     [](const std::string& cell) { return cell.empty(); });
}

// The decimal mark is not known yet while the header is sought, so a number written with either
// mark counts.
bool is_number_cell(std::string_view cell) {
  return is_number_text(cell, '.') || is_number_text(cell, ',');
}

bool holds_numbers(const SeenRow& row) {
  return std::any_of(row.texts.begin(), row.texts.end(),
                     [](const std::string& cell) { return is_number_cell(cell); });
}

// The text up to the first line end from `at`, quoted or not: where a row's delimiter is
// sought.
std::string_view first_line_at(std::string_view text, std::size_t at) {
  const std::size_t end = text.find_first_of("\r\n", at);
  return text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

// Gives, for example, 1 "Amostra", 2 "Areia", with the numbers that the column options accept.
std::string columns_listed(const std::vector<std::string>& names) {
  std::string listed;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) listed += ", ";
    listed += std::to_string(i + 1) + " " + shown_text(names[i]);
  }
  return listed;
}

// What the columns are, for every failure's message.
std::string header_words(const std::vector<std::string>& names, std::uint64_t line) {
  return "the header row (line " + std::to_string(line) + ") has the columns " +
         columns_listed(names);
}

// Columns 2, 3 and 5 give "2, 3 and 5"; two columns give "2 and 3".
std::string numbers_words(const Columns& columns) {
  std::string words;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i != 0) words += i + 1 == columns.size() ? " and " : ", ";
    words += std::to_string(columns[i]);
  }
  return words;
}

// The columns found for each role, and the first failure.
struct Resolution : ColumnRoles {
  LayoutFailure failure = LayoutFailure::None;
  std::string message;

  // The row names the columns, whether or not they are a valid choice.
  bool names_columns() const {
    // Two candidates or wrong options still show that this row is the header. The search must stop
    // at it, or the user would get a message about some other row.
    return failure == LayoutFailure::None || failure == LayoutFailure::TwoCandidates ||
           failure == LayoutFailure::BadOptions;
  }
};

Resolution failed(LayoutFailure failure, std::string message) {
  // Starts from an empty Resolution, so no column found before the failure stays in it.
  Resolution resolution;
  resolution.failure = failure;
  resolution.message = std::move(message);
  return resolution;
}

// Ties a role to its option and, by a pointer to member, to its place in any ColumnRoles, so that
// one loop can read or set each role's column. `choice` points into the options, which must
// outlive it.
struct RoleChoice {
  Role role;
  const ColumnChoice* choice;
  std::size_t ColumnRoles::*column;
  std::string_view option;
};

std::array<RoleChoice, 6> role_choices(const TableOptions& options) {
  return {{
      {Role::Sand, &options.sand, &ColumnRoles::sand, "--sand"},
      {Role::CoarseSand, &options.coarse_sand, &ColumnRoles::coarse_sand, "--coarse-sand"},
      {Role::FineSand, &options.fine_sand, &ColumnRoles::fine_sand, "--fine-sand"},
      {Role::Silt, &options.silt, &ColumnRoles::silt, "--silt"},
      {Role::Clay, &options.clay, &ColumnRoles::clay, "--clay"},
      {Role::Id, &options.id, &ColumnRoles::id, "--id"},
  }};
}

// The columns named `name`: exactly as written, or else with the same name_key.
Columns columns_named(const std::vector<std::string>& names, std::string_view name) {
  // An exact match shuts out the looser ones: with columns "Clay" and "CLAY", the name Clay picks
  // the first alone instead of being ambiguous.
  Columns exact;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == trimmed_cell(name)) exact.push_back(i + 1);
  }
  if (!exact.empty()) return exact;
  const std::string key = name_key(name);
  Columns alike;
  // An empty key would match each column whose own name has an empty key.
  if (key.empty()) return alike;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (name_key(names[i]) == key) alike.push_back(i + 1);
  }
  return alike;
}

// Finds the columns of one row. The columns given by options come first, so that the search by
// name passes over them. An object serves for one call of resolve, which moves the result out, and
// it refers to the row and the options without copying them.
class ColumnResolver {
 public:
  ColumnResolver(const SeenRow& row, bool has_header, const TableOptions& options)
      : row_(row), has_header_(has_header), options_(options) {}

  Resolution resolve() {
    if (!take_given_columns()) return std::move(found_);
    if (!has_header_) return without_header();
    // The order decides which failure is told when there are several: sand, then clay, then silt.
    // Silt may be missing, but two silt columns are a failure.
    if (!find_sand() || !find_single(Role::Clay, &ColumnRoles::clay, LayoutFailure::NoClay) ||
        !find_single(Role::Silt, &ColumnRoles::silt, LayoutFailure::None)) {
      return std::move(found_);
    }
    // Comes last, because the fallback for the id is the first column that holds no value.
    find_id();
    return std::move(found_);
  }

 private:
  // The end of many messages: it shows the user which columns there are to choose from.
  std::string where() const {
    return has_header_
               ? header_words(row_.texts, row_.line)
               : "the table has no header row; its first row (line " + std::to_string(row_.line) +
                     ") has " + std::to_string(row_.texts.size()) + " columns";
  }

  // Replaces all that was found so far, and returns false so that a caller can fail in one return
  // statement.
  bool fail(LayoutFailure failure, std::string message) {
    found_ = failed(failure, std::move(message));
    return false;
  }

  bool take_given_column(const RoleChoice& given) {
    const ColumnChoice& choice = *given.choice;
    const std::string option(given.option);
    // A number is checked against the width of this row, header or first data row; rows further
    // down are not looked at.
    if (choice.number != kNoColumn) {
      if (choice.number > row_.texts.size()) {
        return fail(LayoutFailure::NoSuchColumn, option + " " + std::to_string(choice.number) +
                                                     ": there is no such column: " + where());
      }
      found_.*given.column = choice.number;
      return true;
    }
    // Without a header there are no names to search, so only a number can choose a column.
    if (!has_header_) {
      return fail(LayoutFailure::BadOptions, option + " " + shown_text(choice.name) + ": " +
                                                 where() + ", and its columns are named by number");
    }
    const Columns named = columns_named(row_.texts, choice.name);
    if (named.empty()) {
      return fail(LayoutFailure::NoSuchColumn,
                  option + ": no column is named " + shown_text(choice.name) + ": " + where());
    }
    if (named.size() > 1) {
      return fail(LayoutFailure::TwoCandidates, option + ": columns " + numbers_words(named) +
                                                    " are all named " + shown_text(choice.name) +
                                                    "; name one by its number");
    }
    found_.*given.column = named.front();
    return true;
  }

  bool take_given_columns() {
    const std::array<RoleChoice, 6> choices = role_choices(options_);
    // Options that contradict each other are refused before any column is looked up, whatever the
    // row holds.
    if (options_.sand.given() && (options_.coarse_sand.given() || options_.fine_sand.given())) {
      return fail(LayoutFailure::BadOptions,
                  "sand is given both as one column (--sand) and as coarse and fine sand");
    }
    // After this check coarse_sand.given() speaks for both parts, and later code asks only about
    // it.
    if (options_.coarse_sand.given() != options_.fine_sand.given()) {
      return fail(LayoutFailure::BadOptions,
                  "coarse sand and fine sand are added: give both (--coarse-sand, --fine-sand)");
    }
    for (const RoleChoice& given : choices) {
      if (given.choice->given() && !take_given_column(given)) return false;
    }
    // Compares each pair once, after names have become numbers, so it also catches --sand 3 with
    // --clay "Argila" when Argila is column 3. Roles without a column are skipped, as they all
    // hold kNoColumn.
    for (std::size_t a = 0; a < choices.size(); ++a) {
      for (std::size_t b = a + 1; b < choices.size(); ++b) {
        const std::size_t column = found_.*choices[a].column;
        if (column != kNoColumn && column == found_.*choices[b].column) {
          return fail(LayoutFailure::BadOptions,
                      "column " + std::to_string(column) + " is given as " +
                          std::string(describe_role(choices[a].role)) + " and as " +
                          std::string(describe_role(choices[b].role)));
        }
      }
    }
    return true;
  }

  // A column taken for one role is no candidate for another: with --clay 4, column 4 is not
  // offered as silt even if its name says silt.
  bool is_taken(std::size_t column) const {
    for (const RoleChoice& given : role_choices(options_)) {
      if (found_.*given.column == column) return true;
    }
    return false;
  }

  Columns candidates(Role role) const {
    Columns columns;
    for (std::size_t i = 0; i < row_.texts.size(); ++i) {
      if (role_of_name(row_.texts[i]) == role && !is_taken(i + 1)) columns.push_back(i + 1);
    }
    return columns;
  }

  // Like numbers_words, but with each column's name after its number.
  std::string listed(const Columns& columns) const {
    std::string words;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i != 0) words += i + 1 == columns.size() ? " and " : ", ";
      words += std::to_string(columns[i]) + " " + shown_text(row_.texts[columns[i] - 1]);
    }
    return words;
  }

  bool two_candidates(Role role, const Columns& columns, std::string_view option) {
    return fail(LayoutFailure::TwoCandidates, "more than one " + std::string(describe_role(role)) +
                                                  " column: " + listed(columns) +
                                                  "; choose one with " + std::string(option));
  }

  bool find_sand() {
    // Options settle sand completely, so sand columns that would be ambiguous by name do no harm
    // then.
    if (options_.sand.given() || options_.coarse_sand.given()) return true;
    const Columns sand = candidates(Role::Sand);
    const Columns coarse = candidates(Role::CoarseSand);
    const Columns fine = candidates(Role::FineSand);
    if (sand.size() > 1) return two_candidates(Role::Sand, sand, "--sand");
    if (coarse.size() > 1) return two_candidates(Role::CoarseSand, coarse, "--coarse-sand");
    if (fine.size() > 1) return two_candidates(Role::FineSand, fine, "--fine-sand");
    // A total beside either part, even one part alone, leaves two ways to read the sand, and the
    // choice is left to the user.
    if (sand.size() == 1 && !(coarse.empty() && fine.empty())) {
      Columns parts = coarse;
      parts.insert(parts.end(), fine.begin(), fine.end());
      return fail(LayoutFailure::TwoCandidates,
                  "sand is both in column " + listed(sand) + " and in " + listed(parts) +
                      ": choose with --sand, or with --coarse-sand and --fine-sand");
    }
    if (sand.size() == 1) {
      found_.sand = sand.front();
      return true;
    }
    if (coarse.size() == 1 && fine.size() == 1) {
      found_.coarse_sand = coarse.front();
      found_.fine_sand = fine.front();
      return true;
    }
    // One of the two is empty here: with one column each, the function has returned above.
    if (!coarse.empty() || !fine.empty()) {
      const bool has_coarse = !coarse.empty();
      return fail(LayoutFailure::NoSand,
                  std::string(has_coarse ? "coarse" : "fine") + " sand in column " +
                      listed(has_coarse ? coarse : fine) + " but no " +
                      (has_coarse ? "fine" : "coarse") + " sand column to add to it: " + where() +
                      "; name it with " + (has_coarse ? "--fine-sand" : "--coarse-sand"));
    }
    return fail(LayoutFailure::NoSand,
                "no sand column (areia, sand; or areia grossa and areia fina): " + where() +
                    "; name it with --sand");
  }

  // Clay (which must be there) or silt (which may not).
  bool find_single(Role role, std::size_t ColumnRoles::*column, LayoutFailure when_none) {
    // The last message below speaks of clay, so only clay may be sought with a when_none other
    // than None.
    const std::string option = role == Role::Clay ? "--clay" : "--silt";
    // Already set by an option.
    if (found_.*column != kNoColumn) return true;
    const Columns columns = candidates(role);
    if (columns.size() > 1) return two_candidates(role, columns, option);
    if (columns.size() == 1) {
      found_.*column = columns.front();
      return true;
    }
    // None marks a role that may be missing: its column stays kNoColumn and the search goes on.
    if (when_none == LayoutFailure::None) return true;
    return fail(when_none, "no clay column (argila, clay): " + where() + "; name it with --clay");
  }

  bool is_value_column(std::size_t column) const {
    return column == found_.sand || column == found_.coarse_sand || column == found_.fine_sand ||
           column == found_.silt || column == found_.clay;
  }

  // Tries the option, then the first column with an id name, then the first column that holds no
  // value. Several id names are no failure, and when every column holds a value the table simply
  // has no id column.
  void find_id() {
    if (found_.id != kNoColumn) return;
    if (has_header_) {
      const Columns named = candidates(Role::Id);
      if (!named.empty()) {
        found_.id = named.front();
        return;
      }
    }
    for (std::size_t column = 1; column <= row_.texts.size(); ++column) {
      if (!is_value_column(column)) {
        found_.id = column;
        return;
      }
    }
  }

  Resolution without_header() {
    const bool chosen = options_.sand.given() || options_.coarse_sand.given();
    // Guesses only when neither sand nor clay was given, and only from exactly two number columns
    // not taken by another option: sand, then clay. The row A1;45.2;30 gives sand in column 2,
    // clay in 3 and, through find_id, the id in 1. Three number columns are not guessed at and end
    // in NoSand.
    if (!chosen && !options_.clay.given()) {
      Columns numbers;
      for (std::size_t i = 0; i < row_.texts.size(); ++i) {
        if (is_number_cell(row_.texts[i]) && !is_taken(i + 1)) numbers.push_back(i + 1);
      }
      if (numbers.size() == 2) {
        found_.sand = numbers[0];
        found_.clay = numbers[1];
      }
    }
    // The result of fail is not needed here: the failure is in found_, which is returned below in
    // each case.
    if (found_.sand == kNoColumn && found_.coarse_sand == kNoColumn) {
      fail(LayoutFailure::NoSand,
           where() + ": name the sand and clay columns by number (--sand " + "N --clay N)");
    } else if (found_.clay == kNoColumn) {
      fail(LayoutFailure::NoClay, where() + ": name the clay column by number (--clay N)");
    } else {
      find_id();
    }
    return std::move(found_);
  }

  const SeenRow& row_;
  bool has_header_;
  const TableOptions& options_;
  Resolution found_;
};

// The decimal mark the first value cell with a point or a comma shows.
std::optional<DecimalMark> decimal_of_cells(std::string_view text, const TableLayout& layout) {
  // Within a row the sand columns are looked at first, then silt and clay. The first mark found
  // settles the whole table; when the values are all whole numbers, the scan runs to the end and
  // gives nothing.
  const std::array<std::size_t, 5> columns{layout.sand, layout.coarse_sand, layout.fine_sand,
                                           layout.silt, layout.clay};
  RowScanner scanner(text, layout.delimiter, layout.data_begin, layout.data_line);
  CellText cell_text;
  while (const RawRow* row = scanner.next()) {
    for (const std::size_t column : columns) {
      // A row may have fewer cells than the header; a cell that is not there shows nothing.
      if (column == kNoColumn || column > row->cells.size()) continue;
      const std::string_view cell = trimmed_cell(cell_text.of(text, row->cells[column - 1]));
      if (const std::optional<DecimalMark> mark = mark_of_cell(cell)) return mark;
    }
  }
  return std::nullopt;
}

// The first rows that are not blank, up to the header row.
struct HeaderSearch {
  std::optional<SeenRow> first;  // the first row that is not blank
  std::optional<SeenRow> header;
  Resolution resolution;  // the header's, or else the first row's
};

// Tries up to kHeaderSearchRows rows that are not blank, so that title lines above the header are
// passed over. It stops at the first row that names the columns, or at once when the first row
// holds numbers.
HeaderSearch search_header(std::string_view text, const TableOptions& options) {
  HeaderSearch search;
  std::size_t at = 0;
  std::uint64_t line = 1;
  for (std::size_t seen = 0; seen < kHeaderSearchRows && at < text.size();) {
    // Sought anew for each row, as a title line may have no delimiter where the header has one.
    // Such a line is read as a single cell.
    const char delimiter = options.delimiter.value_or(
        delimiter_of_header(first_line_at(text, at)).value_or(kNoDelimiter));
    // A new scanner for each row, since the delimiter may change; it is given the place and line
    // number reached so far, so that line numbers stay true to the file.
    RowScanner scanner(text, delimiter, at, line);
    // Never nullptr here, because the loop goes on only while `at` is before the end of the text.
    const RawRow* raw = scanner.next();
    SeenRow row = seen_row(text, *raw, delimiter, scanner);
    at = row.next_begin;
    line = row.next_line;
    // Blank rows do not count towards kHeaderSearchRows.
    if (is_blank(row)) continue;
    ++seen;
    const bool first = !search.first.has_value();
    // Numbers in the first row mean that the data starts at once: this row is resolved as data,
    // and no header is sought below it.
    if (first && holds_numbers(row)) {
      search.resolution = ColumnResolver(row, false, options).resolve();
      search.first = std::move(row);
      return search;
    }
    Resolution resolution = ColumnResolver(row, true, options).resolve();
    // Keeps the first row's failure until a later row names the columns, so that a failed search
    // reports on the first row and not on the last one tried.
    if (first || resolution.names_columns()) search.resolution = std::move(resolution);
    // Copied and not moved: the same row may be the header, which takes it just below.
    if (first) search.first = row;
    if (search.resolution.names_columns()) {
      search.header = std::move(row);
      return search;
    }
  }
  return search;
}

}  // namespace

ColumnChoice column_choice(std::string_view text) {
  // "12" is a number, while "0", "012" and "12a" are names. A text of more than 9 digits is a name
  // too, which keeps the number below 10^9 and free of overflow.
  const bool digits =
      !text.empty() && text.front() != '0' &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || text.size() > 9) return {std::string(text), kNoColumn};
  std::size_t number = 0;
  for (const char c : text) number = number * 10 + static_cast<std::size_t>(c - '0');
  return {{}, number};
}

std::string TableLayout::column_words(std::size_t column) const {
  std::string words = "column " + std::to_string(column);
  // Without a header, or past its last name, the number stands alone: "column 5" instead of column
  // 5 "Argila (%)".
  if (has_header && column >= 1 && column <= names.size()) {
    words.append(" ").append(shown_text(names[column - 1]));
  }
  return words;
}

std::string columns_taken(const TableLayout& layout) {
  std::string words;
  const auto add = [&](std::string_view role, std::size_t column) {
    // A role without a column is left out, so a table without silt has no word on it.
    if (column == kNoColumn) return;
    if (!words.empty()) words += ", ";
    words += std::string(role) + " in " + layout.column_words(column);
  };
  add("sample id", layout.id);
  // A sum names both of its columns, as in: sand added from column 2 "Areia grossa" and column 3
  // "Areia fina".
  if (layout.sand_is_sum()) {
    if (!words.empty()) words += ", ";
    words += "sand added from " + layout.column_words(layout.coarse_sand) + " and " +
             layout.column_words(layout.fine_sand);
  } else {
    add("sand", layout.sand);
  }
  add("silt", layout.silt);
  add("clay", layout.clay);
  return words;
}

// Fills the layout as far as it is known even when it fails, so a caller must look at the failure
// before it uses the columns.
OpenedTable open_table(const TableText& table_text, const TableOptions& options) {
  OpenedTable opened;
  TableLayout& layout = opened.layout;
  layout.form = table_text.form();
  layout.units = options.units;
  if (!table_text.ok()) {
    opened.failure = LayoutFailure::Unreadable;
    opened.message = table_text.failure();
    return opened;
  }
  const std::string_view text = table_text.text();
  HeaderSearch search = search_header(text, options);
  // Blank rows do not use up the search, so without a first row the whole text has been read and
  // was blank.
  if (!search.first) {
    opened.failure = LayoutFailure::Empty;
    opened.message = "no table: every line is blank";
    return opened;
  }
  // The header when one was found, or else the first row that is not blank, which is set by now.
  const SeenRow& row = search.header ? *search.header : *search.first;
  layout.delimiter = row.delimiter;
  // A failure's first row of names is the header it was taken for (its message lists them).
  layout.has_header = search.header.has_value() || !holds_numbers(row);
  layout.width = row.texts.size();
  layout.header_begin = row.begin;
  if (layout.has_header) {
    layout.header_line = row.line;
    layout.data_begin = row.next_begin;
    layout.data_line = row.next_line;
    layout.header_quoted = row.all_quoted;
    layout.names = row.texts;
  } else {
    // Without a header the row looked at is itself the first row of data and must be read again.
    layout.data_begin = row.begin;
    layout.data_line = row.line;
  }
  // With a single column, the missing delimiter explains more than a missing sand column would.
  // When the user gave the delimiter, the search's own failure is told instead.
  if (search.resolution.failure != LayoutFailure::None && row.texts.size() == 1 &&
      !options.delimiter) {
    opened.failure = LayoutFailure::NoDelimiter;
    opened.message = "line " + std::to_string(row.line) + ", " + shown_text(row.texts.front()) +
                     ", has no \";\", \",\" or tab between cells: one column is no table (a "
                     "sample file of values between blanks is grainmap's to read)";
    return opened;
  }
  if (search.resolution.failure != LayoutFailure::None) {
    opened.failure = search.resolution.failure;
    opened.message = std::move(search.resolution.message);
    return opened;
  }
  // Assigns only the ColumnRoles part and leaves the rest of the layout as set above. It must come
  // before decimal_of_cells, which reads these columns.
  static_cast<ColumnRoles&>(layout) = search.resolution;
  // The option wins, then the first mark seen in a value cell; a table of whole numbers gets
  // Point, which reads them the same.
  layout.decimal =
      options.decimal.value_or(decimal_of_cells(text, layout).value_or(DecimalMark::Point));
  return opened;
}

}  // namespace grainmap::table
