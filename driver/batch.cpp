#include "driver/batch.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "driver/connection.h"
#include "driver/sample_reader.h"
#include "texture/classify_texture.h"
#include "texture/fixed_field.h"

namespace grainmap {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kIndent = "          ";  // 10 blanks before every dialogue text
constexpr std::size_t kFileNameLength = 12;

constexpr std::array<std::string_view, 6> kBannerTexts{
    "Classify soils in the Portuguese triangle using sand and clay %.",
    "grainmap, texture classes for soil surveys, by its maintainers. Supply",
    "a text (ASCII) file with two columns, in free format, no",
    "header: First column sand %, second column clay %. Output",
    "is text file with the textural classes. To send feedback:",
    "maintainers@users.noreply.c-seed-93359fad.example.",
};
constexpr std::string_view kPrompt = "Enter input filename up to 12 characters: ";
constexpr std::string_view kErrorText = "ERROR - please check your inputs";
constexpr std::string_view kClosingText = "Your output file is grainmap.out";
constexpr std::string_view kReportFileName = "grainmap.out";

// One dialogue or error record assembled in place.
class RecordText {
 public:
  RecordText& operator<<(std::string_view part) {
    const std::size_t taken = std::min(part.size(), text_.size() - kLineEnd.size() - length_);
    length_ = static_cast<std::size_t>(
        std::copy_n(part.data(), taken, text_.data() + length_) - text_.data());
    return *this;
  }
  // The text so far, without a line end (the prompt).
  std::string_view unfinished() const { return {text_.data(), length_}; }

  // The record with its line end.
  std::string_view finished() {
    std::copy(kLineEnd.begin(), kLineEnd.end(), text_.data() + length_);
    return {text_.data(), length_ + kLineEnd.size()};
  }

 private:
  std::array<char, 128> text_;
  std::size_t length_ = 0;
};

void write_console_record(std::string_view record) { write_on(kConsoleOutput, record); }

void write_dialogue_line(std::string_view text) {
  RecordText record;
  record << kIndent << text;
  write_console_record(record.finished());
}

void write_banner() {
  write_console_record(kLineEnd);
  for (std::string_view text : kBannerTexts) write_dialogue_line(text);
  write_console_record(kLineEnd);
}

std::array<char, kFileNameLength> ask_file_name() {
  RecordText prompt;
  prompt << kIndent << kPrompt;
  write_on(kConsoleOutput, prompt.unfinished());
  std::array<char, kFileNameLength> name;
  name.fill(' ');
  read_console_line(name);
  return name;
}

// Records of the sample loop waiting for their write calls, in the order of the run, whichever
// connection each is for. They go out, one write call each, whenever the queue is full and
// before every read of the sample file: a run of samples is worked through and its records then
// written in one burst, which keeps both the loop and the host's write path warm, and no record
// ever waits on a read that may block. Each record is still its own write call, so the lines
// written survive a fatal end; only the few records of the samples taken since the last burst
// are not yet out when a console event or a kill ends the run.
class PendingRecords {
 public:
  // Room at the end of the queue for one record of at most `longest` bytes, assembled there in
  // place; `finish` with the end of what was put there makes it the queue's last record.
  char* start(std::size_t longest) {
    if (count_ == entries_.size() || bytes_.size() - used_ < longest) write_all();
    return bytes_.data() + used_;
  }
  void finish(std::int32_t number, const char* end) {
    const auto length = static_cast<std::size_t>(end - (bytes_.data() + used_));
    entries_[count_++] = {number, length};
    used_ += length;
  }

  void add(std::int32_t number, std::string_view record) {
    finish(number, std::copy(record.begin(), record.end(), start(record.size())));
  }

  void write_all() {
    std::size_t at = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      write_on(entries_[i].number, {bytes_.data() + at, entries_[i].length});
      at += entries_[i].length;
    }
    count_ = 0;
    used_ = 0;
  }

 private:
  struct Entry {
    std::int32_t number;  // the connection
    std::size_t length;
  };
  std::array<char, 8192> bytes_;
  std::array<Entry, 128> entries_;
  std::size_t count_ = 0;
  std::size_t used_ = 0;
};

PendingRecords g_pending_records;

void queue_console_record(std::string_view record) {
  g_pending_records.add(kConsoleOutput, record);
}

host::IoResult read_sample_file(void*, std::span<char> buffer) {
  g_pending_records.write_all();
  return read_from(kSampleFile, buffer);
}

// " " sand " " clay " " and the label's names without their leading "/", put straight into the
// queue. Every copy has a fixed length: the label goes in whole, and the line end then lands
// just after its names.
void queue_report_line(const SamplePair& pair, const TextureLabel& label) {
  constexpr std::size_t kLongest =
      1 + kFixedFieldWidth + 1 + kFixedFieldWidth + 1 + kTextureLabelLength - 1 + kLineEnd.size();
  char* at = g_pending_records.start(kLongest);
  *at++ = ' ';
  at = put_fixed_field(pair.sand, at);
  *at++ = ' ';
  at = put_fixed_field(pair.clay, at);
  *at++ = ' ';
  std::copy(label.text.begin() + 1, label.text.end(), at);
  at += label.names_length - 1;
  at = std::copy(kLineEnd.begin(), kLineEnd.end(), at);
  g_pending_records.finish(kReportFile, at);
}

void queue_error_line() {
  RecordText record;
  record << " " << kErrorText;
  const std::string_view line = record.finished();
  g_pending_records.add(kReportFile, line);
  g_pending_records.add(kConsoleOutput, line);
}

void classify_samples() {
  RecordReader reader({read_sample_file, nullptr, reads_standard_input(kSampleFile)});
  for (bool at_end = false; !at_end;) {
    SamplePair pair{0.0f, 0.0f};
    const ReadOutcome outcome = read_sample(reader, pair);
    switch (outcome.kind) {
      case ReadOutcome::Ok:
        queue_report_line(pair, classify_texture(pair.sand, pair.clay, queue_console_record));
        break;
      case ReadOutcome::EndOfFile:
        at_end = true;
        break;
      case ReadOutcome::Error:
        queue_error_line();
        break;
    }
  }
  g_pending_records.write_all();
}

}  // namespace

void run_batch() {
  write_banner();
  const std::array<char, kFileNameLength> name = ask_file_name();
  connect_file(kSampleFile, {name.data(), name.size()}, ConnectStatus::Old);
  connect_file(kReportFile, kReportFileName, ConnectStatus::Unknown);
  classify_samples();
  cut_if_never_written(kReportFile);
  write_dialogue_line(kClosingText);
  disconnect_file(kSampleFile);
  disconnect_file(kReportFile);
}

}  // namespace grainmap
