#include "driver/fatal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <string_view>

namespace grainmap {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSystemErrorPrefix = "kavund: ";
constexpr std::string_view kNoSystemErrorText = "FormatMessage failed for sysmem message number ";
constexpr std::string_view kUnknown = "Unknown";

struct CatalogRow {
  RunTimeErrorCode code;
  std::string_view message;  // %d: the connection number, %s: its name or the event name
};

constexpr std::array<CatalogRow, 12> kMessageCatalog{{
    {kPermissionDenied, "permission to access file denied, unit %d, file %s"},
    {kEndOfFileDuringRead, "end-of-file during read, unit %d, file %s"},
    {kCloseError, "CLOSE error, unit %d, file %s"},
    {kFileNotFound, "file not found, unit %d, file %s"},
    {kOpenFailure, "open failure, unit %d, file %s"},
    {kErrorDuringWrite, "error during write, unit %d, file %s"},
    {kErrorDuringRead, "error during read, unit %d, file %s"},
    {kInsufficientMemory, "insufficient virtual memory"},
    {kNoSuchDevice, "no such device, unit %d, file %s"},
    {kFileNameError, "file name specification error, unit %d, file %s"},
    {kWriteToReadOnly, "write to READONLY file, unit %d, file %s"},
    {kConsoleEventAbort, "program aborting due to %s event"},
}};

constexpr std::array<std::string_view, 4> kSeverityPrefixes{"kavund: severe", "kavund: info",
                                                            "kavund: error", "kavund: severe"};

struct EventRow {
  host::ConsoleEvent event;
  std::string_view name;
  std::uint32_t exit_status;
};

// 130 for the interrupt key is the usual status of an interrupted program; 0 would tell the
// calling script that the run succeeded.
constexpr std::array<EventRow, 3> kConsoleEvents{{
    {host::ConsoleEvent::Interrupt, "control-C", 130},
    {host::ConsoleEvent::Break, "control-BREAK", 1},
    {host::ConsoleEvent::Close, "window-CLOSE", 2},
}};

// Stack-trace columns: titles padded to the width of their column and the blanks after it.
struct TraceColumn {
  std::string_view title;
  std::size_t title_width;
};
constexpr std::array<TraceColumn, 5> kTraceColumns{
    {{"Image", 19}, {"PC", 10}, {"Routine", 19}, {"Line", 12}, {"Source", 19}}};
constexpr std::size_t kModuleWidth = 17;
constexpr std::size_t kRoutineWidth = 17;
constexpr std::size_t kLineNumberWidth = 10;
constexpr std::size_t kAddressDigits = 8;
constexpr std::string_view kColumnGap = "  ";

// A report assembled in place, cut at its capacity; never allocates.
class ReportBlock {
 public:
  ReportBlock& operator<<(std::string_view text) {
    const std::size_t taken = std::min(text.size(), bytes_.size() - length_);
    length_ = static_cast<std::size_t>(std::copy_n(text.data(), taken, bytes_.data() + length_) -
                                       bytes_.data());
    return *this;
  }
  ReportBlock& operator<<(long long value) {
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    return *this << std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data()));
  }
  // `text` cut or filled with blanks on the right to `width` characters.
  ReportBlock& left_aligned(std::string_view text, std::size_t width) {
    text = text.substr(0, width);
    return *this << text << blanks(width - text.size());
  }
  ReportBlock& right_aligned(std::string_view text, std::size_t width) {
    text = text.substr(0, width);
    return *this << blanks(width - text.size()) << text;
  }
  std::string_view view() const { return {bytes_.data(), length_}; }

 private:
  static std::string_view blanks(std::size_t count) {
    static constexpr std::string_view kBlanks = "                                ";
    return kBlanks.substr(0, count);
  }

  std::array<char, kReportBlockSize> bytes_;
  std::size_t length_ = 0;
};

std::atomic<bool> g_process_ending{false};

// True for the first caller only: the process ends once.
bool claim_process_end() { return !g_process_ending.exchange(true); }

// The main thread's way to the end: it gives way to a console event already under way, or
// to an end already claimed, and then only waits for the process to end.
void claim_end_on_main_thread() {
  if (host::console_event_arriving() || !claim_process_end()) host::wait_for_process_end();
}

std::string_view catalog_message(RunTimeErrorCode code) {
  const auto row = std::find_if(kMessageCatalog.begin(), kMessageCatalog.end(),
                                [code](const CatalogRow& entry) { return entry.code == code; });
  return row == kMessageCatalog.end() ? std::string_view() : row->message;
}

// "%s (%i): %s": the severity prefix, the error number, the message with %d and %s filled in.
void add_message_line(ReportBlock& report, RunTimeErrorCode code, std::int32_t number,
                      std::string_view name) {
  report << kSeverityPrefixes[code >> 30] << " (" << static_cast<long long>(error_number(code))
         << "): ";
  std::string_view message = catalog_message(code);
  for (std::size_t mark = message.find('%');
       mark != std::string_view::npos && mark + 1 < message.size(); mark = message.find('%')) {
    report << message.substr(0, mark);
    if (message[mark + 1] == 'd') {
      report << static_cast<long long>(number);
    } else {
      report << name;
    }
    message.remove_prefix(mark + 2);
  }
  report << message << kLineEnd;
}

void add_address(ReportBlock& report, std::uintptr_t address) {
  static constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  std::array<char, kAddressDigits> digits;
  for (std::size_t i = digits.size(); i-- > 0; address >>= 4) {
    digits[i] = kHexDigits[address & 0xFu];
  }
  report << std::string_view(digits.data(), digits.size());
}

void add_stack_trace(ReportBlock& report, const host::CallStack& stack) {
  for (const TraceColumn& column : kTraceColumns) {
    report.left_aligned(column.title, column.title_width);
  }
  report << kLineEnd;
  for (std::size_t i = 0; i < stack.count; ++i) {
    const host::CallFrame& frame = stack.frames[i];
    report.left_aligned(frame.module.empty() ? kUnknown : frame.module, kModuleWidth) << kColumnGap;
    add_address(report, frame.address);
    report << kColumnGap;
    report.left_aligned(kUnknown, kRoutineWidth) << kColumnGap;
    report.right_aligned(kUnknown, kLineNumberWidth) << kColumnGap << kUnknown << kLineEnd;
  }
}

// "kavund: " and the host's text for the connection's saved error, written on its own.
void write_system_error_line(FileConnection& connection) {
  const int error = connection.last_system_error;
  if (error == 0) return;
  connection.last_system_error = 0;
  ReportBlock line;
  line << kSystemErrorPrefix;
  const std::string_view text = host::error_text(error);
  if (text.empty()) {
    line << kNoSystemErrorText << static_cast<long long>(error);
  } else {
    line << text;
  }
  line << kLineEnd;
  host::write_bytes(host::kStandardError, line.view());
}

}  // namespace

void report_fatal(RunTimeErrorCode code, FileConnection* connection) {
  claim_end_on_main_thread();
  // Walked here, so that the trace begins in this routine.
  const host::CallStack stack = host::walk_call_stack();
  if (connection != nullptr) write_system_error_line(*connection);
  ReportBlock report;
  add_message_line(report, code, connection != nullptr ? connection->number : 0,
                   connection != nullptr ? connection->name.view() : std::string_view());
  if (is_severe(code)) add_stack_trace(report, stack);
  host::write_bytes(host::kStandardError, report.view());
  run_exit_sequence();
  host::exit_process(code);
}

void finish_run() {
  claim_end_on_main_thread();
  run_exit_sequence();
  host::exit_process(0);
}

void on_console_event(host::ConsoleEvent event) {
  if (!claim_process_end()) return;  // the process is already ending its own way
  const auto row = std::find_if(kConsoleEvents.begin(), kConsoleEvents.end(),
                                [event](const EventRow& entry) { return entry.event == event; });
  ReportBlock report;
  add_message_line(report, kConsoleEventAbort, 0, row->name);
  host::write_bytes(host::kStandardError, report.view());
  // The event thread's descriptor table holds none of the connections (host.h), so the
  // sequence closes nothing here; the end of the process releases them.
  run_exit_sequence();
  host::exit_process(row->exit_status);
}

void prepare_process_ends() {
  host::prepare_call_stack_walk();
  host::listen_for_console_events(on_console_event);
}

}  // namespace grainmap
