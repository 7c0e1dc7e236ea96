/*
 * Runs one whole session: banner, prompt for a file name, classification of the samples, closing
 * text. Samples are pulled one at a time from the reader; their console and report lines queue in
 * one RecordWriter, whereas the dialogue is written directly. The queue must therefore be flushed
 * before the closing text, and both files connected before the first read.
 */
#include "driver/batch.h"

#include <array>
#include <string_view>

#include "common/record_bytes.h"
#include "common/typed_name.h"
#include "driver/connection.h"
#include "driver/console_line.h"
#include "driver/fatal.h"
#include "driver/reader/sample_reader.h"
#include "driver/record_writer.h"
#include "texture/report_line.h"
#include "driver/text_block.h"
#include "texture/classify_texture.h"

namespace grainmap {
namespace {

constexpr std::string_view kIndent = "          ";  // 10 blanks before every dialogue text
constexpr std::size_t kFileNameLength = kTypedNameLength;

constexpr std::array<std::string_view, 6> kBannerTexts{
    "Classify soils in the Portuguese triangle using sand and clay %.",
    "grainmap, texture classes for soil surveys, by its maintainers. Supply",
    "a text (ASCII) file with two columns, in free format, no",
    "header: First column sand %, second column clay %. Output",
    "is text file with the textural classes. To send feedback:",
    "maintainers@users.noreply.c-seed-93359fad.example.",
};
// The 12 here and the report's name in the closing text are spelled out by hand, so they must
// change along with kTypedNameLength and kReportFileName.
constexpr std::string_view kPrompt = "Enter input filename up to 12 characters: ";
constexpr std::string_view kClosingText = "Your output file is grainmap.out";
constexpr std::string_view kReportFileName = "grainmap.out";

// The longest dialogue record: the indent, the longest banner text, the line end.
using DialogueRecord = TextBlock<128>;

void write_console_record(std::string_view record) {
  fatal_on_failure(write_on(kConsoleOutput, record));
}

void write_dialogue_line(std::string_view text) {
  DialogueRecord record;
  // Fits the 128 bytes: 10 blanks, at most 70 characters of banner and 2 for the line end make 82.
  record << kIndent << text << kLineEnd;
  write_console_record(record.view());
}

void write_banner() {
  write_console_record(kLineEnd);
  for (std::string_view text : kBannerTexts) write_dialogue_line(text);
  write_console_record(kLineEnd);
}

std::array<char, kFileNameLength> ask_file_name() {
  DialogueRecord prompt;
  prompt << kIndent << kPrompt;
  write_console_record(prompt.view());  // no line end: the answer shows on the same line
  std::array<char, kFileNameLength> name;
  // Filled first so that no character is indeterminate: run_batch passes on the whole array, not
  // the length of the answer.
  name.fill(' ');
  fatal_on_failure(read_console_line(name).result);
  return name;
}

constexpr auto kReadSampleFile = [](std::span<char> buffer) -> SourceRead {
  const ConnectionRead read = read_from(kSampleFile, buffer);
  return {read.got.bytes, read.got.failure.failed()};
};

void classify_samples() {
  RecordWriter records;
  const auto to_console = [&records](std::string_view record) {
    records.add(kConsoleOutput, record);
  };
  // A sink may refer to its callable without owning it (common/function_ref.h), so the lambda has
  // a name and lives as long as the loop.
  const RecordSink console_sink(to_console);
  // Records wait while reading cannot block; before a read that may, they all go out, so that
  // no line waits on a writer that may be slow to come.
  const bool reads_may_block = !is_disk_file(kSampleFile);
  RecordReader reader({kReadSampleFile, reads_standard_input(kSampleFile)});
  for (bool at_end = false; !at_end;) {
    if (reads_may_block) records.flush();
    const SampleRead read = read_sample(reader);
    switch (read.outcome.kind) {
      case ReadOutcome::Ok: {
        // Classified first, because the report line needs the label; anything sent to console_sink
        // meanwhile is queued ahead of that line.
        const TextureLabel label = classify_texture(read.pair.sand, read.pair.clay, console_sink);
        records.add(kReportFile, kLongestReportLine,
                    [&](char* at) { return put_report_line(at, read.pair.sand, read.pair.clay, label); });
        break;
      }
      case ReadOutcome::EndOfFile: at_end = true; break;
      case ReadOutcome::Error:
        records.add(kReportFile, kErrorLine);
        records.add(kConsoleOutput, kErrorLine);
        break;
    }
  }
  // Sends what is still queued before run_batch goes on to the report file's cut, the closing text
  // and the disconnecting.
  records.flush();
}

}  // namespace

void run_batch() {
  write_banner();
  const std::array<char, kFileNameLength> name = ask_file_name();
  // The sample file comes first, so a failure to connect it is met before the report file is
  // touched.
  fatal_on_failure(connect_file(kSampleFile, {name.data(), name.size()}, ConnectStatus::Old));
  fatal_on_failure(connect_file(kReportFile, kReportFileName, ConnectStatus::Unknown));
  classify_samples();
  fatal_on_failure(cut_if_never_written(kReportFile));
  write_dialogue_line(kClosingText);
  fatal_on_failure(disconnect_file(kSampleFile));
  fatal_on_failure(disconnect_file(kReportFile));
}

}  // namespace grainmap
