// grainmap-check's reading of one sample file: the records grainmap would write for it, and
// what in them a user should look at.
//
// Contract of check_samples(file_name, source, write_line):
//  1. The file is read from `source` with grainmap's own reader, call by call until the end,
//     exactly as grainmap reads it: a line holding only Ctrl-Z ends it, and lines after it are
//     read only to tell that grainmap leaves them unread. Every line number is the input's own,
//     blank lines included.
//  2. One record per call that grainmap would write a line for: a sample (Ok) or a bad record
//     (Error). A call that ends the file gives no record, even when it had found a first value.
//     A record's lines are those the call took from its first line that is not blank (holds
//     more than blanks and tabs): blank lines before a record belong to none.
//  3. Each finding is one line handed to `write_line`, ending in LF, starting with the file name
//     and the lines it is about: "FILE:LINE: " or, for a record over several lines,
//     "FILE:FIRST-LAST: ". Findings come in the order of their first line; for one record, the
//     record's own finding comes before the warnings about its lines.
//       error: bad record (CAUSE): TEXT              a record grainmap reports as ERROR
//       warning: more than two values in TEXT: ...   values after the pair, never read
//       warning: decimal comma in TEXT: ...          a comma that splits a decimal in two
//       warning: truth value in TEXT: ...            a word read as true (-1.0) or false (0.0)
//       warning: cut-off sample: TEXT: ...           a last sample the end of the file drops
//       warning: end-of-file mark "\x1a": ...        lines after a Ctrl-Z line, never read
//       warning: cut label: ...                      names cut at 41 characters in the report
//       note: unknown texture: ...                   a sample no class holds
//     TEXT is each line the call took, quoted (shown_text.h); a record over more than
//     kShownRecordLines lines shows its first ones, "...", and its last one.
//  4. What a sample's lines are warned of, each only where grainmap reads the line otherwise
//     than its writer most likely meant:
//     - more than two values: numbers stand after the sample's second value on its last line
//       (numbers_read_on); text that is no number ("# plot 7") is not warned of. When one
//       number follows and the three add up to 100 within 1, they look like sand, silt and
//       clay, and the warning says that the silt is taken as clay.
//     - decimal comma: the last line has a comma between two digits, numbers stand after the
//       second value, and the record read with those commas as points gives a different
//       pair. Then it stands instead of the warning of more than two values: "40,5 20" warns,
//       "45,27" and "45.7,34.0" do not.
//     - truth value: a value given by a truth value ("falta", "T"), on the line of its word.
//     - cut-off sample: the file (or its Ctrl-Z line) ends after a call took a line that is not
//       blank; the values found are named as dropped.
//     - end-of-file mark: a Ctrl-Z line ended the file and a line after it is not blank; the
//       finding is on the Ctrl-Z line and says how many lines follow it.
//  5. Counts: a sample counts once in each class that holds it (a point on a boundary counts in
//     every class it touches, also in one whose name a cut label drops), so the class counts
//     may add up to more than the samples; in_several_classes says how many such samples there
//     are. Warnings are counted one per finding; lines_after_end_mark counts the lines after
//     the Ctrl-Z line when the end-of-file mark is warned of.
//  6. A read failure of the source ends the check at once: read_failed is set, the counts are
//     those so far, and what the failing call had taken gives no finding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "driver/reader/record_reader.h"
#include "texture/class_table.h"

namespace grainmap::check {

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

  // A bad record or a warning, what makes the exit status 1; a note of an unknown texture
  // does not count.
  bool found_something() const {
    return bad_records + decimal_commas + cut_labels + more_than_two_values + truth_values +
               cut_off_samples + lines_after_end_mark >
           0;
  }
};

struct CheckResult {
  CheckCounts counts;
  bool read_failed = false;
};

// Receives one complete line of output, with its LF.
using LineSink = std::function<void(std::string_view line)>;

CheckResult check_samples(std::string_view file_name, ByteSource source,
                          const LineSink& write_line);

// The file's summary: one "FILE: NAME: COUNT" line per count, in a fixed order (records,
// samples, bad records, unknown textures, in several classes, each class in table order as
// "class NAME", decimal comma warnings, cut label warnings, more than two values warnings,
// truth value warnings, cut-off sample warnings, lines not read after Ctrl-Z).
std::string summary(std::string_view file_name, const CheckCounts& counts);

}  // namespace grainmap::check
