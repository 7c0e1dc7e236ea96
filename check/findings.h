// What grainmap-check finds in a sample file, as values: each finding, each record grainmap
// writes a line for, and the counts of the whole file. check_samples (sample_check.h) makes
// them; grainmap-check prints them (finding_text.h); the web page keeps them as they are.
//
//  1. A Finding is about lines first_line to last_line of the file (equal for one line), or
//     about the file as a whole when first_line is 0 (its name). Its
//     message is what grainmap-check prints after "FILE:LINES: ", its severity first
//     ("warning: decimal comma in ..."). The fields after it hold the data the message speaks
//     of, for a front end that shows it otherwise: the pair as read, the sample's classes, the
//     class a cut label cuts and those it leaves out, the reader's error number, the lines after
//     a Ctrl-Z line.
//  2. A CheckedRecord is one call of grainmap's reader that gives a report line: a sample (Ok)
//     with its pair and classes, or a bad record (Error) with the pair (0, 0); its lines are
//     those from the call's first line that is not blank to the line it stopped on.
//  3. summary_counts gives the counts in the order grainmap-check prints them: records, samples,
//     bad records, unknown textures, in several classes, each class in table order as
//     "class NAME" (with its row), then each kind of warning, the lines not read after Ctrl-Z,
//     and the warnings about the file itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/function_ref.h"
#include "driver/reader/sample_reader.h"
#include "texture/class_table.h"
#include "texture/texture_label.h"

namespace grainmap::check {

enum class Severity : std::uint8_t { Error, Warning, Note };

struct Finding {
  enum Kind : std::uint8_t {
    BadRecord,          // a record grainmap reports as ERROR
    MoreThanTwoValues,  // values after the pair, never read
    DecimalComma,       // a comma that splits a decimal in two
    TruthValue,         // a word read as true (-1.0) or false (0.0)
    CutOffSample,       // a last sample the end of the file drops
    EndOfFileMark,      // lines after a Ctrl-Z line, never read
    CutLabel,           // names cut at 41 characters in the report
    UnknownTexture,     // a sample no class holds
    LongName,           // a file name grainmap's prompt would cut (no line: first_line 0)
    Utf16Text,          // a UTF-16 file, whose every line grainmap reads as a bad record
    LooksLikeTable,     // a spreadsheet's table, which grainmap-table reads
  };

  Kind kind = BadRecord;
  std::uint64_t first_line = 0;
  std::uint64_t last_line = 0;
  std::string message;

  SamplePair pair;                 // as read: the sample, or what a cut-off sample had
  ClassRows classes = 0;           // the sample's classes, also those a cut label drops
  std::size_t cut_row = kNoRow;    // CutLabel: the class whose name the label ends in part
  ClassRows left_out = 0;          // CutLabel: the classes whose names do not show
  std::int32_t status = 0;         // BadRecord: the reader's error number
  std::uint64_t unread_lines = 0;  // EndOfFileMark: the lines after the Ctrl-Z line

  Severity severity() const {
    if (kind == BadRecord) return Severity::Error;
    return kind == UnknownTexture ? Severity::Note : Severity::Warning;
  }
};

struct CheckedRecord {
  ReadOutcome outcome;  // Ok or Error
  SamplePair pair;
  ClassRows classes = 0;
  std::uint64_t first_line = 0;
  std::uint64_t last_line = 0;
};

inline constexpr std::size_t kShownRecordLines = 4;

struct CheckCounts {
  std::uint64_t records = 0;  // samples plus bad records: the lines grainmap would write
  std::uint64_t samples = 0;
  std::uint64_t bad_records = 0;
  std::uint64_t unknown_textures = 0;
  std::uint64_t in_several_classes = 0;
  std::array<std::uint64_t, kTextureClasses.size()> in_class{};
  std::uint64_t decimal_commas = 0;
  std::uint64_t cut_labels = 0;
  std::uint64_t more_than_two_values = 0;
  std::uint64_t truth_values = 0;
  std::uint64_t cut_off_samples = 0;
  std::uint64_t lines_after_end_mark = 0;
  std::uint64_t file_warnings = 0;  // the file's name, its kind of text, a table

  // A bad record or a warning, what makes the exit status 1; a note of an unknown texture
  // does not count.
  bool found_something() const {
    return bad_records + decimal_commas + cut_labels + more_than_two_values + truth_values +
               cut_off_samples + lines_after_end_mark + file_warnings >
           0;
  }
};

struct SummaryCount {
  std::string what;  // "records", "class franco", "decimal comma warnings", ...
  std::uint64_t count = 0;
  std::size_t row = kNoRow;  // the class of a "class NAME" count
};

std::vector<SummaryCount> summary_counts(const CheckCounts& counts);

using FindingSink = FunctionRef<void(const Finding& finding)>;
using CheckedRecordSink = FunctionRef<void(const CheckedRecord& record)>;

}  // namespace grainmap::check
