// The WebAssembly module the page's worker runs (and the node tests load): a sample file read
// with the programs' own code (sample_sheet.h), handed to JavaScript as plain values.
//
// JavaScript use:
//   const reader = new module.SheetReader();
//   module.HEAPU8.set(bytes, reader.input(bytes.length));  // HEAPU8 taken after input()
//   reader.textKind();                      // {kind: "Ascii", at, line} (text_kind.h)
//   reader.read(name, (done, total) => ...);  // "done", "too-large" or "out-of-memory"
//   reader.recordCount(), reader.rows(first, count), reader.recordAtLine(line),
//   reader.findings(first, count),
//   reader.findingsFound(), reader.summary(), reader.report(first, count) (bytes, valid until
//   the next call), reader.csv(first, count), reader.plot()
// Nothing here aborts. input() and read() tell a file that needs more memory than the module can
// have as a value (0, "out-of-memory"), and the module goes on; the other calls, whose results
// are at most a page of records or the picture, raise std::bad_alloc to JavaScript as an
// exception should even that not be had.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "check/text_kind.h"
#include "texture/class_names.h"
#include "texture/class_table.h"
#include "texture/fixed_field.h"
#include "web/sample_sheet.h"

namespace grainmap::web {
namespace {

using check::text_kind;
using check::TextKind;

using emscripten::val;

constexpr std::array<const char*, 7> kTextKindNames{"Empty",         "Utf16", "Binary", "Utf8Mark",
                                                    "OtherEncoding", "Utf8",  "Ascii"};

// "12" or "12-14".
std::string lines_text(std::uint32_t first, std::uint32_t last) {
  std::string text = std::to_string(first);
  if (last != first) text += "-" + std::to_string(last);
  return text;
}

constexpr std::array<const char*, 3> kSeverityNames{"error", "warning", "note"};

val finding_value(const SheetFinding& kept, std::size_t index) {
  const check::Finding& finding = kept.finding;
  const auto first = static_cast<std::uint32_t>(finding.first_line);
  const auto last = static_cast<std::uint32_t>(finding.last_line);
  val value = val::object();
  value.set("index", static_cast<double>(index));
  value.set("lines", first == 0 ? std::string() : lines_text(first, last));
  value.set("firstLine", first);
  value.set("record", kept.record == kNoRecord ? -1.0 : static_cast<double>(kept.record));
  value.set("severity", std::string(kSeverityNames[static_cast<std::size_t>(finding.severity())]));
  value.set("text", finding.message);
  return value;
}

val english_names(ClassRows rows) {
  val names = val::array();
  if (rows == 0) names.call<void>("push", std::string(kEnglishUnknownTexture));
  for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
    if ((rows & row_bit(row)) != 0) names.call<void>("push", std::string(kEnglishClassNames[row]));
  }
  return names;
}

class SheetReader {
 public:
  // Where JavaScript puts the file's bytes: `size` of them, from the address returned; 0 when
  // the module cannot have that much memory.
  std::uintptr_t input(std::size_t size) {
    sheet_ = SampleSheet{};
    input_ = std::vector<char>();
    try {
      input_.assign(size, '\0');
    } catch (const std::bad_alloc&) {
      return 0;
    }
    return reinterpret_cast<std::uintptr_t>(input_.data());
  }

  val textKind() const {
    const TextKind kind = text_kind(input_);
    val value = val::object();
    value.set("kind", std::string(kTextKindNames[kind.kind]));
    value.set("at", static_cast<double>(kind.at));
    value.set("line", static_cast<double>(kind.line));
    return value;
  }

  // "done", "too-large" (beyond largestSampleFile()), or "out-of-memory": the file's records
  // and findings need more memory than the module can have; nothing of it is kept, and the
  // module reads the next file as if this one had not been.
  std::string read(const std::string& name, val progress) {
    const auto report = [&progress](std::size_t done, std::size_t total) {
      progress(static_cast<double>(done), static_cast<double>(total));
    };
    try {
      sheet_ = read_sample_sheet(name, input_, report);
    } catch (const std::bad_alloc&) {
      sheet_ = SampleSheet{};
      input_ = std::vector<char>();
      return "out-of-memory";
    }
    input_ = std::vector<char>();  // the records hold what the page needs
    return sheet_.too_large ? "too-large" : "done";
  }

  double recordCount() const { return static_cast<double>(sheet_.records.size()); }

  val rows(std::size_t first, std::size_t count) const {
    val rows = val::array();
    const std::span<const SheetRecord> records = sheet_.records_from(first, count);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const SheetRecord& record = records[i];
      val row = val::object();
      row.set("index", static_cast<double>(first + i));
      row.set("lines", lines_text(record.first_line, record.last_line));
      row.set("ok", record.ok);
      row.set("unknown", record.ok && record.rows == 0);
      row.set("sand", record.ok ? std::string(fixed_field(record.sand).view()) : std::string());
      row.set("clay", record.ok ? std::string(fixed_field(record.clay).view()) : std::string());
      row.set("label", report_label(record));
      row.set("english", record.ok ? english_names(record.rows) : val::array());
      row.set("findings", val::array());
      rows.call<void>("push", row);
    }
    const auto [begin, end] = sheet_.findings_of_records(first, count);
    for (std::size_t at = begin; at < end; ++at) {
      const SheetFinding& finding = sheet_.findings[at];
      if (finding.record == kNoRecord || finding.record < first) continue;
      rows[finding.record - first]["findings"].call<void>("push", finding_value(finding, at));
    }
    return rows;
  }

  val findings(std::size_t first, std::size_t count) const {
    val findings = val::array();
    for (std::size_t at = first; at < sheet_.findings.size() && at - first < count; ++at) {
      findings.call<void>("push", finding_value(sheet_.findings[at], at));
    }
    return findings;
  }

  double recordAtLine(double line) const {
    return static_cast<double>(sheet_.record_at_line(static_cast<std::uint64_t>(line)));
  }

  double findingsFound() const { return static_cast<double>(sheet_.findings_found); }

  val summary() const {
    val counts = val::array();
    for (const check::SummaryCount& count : sheet_.summary) {
      val entry = val::object();
      entry.set("what", count.what);
      entry.set("count", static_cast<double>(count.count));
      entry.set("row", count.row == kNoRow ? -1.0 : static_cast<double>(count.row));
      counts.call<void>("push", entry);
    }
    return counts;
  }

  val report(std::size_t first, std::size_t count) {
    piece_ = sheet_.report(first, count);
    return val(emscripten::typed_memory_view(
        piece_.size(), reinterpret_cast<const unsigned char*>(piece_.data())));
  }

  std::string csv(std::size_t first, std::size_t count) const { return sheet_.csv(first, count); }

  std::string plot() const { return sheet_.plot(); }

 private:
  std::vector<char> input_;
  SampleSheet sheet_;
  std::string piece_;
};

double largestSampleFile() { return static_cast<double>(kLargestSampleFile); }
double mostFindingsKept() { return static_cast<double>(kMostFindingsKept); }

val classNames() {
  val names = val::array();
  for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
    val entry = val::object();
    entry.set("name", std::string(class_name(row)));
    entry.set("english", std::string(kEnglishClassNames[row]));
    names.call<void>("push", entry);
  }
  return names;
}

}  // namespace
}  // namespace grainmap::web

EMSCRIPTEN_BINDINGS(grainmap) {
  using namespace grainmap::web;
  emscripten::class_<SheetReader>("SheetReader")
      .constructor<>()
      .function("input", &SheetReader::input)
      .function("textKind", &SheetReader::textKind)
      .function("read", &SheetReader::read)
      .function("recordCount", &SheetReader::recordCount)
      .function("rows", &SheetReader::rows)
      .function("findings", &SheetReader::findings)
      .function("recordAtLine", &SheetReader::recordAtLine)
      .function("findingsFound", &SheetReader::findingsFound)
      .function("summary", &SheetReader::summary)
      .function("report", &SheetReader::report)
      .function("csv", &SheetReader::csv)
      .function("plot", &SheetReader::plot);
  emscripten::function("largestSampleFile", &largestSampleFile);
  emscripten::function("mostFindingsKept", &mostFindingsKept);
  emscripten::function("classNames", &classNames);
}
