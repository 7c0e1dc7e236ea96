#include "driver/fatal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <string_view>

#include "common/record_bytes.h"
#include "common/table.h"
#include "driver/text_block.h"
#include "host/error_text.h"
#include "host/files.h"
#include "host/process.h"
#include "host/stack_trace.h"

namespace grainmap {
namespace {

constexpr std::string_view kSystemErrorPrefix = "kavund: ";
constexpr std::string_view kNoSystemErrorText = "FormatMessage failed for sysmem message number ";
constexpr std::string_view kUnknown = "Unknown";

constexpr std::array<std::string_view, 4> kSeverityPrefixes{"kavund: severe", "kavund: info",
                                                            "kavund: error", "kavund: severe"};

constexpr std::array<TableRow<host::ConsoleEvent, std::string_view>, 3> kConsoleEvents{{
    {host::ConsoleEvent::Interrupt, "control-C"},
    {host::ConsoleEvent::Break, "control-BREAK"},
    {host::ConsoleEvent::Close, "window-CLOSE"},
}};

// The interrupt key ends the run with the host's own status for it: 0 would tell whoever
// started the run that it succeeded.
std::uint32_t exit_status_of(host::ConsoleEvent event) {
  switch (event) {
    case host::ConsoleEvent::Interrupt: return host::interrupted_exit_status();
    case host::ConsoleEvent::Break: return 1;
    case host::ConsoleEvent::Close: return 2;
  }
  return 1;
}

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

using ReportBlock = TextBlock<kReportBlockSize>;

std::atomic<bool> g_process_ending{false};

// True for the first caller only: the process ends once.
bool claim_process_end() { return !g_process_ending.exchange(true); }

// The main thread's way to the end: a console event that has reached the process ends it
// instead (on this thread, when it can only be taken here), and an end already claimed leaves
// this thread only to wait for it.
void claim_end_on_main_thread() {
  host::give_way_to_console_event();
  if (!claim_process_end()) host::wait_for_process_end();
}

// "%s (%i): %s": the severity prefix, the error number, the message with %d and %s filled in.
void add_message_line(ReportBlock& report, RunTimeErrorCode code, std::int32_t number,
                      std::string_view name) {
  report << kSeverityPrefixes[static_cast<std::size_t>(severity_of(code))] << " ("
         << static_cast<long long>(error_number(code)) << "): ";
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
  const host::ErrorReason error = connection.last_system_error;
  if (!error.failed()) return;
  connection.last_system_error = {};
  ReportBlock line;
  line << kSystemErrorPrefix;
  const std::string_view text = host::error_text(error);
  if (text.empty()) {
    line << kNoSystemErrorText << static_cast<long long>(error.number);
  } else {
    line << text;
  }
  line << kLineEnd;
  (void)host::write_bytes(host::standard_error(), line.view());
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
  if (severity_of(code) == Severity::Severe) add_stack_trace(report, stack);
  (void)host::write_bytes(host::standard_error(), report.view());
  run_exit_sequence();
  host::exit_process(code);
}

void fatal_on_failure(const ConnectionResult& result) {
  if (!result.ok()) report_fatal(result.failure, result.connection);
}

void finish_run() {
  claim_end_on_main_thread();
  run_exit_sequence();
  host::exit_process(0);
}

void on_console_event(host::ConsoleEvent event) {
  if (!claim_process_end()) return;  // the process is already ending its own way
  ReportBlock report;
  add_message_line(report, kConsoleEventAbort, 0, look_up(kConsoleEvents, event).value_or(""));
  (void)host::write_bytes(host::standard_error(), report.view());
  run_exit_sequence();
  host::exit_process(exit_status_of(event));
}

void prepare_process_ends() {
  host::report_writes_without_reader();
  host::prepare_call_stack_walk();
  host::listen_for_console_events(on_console_event);
}

}  // namespace grainmap
