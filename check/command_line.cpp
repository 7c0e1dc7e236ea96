/*
 * Walks the arguments once, left to right, gathering file names into one result. Help, version and
 * an unknown option leave the loop at once with a fresh result, so file names gathered before them
 * are dropped.
 */
#include "check/command_line.h"

#include <utility>

namespace grainmap::check {
namespace {

CommandLine usage_error(std::string error) {
  CommandLine command;
  command.action = CommandLine::UsageError;
  command.error = std::move(error);
  return command;
}

CommandLine only(CommandLine::Action action) {
  CommandLine command;
  command.action = action;
  return command;
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
  CommandLine command;
  bool options_ended = false;
  for (const std::string_view argument : arguments) {
    // The size test must come before front(), which is undefined on an empty argument. An empty
    // argument therefore counts as a file name.
    const bool is_option = !options_ended && argument.size() > 1 && argument.front() == '-';
    if (!is_option) {
      command.sample_files.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      return only(CommandLine::Help);
    } else if (argument == "--version") {
      return only(CommandLine::Version);
    } else {
      return usage_error("unknown option '" + std::string(argument) + "'");
    }
  }
  if (command.sample_files.empty()) return usage_error("no sample file given");
  return command;
}

}  // namespace grainmap::check
