#include "check/sample_check.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "check/decimal_comma.h"
#include "check/shown_text.h"
#include "driver/reader/sample_reader.h"
#include "driver/reader/sample_trace.h"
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
std::string shown_value(float value) {
  const FixedField field = fixed_field(value);
  const std::string_view text = field.view();
  return std::string(text.substr(text.find_first_not_of(' ')));
}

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

// Text in memory as the reader's byte source.
class TextSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}

  ByteSource source() { return {read, this, false}; }

 private:
  static SourceRead read(void* context, std::span<char> buffer) {
    auto& self = *static_cast<TextSource*>(context);
    const std::size_t n = std::min(buffer.size(), self.text_.size() - self.at_);
    std::copy_n(self.text_.data() + self.at_, n, buffer.data());
    self.at_ += n;
    return {n, false};
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The first call grainmap would make on `text`.
SampleRead first_read_of(std::string_view text) {
  TextSource source(text);
  RecordReader reader(source.source());
  return read_sample(reader);
}

bool is_number(const TracedValue& value) {
  return value.form == TracedValue::Number && !value.repeat;
}

std::string lines_text(std::uint64_t count) {
  return count == 1 ? std::string("line") : std::to_string(count) + " lines";
}

class SampleCheck {
 public:
  SampleCheck(std::string_view file_name, ByteSource source, const LineSink& write_line)
      : file_name_(file_name), reader_(source), write_line_(write_line) {
    reader_.set_line_tap({see_line, this});
  }

  CheckResult run() {
    for (;;) {
      start_call();
      const SampleRead read = read_sample_traced(reader_, trace_);
      if (read.outcome.kind == ReadOutcome::Error && read.outcome.status == kStatusReadFailure) {
        return {counts_, true};
      }
      switch (read.outcome.kind) {
        case ReadOutcome::Ok: count_sample(read.pair); break;
        case ReadOutcome::Error: count_bad_record(read.outcome.status); break;
        case ReadOutcome::EndOfFile: {
          warn_of_cut_off_sample();
          const bool read_on = look_past_end_mark();
          return {counts_, !read_on};
        }
      }
    }
  }

 private:
  static void see_line(void* context, std::string_view line) {
    static_cast<SampleCheck*>(context)->take_line(line);
  }

  void start_call() {
    first_line_ = reader_.lines_taken() + 1;
    lines_seen_ = 0;
    record_text_.clear();
    last_line_start_ = 0;
  }

  // Keeps what the findings may show of a line the current call takes: enough of its first
  // lines and of its latest one to quote them. Blank lines before the record's first value
  // belong to no record: it starts after them. The call's text is kept too, to be read again
  // with its decimal commas as points; blank lines in it are kept empty, as the reader skips
  // them just the same.
  void take_line(std::string_view line) {
    if (lines_seen_ == 0 && is_blank(line)) {
      first_line_ = reader_.lines_taken() + 1;
      return;
    }
    const std::string_view kept = line.substr(0, kShownLineLimit + 1);
    if (lines_seen_ < kShownHeadLines) head_lines_[lines_seen_].assign(kept);
    last_line_.assign(kept);
    ++lines_seen_;
    last_line_number_ = reader_.lines_taken();
    last_line_start_ = record_text_.size();
    if (!is_blank(line)) record_text_ += line;
    record_text_ += '\n';
  }

  void count_sample(const SamplePair& pair) {
    ++counts_.records;
    ++counts_.samples;
    const ClassRows rows = class_memberships(pair.sand, pair.clay);
    for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
      if ((rows & row_bit(row)) != 0) ++counts_.in_class[row];
    }
    if (std::popcount(rows) > 1) ++counts_.in_several_classes;
    const BuiltLabel built = build_label(rows);
    const TextureLabel& label = built.label;
    if (rows == 0) {
      ++counts_.unknown_textures;
      write_finding(record_lines(), concatenated({"note: unknown texture: ", shown_pair(pair)}));
    } else if (const LabelCut& cut = built.cut; cut.cut()) {
      ++counts_.cut_labels;
      write_finding(record_lines(),
                    concatenated({"warning: cut label: ", shown_pair(pair), " gives ",
                                  quoted_line(label.report_names()), "; ", cut_names(cut)}));
    }
    warn_of_truth_values();
    warn_of_unread_values(pair, label);
  }

  void count_bad_record(std::int32_t status) {
    ++counts_.records;
    ++counts_.bad_records;
    write_finding(record_lines(),
                  concatenated({"error: bad record (", cause_of(status), "): ", taken_text()}));
  }

  // A truth value's word stands on the record's first line (a sand's: nothing but blanks and
  // its word come before it) or its last (a clay's: the call ends on the line of its item).
  void warn_of_truth_values() {
    for (std::size_t i = 0; i < trace_.value_count; ++i) {
      const TracedValue& value = trace_.values[i];
      if (value.form != TracedValue::Truth || value.second_of_repeat) continue;
      const bool both = i == 0 && trace_.value_count == 2 && trace_.values[1].second_of_repeat;
      const std::string shown = shown_value(value.value);
      const std::string values = i == 0 ? concatenated({"sand ", shown, both ? ", clay " : "",
                                                        both ? std::string_view(shown) : ""})
                                        : concatenated({"clay ", shown});
      const std::string line = value.line == reader_.lines_taken() ? quoted_line(trace_.last_line)
                                                                   : quoted_line(head_lines_[0]);
      ++counts_.truth_values;
      write_finding(std::to_string(value.line),
                    concatenated({"warning: truth value in ", line, ": ",
                                  quoted_line(value.truth_text), " is read as the truth value ",
                                  value.value != 0.0f ? "true" : "false", ", ", values}));
    }
  }

  // Numbers after the second value on the sample's last line: values its writer gave that
  // grainmap never reads, or a decimal comma that split a number in two.
  void warn_of_unread_values(const SamplePair& pair, const TextureLabel& label) {
    if (trace_.slash || trace_.value_count < 2) return;
    const std::string_view line = trace_.last_line;
    if (line.find_first_not_of(kBlanks, trace_.stopped_at) == std::string_view::npos) return;
    const std::vector<NumberOnLine> unread = numbers_read_on(line, trace_.stopped_at);
    if (unread.empty()) return;
    const std::string where = std::to_string(reader_.lines_taken());
    const std::string reading =
        concatenated({"read as ", shown_pair(pair), " (", label.report_names(), ")"});
    if (const std::optional<std::size_t> comma = decimal_comma_at(line);
        comma && points_read_otherwise(pair, line)) {
      ++counts_.decimal_commas;
      write_finding(where, concatenated({"warning: decimal comma in ",
                                         quoted_line(line, shown_from(line, *comma)), ": ", reading,
                                         "; write decimals with a point"}));
      return;
    }
    const std::size_t begin = unread.front().begin;
    std::string message =
        concatenated({"warning: more than two values in ", quoted_line(line), ": ", reading, "; ",
                      quoted_line(line.substr(begin, unread.back().end - begin)), " is not read"});
    if (unread.size() == 1 && is_number(trace_.values[0]) && is_number(trace_.values[1])) {
      const double sum = static_cast<double>(pair.sand) + static_cast<double>(pair.clay) +
                         static_cast<double>(unread.front().value);
      if (std::abs(sum - kWholeSample) <= kRoundingSlack) {
        message +=
            "; the three add up to 100, so they look like sand, silt and clay: grainmap "
            "takes the second (silt) as clay";
      }
    }
    ++counts_.more_than_two_values;
    write_finding(where, message);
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
    std::string dropped;
    if (trace_.value_count == 0) {
      dropped = concatenated({end, " before its sand is complete, so all of it is dropped"});
    } else {
      const TracedValue& sand = trace_.values[0];
      const std::string value = sand.form == TracedValue::Null ? std::string("its empty sand")
                                : sand.form == TracedValue::Failure
                                    ? std::string("its sand, which cannot be converted,")
                                    : concatenated({"sand ", shown_value(sand.value)});
      dropped = concatenated({end, " before its clay, so ", value, " is dropped"});
    }
    ++counts_.cut_off_samples;
    write_finding(record_lines(last_line_number_),
                  concatenated({"warning: cut-off sample: ", taken_text(), ": ", dropped}));
  }

  // After a Ctrl-Z line that ended the file: reads on to tell what grainmap leaves unread.
  // False when reading fails.
  bool look_past_end_mark() {
    const std::uint64_t mark_line = reader_.lines_taken();
    reader_.set_line_tap({});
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
    const std::string from = std::to_string(mark_line + 1);
    write_finding(std::to_string(mark_line),
                  concatenated({"warning: end-of-file mark ", quoted_line(kEndMarkLine),
                                ": grainmap reads no further; the ", lines_text(lines),
                                " after it, from line ", from, ", ", lines == 1 ? "is" : "are",
                                " not read"}));
    return true;
  }

  // "5" or "5-7": the lines the current call took, up to `last`.
  std::string record_lines(std::uint64_t last) const {
    if (last == first_line_) return std::to_string(last);
    return concatenated({std::to_string(first_line_), "-", std::to_string(last)});
  }
  std::string record_lines() const { return record_lines(reader_.lines_taken()); }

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

  void write_finding(std::string_view lines, std::string_view message) const {
    write_line_(concatenated({file_name_, ":", lines, ": ", message, "\n"}));
  }

  std::string_view file_name_;
  RecordReader reader_;
  const LineSink& write_line_;
  CheckCounts counts_;
  SampleTrace trace_;
  std::uint64_t first_line_ = 0;
  std::uint64_t last_line_number_ = 0;
  std::size_t lines_seen_ = 0;
  std::array<std::string, kShownHeadLines> head_lines_;
  std::string last_line_;
  std::string record_text_;  // the call's lines, each ending in LF
  std::size_t last_line_start_ = 0;
};

}  // namespace

CheckResult check_samples(std::string_view file_name, ByteSource source,
                          const LineSink& write_line) {
  return SampleCheck(file_name, source, write_line).run();
}

std::string summary(std::string_view file_name, const CheckCounts& counts) {
  std::string text;
  const auto add = [&](std::string_view name, std::uint64_t count) {
    text += concatenated({file_name, ": ", name, ": ", std::to_string(count), "\n"});
  };
  add("records", counts.records);
  add("samples", counts.samples);
  add("bad records", counts.bad_records);
  add("unknown textures", counts.unknown_textures);
  add("in several classes", counts.in_several_classes);
  for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
    add(concatenated({"class ", class_name(row)}), counts.in_class[row]);
  }
  add("decimal comma warnings", counts.decimal_commas);
  add("cut label warnings", counts.cut_labels);
  add("more than two values warnings", counts.more_than_two_values);
  add("truth value warnings", counts.truth_values);
  add("cut-off sample warnings", counts.cut_off_samples);
  add("lines not read after Ctrl-Z", counts.lines_after_end_mark);
  return text;
}

}  // namespace grainmap::check
