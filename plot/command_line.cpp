/*
 * Turns the program's arguments into a CommandLine in one left-to-right pass, and derives a plot's
 * file name from a sample file's name. The parser sorts each argument into file name or option,
 * lets a helper take an output option's value, and leaves at the first error or at a request for
 * help or the version. The file names in the result are views into the caller's arguments, so that
 * text must outlive the result; the error text is owned.
 */
#include "plot/command_line.h"

#include <utility>

namespace grainmap::plot {
namespace {

constexpr std::string_view kOutputShort = "-o";
constexpr std::string_view kOutputLong = "--output";
constexpr std::string_view kSvgExtension = ".svg";

CommandLine usage_error(std::string error) {
  CommandLine command;
  command.action = CommandLine::UsageError;
  command.error = std::move(error);
  return command;
}

// Takes the value of an output option at arguments[at], moving `at` past a separate value.
// Returns false when the value is missing.
bool take_output_value(std::span<const std::string_view> arguments, std::size_t& at,
                       std::string_view& value) {
  const std::string_view argument = arguments[at];
  // Relies on is_output_option having accepted the argument: a longer text then goes on with "=",
  // which the + 1 skips. "--output=a.svg" gives "a.svg"; "--output=" gives an empty value and
  // still returns true, and the caller rejects it.
  if (argument.starts_with(kOutputLong)) {
    if (argument.size() > kOutputLong.size()) {  // "--output=FILE"
      value = argument.substr(kOutputLong.size() + 1);
      return true;
    }
  } else if (argument.size() > kOutputShort.size()) {  // "-oFILE"
    value = argument.substr(kOutputShort.size());
    return true;
  }
  if (at + 1 == arguments.size()) return false;
  value = arguments[++at];
  return true;
}

bool is_output_option(std::string_view argument) {
  // A text such as "--outputs" must be refused here, since take_output_value would drop its "s" as
  // though it were the "=".
  if (argument.starts_with("--"))
    return argument == kOutputLong || argument.starts_with("--output=");
  return argument.starts_with(kOutputShort);
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
  CommandLine command;
  bool options_ended = false;
  bool output_given = false;
  bool sample_given = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view argument = arguments[at];
    // An empty argument is too short to be an option and so counts as the sample file, which is
    // why sample_given is a flag of its own and not a test for an empty name.
    const bool is_option = !options_ended && argument.size() > 1 && argument.front() == '-';
    if (!is_option) {
      if (sample_given) return usage_error("more than one sample file given");
      command.sample_file = argument;
      sample_given = true;
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      command.action = CommandLine::Help;
      return command;
    } else if (argument == "--version") {
      command.action = CommandLine::Version;
      return command;
    } else if (is_output_option(argument)) {
      if (output_given) return usage_error("the output file is given more than once");
      // A separate value is taken unexamined, so "-o --" names a file "--"; `at` then stands on
      // the value and the loop steps past it.
      if (!take_output_value(arguments, at, command.output_file)) {
        return usage_error("option '" + std::string(argument) + "' needs a file name");
      }
      if (command.output_file.empty()) return usage_error("the output file name is empty");
      output_given = true;
    } else {
      return usage_error("unknown option '" + std::string(argument) + "'");
    }
  }
  if (!sample_given) return usage_error("no sample file given");
  return command;
}

std::string default_output_name(std::string_view sample_file) {
  const std::size_t slash = sample_file.rfind('/');
  const std::string_view base =
      slash == std::string_view::npos ? sample_file : sample_file.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  // "soil.v2.txt" becomes "soil.v2.svg", while ".samples" keeps its whole name and becomes
  // ".samples.svg".
  const bool has_extension = dot != std::string_view::npos && dot > 0;
  const std::string_view stem =
      has_extension && !base.ends_with(kSvgExtension) ? base.substr(0, dot) : base;
  return std::string(stem) + std::string(kSvgExtension);
}

}  // namespace grainmap::plot
