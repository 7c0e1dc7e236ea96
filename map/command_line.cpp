/*
 * Turns the program's arguments into a CommandLine holding an action, the options' values and the
 * two raster names, or into a usage error with its text. The parser goes through the arguments
 * once, matching options against a constant table and letting a helper check and store each value.
 * Rasters are collected along the way and counted only after the loop, so options may stand
 * before, between or after them. The first problem met ends the parse.
 */
#include "map/command_line.h"

#include <array>
#include <charconv>
#include <utility>
#include <vector>

namespace grainmap::map {
namespace {

enum class Option : std::uint8_t { Output, Classes, Units, Band, Threads };

struct OptionName {
  Option option;
  std::string_view short_name;  // empty: none
  std::string_view long_name;
};

// Each entry's position is also its index in the parser's `given` array. A new entry needs its own
// case in take_value, or its value would be accepted and dropped.
constexpr std::array<OptionName, 5> kOptions{{
    {Option::Output, "-o", "--output"},
    {Option::Classes, "", "--classes"},
    {Option::Units, "", "--units"},
    {Option::Band, "", "--band"},
    {Option::Threads, "", "--threads"},
}};

// Starts from a fresh CommandLine, so nothing parsed before the error reaches the caller.
CommandLine usage_error(std::string error) {
  CommandLine command;
  command.action = CommandLine::UsageError;
  command.error = std::move(error);
  return command;
}

// The option an argument names, and its value when the argument holds it ("-oFILE",
// "--output=FILE").
struct NamedOption {
  const OptionName* name = nullptr;
  std::optional<std::string_view> attached;
};

NamedOption named_option(std::string_view argument) {
  // By reference, because the address of the table's entry is returned and later turned into an
  // index.
  for (const OptionName& name : kOptions) {
    if (argument == name.long_name) return {&name, std::nullopt};
    // The index stays in range: an argument equal to the long name has already returned, so one
    // that starts with it is longer. "--bandwidth" has 'w' where '=' must stand and is not taken
    // for --band.
    if (argument.starts_with(name.long_name) && argument[name.long_name.size()] == '=') {
      return {&name, argument.substr(name.long_name.size() + 1)};
    }
    if (!name.short_name.empty() && argument.starts_with(name.short_name)) {
      if (argument.size() == name.short_name.size()) return {&name, std::nullopt};
      return {&name, argument.substr(name.short_name.size())};
    }
  }
  return {};
}

// The whole text must be the number: "4x", "+4", "0", an empty text and a value too large for
// Number all give nothing.
template <typename Number>
std::optional<Number> positive_number(std::string_view text) {
  Number number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc{} || end != text.data() + text.size() || number < 1) return std::nullopt;
  return number;
}

// Sets the option's field from its value; an error text when the value does not fit it.
std::string take_value(CommandLine& command, Option option, std::string_view value) {
  switch (option) {
    case Option::Output: command.output = value; break;
    case Option::Classes: command.classes = value; break;
    case Option::Units:
      command.units = units_named(value);
      if (!command.units)
        return "unknown units '" + std::string(value) + "' (percent, g/kg or fraction)";
      break;
    case Option::Band:
      command.band = positive_number<int>(value);
      if (!command.band)
        return "--band needs a band number from 1, not '" + std::string(value) + "'";
      break;
    case Option::Threads:
      command.threads = positive_number<unsigned>(value);
      if (!command.threads) {
        return "--threads needs a number from 1, not '" + std::string(value) + "'";
      }
      break;
  }
  return {};
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
  CommandLine command;
  std::vector<std::string_view> rasters;
  std::array<bool, kOptions.size()> given{};
  bool options_ended = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view argument = arguments[at];
    // A lone "-" and an empty argument count as rasters, as does everything after "--".
    if (options_ended || argument.size() < 2 || argument.front() != '-') {
      rasters.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      command.action = CommandLine::Help;
      return command;
    }
    if (argument == "--version") {
      command.action = CommandLine::Version;
      return command;
    }
    const NamedOption named = named_option(argument);
    if (named.name == nullptr) return usage_error("unknown option '" + std::string(argument) + "'");
    const std::string_view long_name = named.name->long_name;
    const auto index = static_cast<std::size_t>(named.name - kOptions.data());
    if (given[index]) return usage_error(std::string(long_name) + " is given more than once");
    given[index] = true;
    std::string_view value;
    if (named.attached) {
      value = *named.attached;
    } else if (at + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like: in "-o --help" the output is named
      // "--help".
      value = arguments[++at];
    } else {
      return usage_error("option '" + std::string(argument) + "' needs a value");
    }
    // Refusing empty values, as in "--output=", lets an empty output or classes field mean "not
    // given" after the loop.
    if (value.empty()) return usage_error("the value of " + std::string(long_name) + " is empty");
    if (std::string error = take_value(command, named.name->option, value); !error.empty()) {
      return usage_error(std::move(error));
    }
  }
  if (rasters.size() < 2) {
    return usage_error(rasters.empty() ? "no sand and clay rasters given" : "no clay raster given");
  }
  if (rasters.size() > 2) {
    return usage_error("more than two rasters given ('" + std::string(rasters[2]) + "')");
  }
  if (command.output.empty()) return usage_error("no output given (-o OUT.tif)");
  command.sand = rasters[0];
  command.clay = rasters[1];
  if (command.classes.empty()) command.classes = classes_beside(command.output);
  // Only a name given with --classes can be equal here, since a derived one is always longer than
  // the output's.
  if (command.classes == command.output) {
    return usage_error("the texture classes' map would replace the texture class map ('" +
                       command.classes + "')");
  }
  return command;
}

std::string classes_beside(std::string_view output) {
  const std::size_t slash = output.rfind('/');
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = output.rfind('.');
  // A dot counts only after the first character of the file name: "out/map.tif" becomes
  // "out/map-classes.tif", but "maps.d/out" becomes "maps.d/out-classes" and ".tif" becomes
  // ".tif-classes".
  const bool has_extension = dot != std::string_view::npos && dot > base;
  const std::size_t stem_end = has_extension ? dot : output.size();
  return std::string(output.substr(0, stem_end)) + "-classes" +
         std::string(output.substr(stem_end));
}

}  // namespace grainmap::map
