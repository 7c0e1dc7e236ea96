#include "check/sample_check.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#include "check/decimal_comma.h"
#include "check/label_cut.h"
#include "check/shown_text.h"
#include "driver/reader/sample_reader.h"
#include "texture/classify_texture.h"
#include "texture/fixed_field.h"

namespace grainmap::check {
namespace {

constexpr std::size_t kShownHeadLines = kShownRecordLines - 1;
constexpr std::string_view kOmittedLines = "...";
constexpr std::string_view kBlanks = " \t";  // what the reader skips between values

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

// The label's names as the report shows them: without the leading "/".
std::string_view shown_label(const TextureLabel& label) { return label.names().substr(1); }

std::string_view cause_of(std::int32_t status) {
  switch (status) {
    case kStatusSyntaxError:
      return "syntax error";
    case kStatusConversionError:
      return "conversion error";
    case kStatusLineTooLong:
      return "line too long to hold";
    default:
      return "unreadable";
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

struct CommaLine {
  std::uint64_t line;
  std::string shown;  // the line, quoted, with the comma in view
};

class SampleCheck {
 public:
  SampleCheck(std::string_view file_name, ByteSource source, const LineSink& write_line)
      : file_name_(file_name), reader_(source), write_line_(write_line) {
    reader_.set_line_tap({see_line, this});
  }

  CheckResult run() {
    for (;;) {
      start_call();
      const SampleRead read = read_sample(reader_);
      if (read.outcome.kind == ReadOutcome::Error && read.outcome.status == kStatusReadFailure) {
        return {counts_, true};
      }
      switch (read.outcome.kind) {
        case ReadOutcome::Ok:
          count_sample(read.pair);
          break;
        case ReadOutcome::Error:
          count_bad_record(read.outcome.status);
          break;
        case ReadOutcome::EndOfFile:
          warn_of_decimal_commas("the file ends before the record is complete");
          return {counts_, false};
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
    comma_lines_.clear();
  }

  // Keeps what the findings may show of a line the current call takes: enough of its first
  // lines and of its latest one to quote them, and each decimal comma. Blank lines before the
  // record's first value belong to no record: it starts after them.
  void take_line(std::string_view line) {
    if (lines_seen_ == 0 && is_blank(line)) {
      first_line_ = reader_.lines_taken() + 1;
      return;
    }
    const std::string_view kept = line.substr(0, kShownLineLimit + 1);
    if (lines_seen_ < kShownHeadLines) {
      head_lines_[lines_seen_].assign(kept);
    } else {
      last_line_.assign(kept);
    }
    ++lines_seen_;
    if (const std::optional<std::size_t> comma = decimal_comma_at(line)) {
      comma_lines_.push_back({reader_.lines_taken(), quoted_line(line, shown_from(line, *comma))});
    }
  }

  void count_sample(const SamplePair& pair) {
    ++counts_.records;
    ++counts_.samples;
    const ClassRows rows = class_memberships(pair.sand, pair.clay);
    for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
      if ((rows & row_bit(row)) != 0) ++counts_.in_class[row];
    }
    if (std::popcount(rows) > 1) ++counts_.in_several_classes;
    const TextureLabel label = label_of_rows(rows);
    if (rows == 0) {
      ++counts_.unknown_textures;
      write_finding(record_lines(), concatenated({"note: unknown texture: ", shown_pair(pair)}));
    } else if (const LabelCut cut = label_cut(rows); cut.cut) {
      ++counts_.cut_labels;
      write_finding(record_lines(),
                    concatenated({"warning: cut label: ", shown_pair(pair), " gives ",
                                  quoted_line(shown_label(label)), "; ", cut_names(cut)}));
    }
    if (!comma_lines_.empty()) {
      warn_of_decimal_commas(
          concatenated({"read as ", shown_pair(pair), " (", shown_label(label), ")"}));
    }
  }

  void count_bad_record(std::int32_t status) {
    ++counts_.records;
    ++counts_.bad_records;
    write_finding(record_lines(),
                  concatenated({"error: bad record (", cause_of(status), "): ", taken_text()}));
    warn_of_decimal_commas("the record is bad");
  }

  // `reading`: what the record the lines belong to is read as.
  void warn_of_decimal_commas(std::string_view reading) {
    for (const CommaLine& comma : comma_lines_) {
      ++counts_.decimal_commas;
      write_finding(std::to_string(comma.line),
                    concatenated({"warning: decimal comma in ", comma.shown, ": ", reading,
                                  "; write decimals with a point"}));
    }
  }

  // "5" or "5-7": the lines the current call took.
  std::string record_lines() const {
    const std::uint64_t last = reader_.lines_taken();
    if (last == first_line_) return std::to_string(last);
    return concatenated({std::to_string(first_line_), "-", std::to_string(last)});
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

  void write_finding(std::string_view lines, std::string_view message) const {
    write_line_(concatenated({file_name_, ":", lines, ": ", message, "\n"}));
  }

  std::string_view file_name_;
  RecordReader reader_;
  const LineSink& write_line_;
  CheckCounts counts_;
  std::uint64_t first_line_ = 0;
  std::size_t lines_seen_ = 0;
  std::array<std::string, kShownHeadLines> head_lines_;
  std::string last_line_;
  std::vector<CommaLine> comma_lines_;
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
  return text;
}

}  // namespace grainmap::check
