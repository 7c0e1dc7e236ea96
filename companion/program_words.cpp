/*
 * Builds each message as one string and hands it to the host's byte writer in a single call, so
 * that its pieces are not written separately. Failures to write to standard error are dropped; for
 * help and version text they become the caller's `failure` value.
 */
#include "companion/program_words.h"

#include <string>

#include "host/files.h"

namespace grainmap::companion {
namespace {

bool written(host::Handle handle, std::string_view text) {
  return !host::write_bytes(handle, text).failure.failed();
}

}  // namespace

void write_error_line(std::string_view name, std::string_view text) {
  std::string line(name);
  line.append(": ").append(text).append("\n");
  (void)written(host::standard_error(), line);
}

int fail_on_usage(const ProgramWords& program, std::string_view error) {
  write_error_line(program.name, error);
  std::string usage(program.usage);
  usage.append("Try '").append(program.name).append(" --help' for more information.\n");
  (void)written(host::standard_error(), usage);
  return kUsageStatus;
}

int show_help(const ProgramWords& program, int failure) {
  std::string text(program.usage);
  // The usage text brings its own line feed, so this one makes the blank line.
  text.append("\n").append(program.help);
  return written(host::standard_output(), text) ? 0 : failure;
}

int show_version(const ProgramWords& program, int failure) {
  std::string text(program.name);
  text.append(" ").append(program.version).append("\n");
  return written(host::standard_output(), text) ? 0 : failure;
}

}  // namespace grainmap::companion
