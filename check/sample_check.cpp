#include "check/sample_check.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

#include "check/decimal_comma.h"
#include "check/shown_text.h"
#include "check/text_kind.h"
#include "common/typed_name.h"
#include "driver/reader/memory_source.h"
#include "driver/reader/record_lines.h"
#include "driver/reader/sample_reader.h"
#include "driver/reader/sample_trace.h"
#include "table/table_look.h"
#include "texture/class_names.h"
#include "texture/classify_texture.h"
#include "texture/fixed_field.h"

namespace grainmap::check {
namespace {

constexpr std::size_t kShownHeadLines = kShownRecordLines - 1;
constexpr std::string_view kOmittedLines = "...";
constexpr std::string_view kBlanks = " \t";  // what the reader skips between values
constexpr std::string_view kEndMarkLine = "\x1a";
// Sand, silt and clay add up to 100; a laboratory's rounding leaves them within 1 of it.
constexpr double kWholeSample = 100.0;
constexpr double kRoundingSlack = 1.0;

bool is_blank(std::string_view line) {
  return line.find_first_not_of(kBlanks) == std::string_view::npos;
}

// A sample value as the report shows it, without the field's leading blanks.
std::string shown_value(float value) { return std::string(fixed_field(value).trimmed()); }

std::string shown_pair(const SamplePair& pair) {
  return concatenated({"sand ", shown_value(pair.sand), ", clay ", shown_value(pair.clay)});
}

std::string_view cause_of(std::int32_t status) {
  switch (status) {
    case kStatusSyntaxError: return "syntax error";
    case kStatusConversionError: return "conversion error";
    case kStatusLineTooLong: return "line too long to hold";
    default: return "unreadable";
  }
}

// What a cut label leaves out: the name it ends in part of, and the names it drops.
std::string cut_names(const LabelCut& cut) {
  std::string text;
  if (cut.cut_row != kNoRow) {
    text = concatenated(
        {"its last name \"", cut.shown, "\" is a cut \"", class_name(cut.cut_row), "\""});
  }
  for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
    if ((cut.left_out & row_bit(row)) == 0) continue;
    text += concatenated({text.empty() ? "" : "; ", "\"", class_name(row), "\" is left out"});
  }
  return text;
}

// The first call grainmap would make on `text`.
SampleRead first_read_of(std::string_view text) {
  MemorySource source(text);
  RecordReader reader(source.source());
  return read_sample(reader);
}

bool is_number(const ScannedValue& value) {
  return value.kind == ScannedValue::Number && !value.repeat;
}

std::string lines_text(std::uint64_t count) {
  return count == 1 ? std::string("line") : std::to_string(count) + " lines";
}

// The source's first kSniffedBytes, read before the reader reads them and then handed to it as
// if it read them itself: what the file's first findings say of its kind of text.
class SniffedSource {
 public:
  explicit SniffedSource(ByteSource source) : source_(source) {
    first_.resize(kSniffedBytes);
    while (held_ < first_.size() && !ended_ && !failed_) {
      const SourceRead got = source_.read({first_.data() + held_, first_.size() - held_});
      held_ += got.bytes;
      failed_ = got.failed;
      ended_ = got.bytes == 0;
    }
    first_.resize(held_);
  }

  std::span<const char> first_bytes() const { return first_; }

  ByteSource source() { return {ReadBytes::to<&SniffedSource::read>(*this)}; }

 private:
  SourceRead read(std::span<char> buffer) {
    if (given_ < first_.size()) {
      const std::size_t n = std::min(buffer.size(), first_.size() - given_);
      std::copy_n(first_.data() + given_, n, buffer.data());
      given_ += n;
      return {n, false};
    }
    if (failed_) return {0, true};
    if (ended_) return {0, false};
    return source_.read(buffer);
  }

  ByteSource source_;
  std::vector<char> first_;
  std::size_t held_ = 0;
  std::size_t given_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

// The name as grainmap's prompt takes it: the part after the last separator of folders.
std::string_view typed_part(std::string_view file_name) {
#if defined(_WIN32)
  const std::size_t separator = file_name.find_last_of("/\\:");
#else
  const std::size_t separator = file_name.rfind('/');
#endif
  return separator == std::string_view::npos ? file_name : file_name.substr(separator + 1);
}

bool warn_of_name(std::string_view file_name, FindingSink see_finding) {
  const std::string_view typed = typed_part(file_name);
  if (typed.size() <= kTypedNameLength) return false;
  Finding warning;
  warning.kind = Finding::LongName;
  warning.message = concatenated(
      {"warning: file name of ", std::to_string(typed.size()), " characters: grainmap takes ",
       std::to_string(kTypedNameLength), " at its prompt and would look for ",
       quoted_line(typed.substr(0, kTypedNameLength)), "; give the file a shorter name"});
  see_finding(warning);
  return true;
}

// What grainmap-table would make of a file that looks like a table. Its words quote the header's
// names, bytes of the file, kept to ASCII as every line grainmap-check writes.
std::string table_reading(const table::TableLook& look) {
  if (look.readable)
    return in_ascii(concatenated({"grainmap-table reads it (", look.columns, ")"}));
  return in_ascii(
      concatenated({"grainmap-table reads such tables; here it finds: ", look.unreadable_because}));
}

bool warn_of_text_kind(std::span<const char> first_bytes, const table::TableLook& look,
                       FindingSink see_finding) {
  const bool utf16 = text_kind(first_bytes).kind == TextKind::Utf16;
  if (!utf16 && !look.looks_like_table) return false;
  Finding warning;
  if (utf16) {
    warning.kind = Finding::Utf16Text;
    warning.first_line = 1;
    warning.message =
        "warning: UTF-16 text (what some editors save as \"Unicode\"): grainmap reads a file "
        "byte by byte, and the NUL byte beside each character makes every line a bad record; "
        "save the file as plain text (ASCII or UTF-8)";
    if (look.looks_like_table && look.readable) {
      warning.message += concatenated({", or, as it is a table, ", table_reading(look)});
    }
  } else {
    warning.kind = Finding::LooksLikeTable;
    // On the first line, before every record's finding: the table begins there, whatever
    // title rows stand above its header.
    warning.first_line = 1;
    const std::string header_line =
        look.first_line == 1 ? std::string()
                             : concatenated({" (from line ", std::to_string(look.first_line), ")"});
    warning.message = concatenated(
        {"warning: a spreadsheet table, not a sample file", header_line, ": ", look.description,
         "; grainmap reads every line as two numbers in free form, and misreads such a line; ",
         table_reading(look)});
  }
  warning.last_line = warning.first_line;
  see_finding(warning);
  return true;
}

class SampleCheck {
 public:
  SampleCheck(ByteSource source, FindingSink see_finding, CheckedRecordSink see_record)
      : reader_(source), lines_(reader_), see_finding_(see_finding), see_record_(see_record) {
    reader_.add_line_tap(LineTap::to<&SampleCheck::take_line>(*this));
  }
  SampleCheck(const SampleCheck&) = delete;
  SampleCheck& operator=(const SampleCheck&) = delete;
  ~SampleCheck() { stop_taking_lines(); }

  CheckResult run() {
    for (;;) {
      start_call();
      const SampleRead read = read_sample_traced(reader_, trace_);
      if (read.outcome.kind == ReadOutcome::Error && read.outcome.status == kStatusReadFailure) {
        return {counts_, true};
      }
      switch (read.outcome.kind) {
        case ReadOutcome::Ok: count_sample(read); break;
        case ReadOutcome::Error: count_bad_record(read); break;
        case ReadOutcome::EndOfFile: {
          warn_of_cut_off_sample();
          const bool read_on = look_past_end_mark();
          return {counts_, !read_on};
        }
      }
    }
  }

 private:
  void start_call() {
    lines_.start();
    lines_seen_ = 0;
    record_text_.clear();
    last_line_start_ = 0;
  }

  // Keeps what the findings may show of a line the current call takes: enough of its first
  // lines and of its latest one to quote them. Blank lines before the record's first value
  // belong to no record (RecordLines, whose tap comes first, tells). The call's text is kept
  // too, to be read again with its decimal commas as points; blank lines in it are kept empty,
  // as the reader skips them just the same.
  void take_line(std::string_view line) {
    if (!lines_.record_started()) return;
    const std::string_view kept = line.substr(0, kShownLineLimit + 1);
    if (lines_seen_ < kShownHeadLines) head_lines_[lines_seen_].assign(kept);
    last_line_.assign(kept);
    ++lines_seen_;
    last_line_number_ = reader_.lines_taken();
    last_line_start_ = record_text_.size();
    if (!is_blank(line)) record_text_ += line;
    record_text_ += '\n';
  }

  void stop_taking_lines() {
    if (!taking_lines_) return;
    taking_lines_ = false;
    reader_.remove_line_tap();
  }

  // A finding about the current call's lines, up to `last`.
  Finding finding(Finding::Kind kind, std::uint64_t last) const {
    Finding made;
    made.kind = kind;
    made.first_line = std::min(lines_.first(), last);
    made.last_line = last;
    return made;
  }
  Finding finding(Finding::Kind kind) const { return finding(kind, lines_.last()); }

  void give_record(const SampleRead& read, ClassRows classes) {
    see_record_(CheckedRecord{read.outcome, read.pair, classes, lines_.first(), lines_.last()});
  }

  void count_sample(const SampleRead& read) {
    const SamplePair& pair = read.pair;
    ++counts_.records;
    ++counts_.samples;
    const ClassRows rows = class_memberships(pair.sand, pair.clay);
    for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
      if ((rows & row_bit(row)) != 0) ++counts_.in_class[row];
    }
    if (std::popcount(rows) > 1) ++counts_.in_several_classes;
    give_record(read, rows);
    const BuiltLabel built = build_label(rows);
    if (rows == 0) {
      ++counts_.unknown_textures;
      Finding note = finding(Finding::UnknownTexture);
      note.message = concatenated({"note: unknown texture: ", shown_pair(pair)});
      note.pair = pair;
      see_finding_(note);
    } else if (const LabelCut& cut = built.cut; cut.cut()) {
      ++counts_.cut_labels;
      Finding warning = finding(Finding::CutLabel);
      warning.message =
          concatenated({"warning: cut label: ", shown_pair(pair), " gives ",
                        quoted_line(built.label.report_names()), "; ", cut_names(cut)});
      warning.pair = pair;
      warning.classes = rows;
      warning.cut_row = cut.cut_row;
      warning.left_out = cut.left_out;
      see_finding_(warning);
    }
    warn_of_truth_values(pair);
    warn_of_unread_values(pair, rows, built.label);
  }

  void count_bad_record(const SampleRead& read) {
    ++counts_.records;
    ++counts_.bad_records;
    give_record(read, 0);
    Finding error = finding(Finding::BadRecord);
    error.message =
        concatenated({"error: bad record (", cause_of(read.outcome.status), "): ", taken_text()});
    error.status = read.outcome.status;
    see_finding_(error);
  }

  // A truth value's word stands on the record's first line (a sand's: nothing but blanks and
  // its word come before it) or its last (a clay's: the call ends on the line of its item).
  void warn_of_truth_values(const SamplePair& pair) {
    for (std::size_t i = 0; i < trace_.value_count; ++i) {
      const ScannedValue& value = trace_.values[i];
      if (value.kind != ScannedValue::Truth || value.second_of_repeat) continue;
      const bool both = i == 0 && trace_.value_count == 2 && trace_.values[1].second_of_repeat;
      const std::string shown = shown_value(value.value);
      const std::string values = i == 0 ? concatenated({"sand ", shown, both ? ", clay " : "",
                                                        both ? std::string_view(shown) : ""})
                                        : concatenated({"clay ", shown});
      const std::string line = value.line == reader_.lines_taken() ? quoted_line(trace_.last_line)
                                                                   : quoted_line(head_lines_[0]);
      ++counts_.truth_values;
      Finding warning;
      warning.kind = Finding::TruthValue;
      warning.first_line = warning.last_line = value.line;
      warning.message = concatenated(
          {"warning: truth value in ", line, ": ", quoted_line(trace_.truth_texts[i]),
           " is read as the truth value ", value.value != 0.0f ? "true" : "false", ", ", values});
      warning.pair = pair;
      see_finding_(warning);
    }
  }

  // Numbers after the second value on the sample's last line: values its writer gave that
  // grainmap never reads, or a decimal comma that split a number in two.
  void warn_of_unread_values(const SamplePair& pair, ClassRows rows, const TextureLabel& label) {
    if (trace_.slash || trace_.value_count < 2) return;
    const std::string_view line = trace_.last_line;
    if (line.find_first_not_of(kBlanks, trace_.stopped_at) == std::string_view::npos) return;
    const std::vector<NumberOnLine> unread = numbers_read_on(line, trace_.stopped_at);
    if (unread.empty()) return;
    const std::uint64_t at = reader_.lines_taken();
    const std::string reading =
        concatenated({"read as ", shown_pair(pair), " (", label.report_names(), ")"});
    Finding warning;
    warning.first_line = warning.last_line = at;
    warning.pair = pair;
    warning.classes = rows;
    if (const std::optional<std::size_t> comma = decimal_comma_at(line);
        comma && points_read_otherwise(pair, line)) {
      ++counts_.decimal_commas;
      warning.kind = Finding::DecimalComma;
      warning.message =
          concatenated({"warning: decimal comma in ", quoted_line(line, shown_from(line, *comma)),
                        ": ", reading, "; write decimals with a point"});
      see_finding_(warning);
      return;
    }
    const std::size_t begin = unread.front().begin;
    warning.kind = Finding::MoreThanTwoValues;
    warning.message =
        concatenated({"warning: more than two values in ", quoted_line(line), ": ", reading, "; ",
                      quoted_line(line.substr(begin, unread.back().end - begin)), " is not read"});
    if (unread.size() == 1 && is_number(trace_.values[0]) && is_number(trace_.values[1])) {
      const double sum = static_cast<double>(pair.sand) + static_cast<double>(pair.clay) +
                         static_cast<double>(unread.front().value);
      if (std::abs(sum - kWholeSample) <= kRoundingSlack) {
        warning.message +=
            "; the three add up to 100, so they look like sand, silt and clay: grainmap "
            "takes the second (silt) as clay";
      }
    }
    ++counts_.more_than_two_values;
    see_finding_(warning);
  }

  // The record read again with the commas between digits on its last line as points gives a
  // pair, and another one.
  bool points_read_otherwise(const SamplePair& pair, std::string_view last_line) const {
    const std::string text =
        concatenated({std::string_view(record_text_).substr(0, last_line_start_),
                      with_decimal_points(last_line), "\n"});
    const SampleRead read = first_read_of(text);
    return read.outcome.kind == ReadOutcome::Ok &&
           (read.pair.sand != pair.sand || read.pair.clay != pair.clay);
  }

  // The last call took lines that were not blank, and the end of the file dropped them.
  void warn_of_cut_off_sample() {
    if (lines_seen_ == 0) return;
    const std::string_view end =
        reader_.ended_at_mark() ? "its Ctrl-Z line ends the file" : "the file ends";
    Finding warning = finding(Finding::CutOffSample, last_line_number_);
    std::string dropped;
    if (trace_.value_count == 0) {
      dropped = concatenated({end, " before its sand is complete, so all of it is dropped"});
    } else {
      const ScannedValue& sand = trace_.values[0];
      const std::string value = sand.kind == ScannedValue::Null ? std::string("its empty sand")
                                : sand.kind == ScannedValue::Failure
                                    ? std::string("its sand, which cannot be converted,")
                                    : concatenated({"sand ", shown_value(sand.value)});
      dropped = concatenated({end, " before its clay, so ", value, " is dropped"});
      warning.pair.sand = sand.value;
    }
    ++counts_.cut_off_samples;
    warning.message = concatenated({"warning: cut-off sample: ", taken_text(), ": ", dropped});
    see_finding_(warning);
  }

  // After a Ctrl-Z line that ended the file: reads on to tell what grainmap leaves unread.
  // False when reading fails.
  bool look_past_end_mark() {
    const std::uint64_t mark_line = reader_.lines_taken();
    stop_taking_lines();
    if (!reader_.read_past_end_mark()) return true;
    std::uint64_t lines = 0;
    bool anything = false;
    for (;;) {
      const Record record = reader_.next_record();
      if (record.kind == Record::EndOfFile) break;
      if (record.kind == Record::Failure && record.status == kStatusReadFailure) return false;
      ++lines;
      anything = anything || record.kind == Record::Failure || !is_blank(record.line);
    }
    if (!anything) return true;
    counts_.lines_after_end_mark = lines;
    Finding warning;
    warning.kind = Finding::EndOfFileMark;
    warning.first_line = warning.last_line = mark_line;
    warning.unread_lines = lines;
    warning.message = concatenated({"warning: end-of-file mark ", quoted_line(kEndMarkLine),
                                    ": grainmap reads no further; the ", lines_text(lines),
                                    " after it, from line ", std::to_string(mark_line + 1), ", ",
                                    lines == 1 ? "is" : "are", " not read"});
    see_finding_(warning);
    return true;
  }

  // Each line the call took, quoted; of a long record, its first lines and its last.
  std::string taken_text() const {
    std::string text;
    const auto add = [&text](std::string_view part) {
      text += concatenated({text.empty() ? "" : " ", part});
    };
    for (std::size_t i = 0; i < std::min(lines_seen_, kShownHeadLines); ++i) {
      add(quoted_line(head_lines_[i]));
    }
    if (lines_seen_ > kShownRecordLines) add(kOmittedLines);
    if (lines_seen_ > kShownHeadLines) add(quoted_line(last_line_));
    return text;
  }

  RecordReader reader_;
  RecordLines lines_;
  FindingSink see_finding_;
  CheckedRecordSink see_record_;
  bool taking_lines_ = true;
  CheckCounts counts_;
  SampleTrace trace_;
  std::uint64_t last_line_number_ = 0;
  std::size_t lines_seen_ = 0;
  std::array<std::string, kShownHeadLines> head_lines_;
  std::string last_line_;
  std::string record_text_;  // the call's lines, each ending in LF
  std::size_t last_line_start_ = 0;
};

}  // namespace

CheckResult check_samples(ByteSource source, FindingSink see_finding, CheckedRecordSink see_record,
                          std::string_view file_name) {
  SniffedSource sniffed(source);
  const std::span<const char> first = sniffed.first_bytes();
  const table::TableLook look = table::look_at_file({first.data(), first.size()});
  std::uint64_t file_warnings = 0;
  // A table is not typed at grainmap's prompt: its name needs no warning.
  if (!look.looks_like_table && warn_of_name(file_name, see_finding)) ++file_warnings;
  if (warn_of_text_kind(first, look, see_finding)) ++file_warnings;
  CheckResult result = SampleCheck(sniffed.source(), see_finding, see_record).run();
  result.counts.file_warnings = file_warnings;
  return result;
}

std::vector<SummaryCount> summary_counts(const CheckCounts& counts) {
  std::vector<SummaryCount> summary = {
      {"records", counts.records},
      {"samples", counts.samples},
      {"bad records", counts.bad_records},
      {"unknown textures", counts.unknown_textures},
      {"in several classes", counts.in_several_classes},
  };
  for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
    summary.push_back({concatenated({"class ", class_name(row)}), counts.in_class[row], row});
  }
  summary.insert(summary.end(), {
                                    {"decimal comma warnings", counts.decimal_commas},
                                    {"cut label warnings", counts.cut_labels},
                                    {"more than two values warnings", counts.more_than_two_values},
                                    {"truth value warnings", counts.truth_values},
                                    {"cut-off sample warnings", counts.cut_off_samples},
                                    {"lines not read after Ctrl-Z", counts.lines_after_end_mark},
                                    {"file warnings", counts.file_warnings},
                                });
  return summary;
}

}  // namespace grainmap::check
