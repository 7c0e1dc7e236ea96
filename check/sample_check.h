// grainmap-check's reading of one sample file: the records grainmap would write for it, and
// what in them a user should look at. Where the findings are made; finding_text.h prints them.
//
// Contract of check_samples(source, see_finding, see_record, file_name):
//  1. The file is read from `source` with grainmap's own reader, call by call until the end,
//     exactly as grainmap reads it: a line holding only Ctrl-Z ends it, and lines after it are
//     read only to tell that grainmap leaves them unread. Every line number is the input's own,
//     blank lines included.
//  2. see_record gets one record per call that grainmap would write a line for (findings.h): a
//     sample (Ok) or a bad record (Error), before the findings about it. A call that ends the
//     file gives no record, even when it had found a first value. A record's lines are those
//     the call took from its first line that is not blank (holds more than blanks and tabs):
//     blank lines before a record belong to none (driver/reader/record_lines.h).
//  3. see_finding gets each finding, in the order of their first lines; for one record, the
//     record's own finding comes before the warnings about its lines. The messages:
//       error: bad record (CAUSE): TEXT              a record grainmap reports as ERROR
//       warning: more than two values in TEXT: ...   values after the pair, never read
//       warning: decimal comma in TEXT: ...          a comma that splits a decimal in two
//       warning: truth value in TEXT: ...            a word read as true (-1.0) or false (0.0)
//       warning: cut-off sample: TEXT: ...           a last sample the end of the file drops
//       warning: end-of-file mark "\x1a": ...        lines after a Ctrl-Z line, never read
//       warning: cut label: ...                      names cut at 41 characters in the report
//       note: unknown texture: ...                   a sample no class holds
//       warning: file name of N characters: ...      a name grainmap's prompt cuts
//       warning: UTF-16 text ...                     every line a bad record
//       warning: a spreadsheet table, ...            a file grainmap-table reads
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
//     those so far, and what the failing call had taken gives no record and no finding.
//  7. Findings about the file come first. The name (of a file that does not look like a table,
//     below): when file_name's last part (after its last
//     "/", or "\\", ":" on Windows) is longer than kTypedNameLength, the file cannot be named at
//     grainmap's prompt; the finding has no line. Its text: when its first kSniffedBytes say it
//     is UTF-16 (text_kind.h), a finding on line 1 says what grainmap makes of it; when they look
//     like a spreadsheet's table (table/table_look.h: a header row, ";" between values, decimal
//     commas), a finding on line 1 (naming its header's line when title rows stand above it)
//     says so in plain words, and
//     which columns grainmap-table would take. One finding of the two at most, UTF-16 first. The
//     records and their findings follow as for any file.
#pragma once

#include <string_view>

#include "check/findings.h"
#include "driver/reader/record_reader.h"

namespace grainmap::check {

struct CheckResult {
  CheckCounts counts;
  bool read_failed = false;
};

CheckResult check_samples(ByteSource source, FindingSink see_finding, CheckedRecordSink see_record,
                          std::string_view file_name = {});

}  // namespace grainmap::check
