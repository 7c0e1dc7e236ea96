/*
 * Turns the program's arguments into a CommandLine: an action, the table files and the chosen
 * options, or a one-line error. parse_command_line walks the arguments once; named_option
 * recognises an option and splits off a value attached to it, and take_value checks that value and
 * stores it. Checks that need the whole line, such as the number of files, wait until the walk is
 * over. File and output names are views into the arguments, whose text must outlive the result.
 */
#include "table/command_line.h"

#include <array>
#include <optional>
#include <utility>

namespace grainmap::table {
namespace {

constexpr std::string_view kTextureSuffix = "-texture";

// The enumerators' values index the `given` array in parse_command_line, which is as long as
// kOptions. A new option therefore needs its row there too, and a case in take_value.
enum class Option : std::uint8_t {
  Output,
  GrainmapOut,
  Delimiter,
  Decimal,
  Units,
  Sand,
  CoarseSand,
  FineSand,
  Silt,
  Clay,
  Id,
};

struct OptionName {
  std::string_view name;
  Option option;
};

inline constexpr std::array<OptionName, 11> kOptions{{
    {"--output", Option::Output},
    {"--grainmap-out", Option::GrainmapOut},
    {"--delimiter", Option::Delimiter},
    {"--decimal", Option::Decimal},
    {"--units", Option::Units},
    {"--sand", Option::Sand},
    {"--coarse-sand", Option::CoarseSand},
    {"--fine-sand", Option::FineSand},
    {"--silt", Option::Silt},
    {"--clay", Option::Clay},
    {"--id", Option::Id},
}};

constexpr std::string_view kOutputShort = "-o";

// The option an argument names, and the value it holds itself ("--sand=Areia", "-oOUT").
struct NamedOption {
  Option option;
  std::string_view name;
  // Nothing means that the value is the next argument. An empty view means that "=" was there with
  // no text after it, as in "--sand=", which is refused as empty instead of swallowing the next
  // argument.
  std::optional<std::string_view> attached;
};

std::optional<NamedOption> named_option(std::string_view argument) {
  if (argument.starts_with(kOutputShort) && !argument.starts_with("--")) {
    if (argument.size() == kOutputShort.size()) return NamedOption{Option::Output, "-o", {}};
    return NamedOption{Option::Output, "-o", argument.substr(kOutputShort.size())};
  }
  // Only the first "=" splits, so "--sand=a=b" gives the name "--sand" and the value "a=b".
  // Without one, substr up to npos keeps the whole argument as the name.
  const std::size_t equals = argument.find('=');
  const std::string_view name = argument.substr(0, equals);
  for (const OptionName& known : kOptions) {
    if (known.name != name) continue;
    if (equals == std::string_view::npos) return NamedOption{known.option, known.name, {}};
    return NamedOption{known.option, known.name, argument.substr(equals + 1)};
  }
  return std::nullopt;
}

CommandLine usage_error(std::string error) {
  CommandLine command;
  command.action = CommandLine::UsageError;
  command.error = std::move(error);
  return command;
}

// Sets the option to `value`; a message when the value is not one it takes.
std::optional<std::string> take_value(Option option, std::string_view value, CommandLine& command) {
  TableOptions& options = command.options;
  const auto column = [value](ColumnChoice& choice) { choice = column_choice(value); };
  switch (option) {
    case Option::Output: command.output = value; break;
    case Option::GrainmapOut: command.grainmap_out = value; break;
    case Option::Delimiter:
      // The choice is stored before it is tested, which leaves `command` without a delimiter on
      // failure; the caller then returns a new usage error and drops that command.
      options.delimiter = delimiter_named(value);
      if (!options.delimiter) return "takes \";\", \",\" or \"tab\"";
      break;
    case Option::Decimal:
      options.decimal = decimal_named(value);
      if (!options.decimal) return "takes \"point\" or \"comma\"";
      break;
    case Option::Units: {
      const std::optional<Units> units = units_named(value);
      if (!units) return "takes \"percent\", \"g/kg\" or \"fraction\"";
      options.units = *units;
      break;
    }
    case Option::Sand: column(options.sand); break;
    case Option::CoarseSand: column(options.coarse_sand); break;
    case Option::FineSand: column(options.fine_sand); break;
    case Option::Silt: column(options.silt); break;
    case Option::Clay: column(options.clay); break;
    case Option::Id: column(options.id); break;
  }
  return std::nullopt;
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
  CommandLine command;
  std::array<bool, kOptions.size()> given{};
  bool options_ended = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view argument = arguments[at];
    // The size test leaves a lone "-" to be a file name, and after "--" nothing counts as an
    // option any more.
    const bool is_option = !options_ended && argument.size() > 1 && argument.front() == '-';
    if (!is_option) {
      command.files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      // Help ends the walk here, so mistakes in later arguments go unreported, but one in an
      // earlier argument has already returned its error.
      command.action = CommandLine::Help;
      return command;
    } else if (argument == "--version") {
      command.action = CommandLine::Version;
      return command;
    } else if (const std::optional<NamedOption> named = named_option(argument)) {
      const auto index = static_cast<std::size_t>(named->option);
      const std::string name(named->name);
      // Both spellings of the output option share one index, so "-o a --output b" is refused as a
      // repeat.
      if (given[index]) return usage_error("option '" + name + "' is given more than once");
      given[index] = true;
      std::string_view value;
      if (named->attached) {
        value = *named->attached;
      } else if (at + 1 < arguments.size()) {
        // Takes the next argument whatever it looks like and steps past it: "--sand --help" asks
        // for a column named "--help", not for the help text.
        value = arguments[++at];
      } else {
        return usage_error("option '" + name + "' needs a value");
      }
      // An empty output name stands for "not given" in CommandLine, so an empty value can't be let
      // through as a name.
      if (value.empty()) return usage_error("option '" + name + "' has an empty value");
      // The message from take_value continues the sentence begun here: option '--decimal' takes
      // "point" or "comma", not 'dot'.
      if (const std::optional<std::string> wrong = take_value(named->option, value, command)) {
        return usage_error("option '" + name + "' " + *wrong + ", not '" + std::string(value) +
                           "'");
      }
    } else {
      return usage_error("unknown option '" + std::string(argument) + "'");
    }
  }
  if (command.files.empty()) return usage_error("no table file given");
  if (command.files.size() > 1 && !command.output.empty()) {
    return usage_error("-o names one output: give one table file with it");
  }
  if (command.files.size() > 1 && !command.grainmap_out.empty()) {
    return usage_error("--grainmap-out names one report: give one table file with it");
  }
  // Without the first test, two names that were both left out would compare equal and be refused.
  if (!command.output.empty() && command.output == command.grainmap_out) {
    return usage_error("-o and --grainmap-out name the same file");
  }
  return command;
}

std::string default_output_name(std::string_view file) {
  const std::size_t slash = file.find_last_of("/\\");
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = file.rfind('.');
  // A dot counts only after the first character of the base name. In "data.v1/lab" the dot is at 4
  // and the base at 8, so the suffix goes at the end; in ".lab" both are at 0, with the same
  // result.
  const bool has_extension = dot != std::string_view::npos && dot > base;
  if (!has_extension) return std::string(file) + std::string(kTextureSuffix);
  return std::string(file.substr(0, dot)) + std::string(kTextureSuffix) +
         std::string(file.substr(dot));
}

}  // namespace grainmap::table
