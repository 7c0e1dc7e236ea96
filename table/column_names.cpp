#include "table/column_names.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/table.h"

namespace grainmap::table {
namespace {

// The letters U+00C0 to U+00FF without their accents (both halves alike, upper and lower
// case); a zero for the signs among them (x, ÷) and the letters with no plain form.
constexpr char kFoldedLatin1[] =
    "aaaaaa\0ceeeeiiiidnooooo\0ouuuuy\0\0"
    "aaaaaa\0ceeeeiiiidnooooo\0ouuuuy\0y";
static_assert(sizeof(kFoldedLatin1) == 64 + 1);

constexpr std::uint8_t kFirstFolded = 0xC0;
constexpr std::uint8_t kUtf8LeadOfFolded = 0xC3;  // U+00C0 to U+00FF are C3 80 to C3 BF

inline constexpr std::array<std::string_view, 16> kUnitWords{
    "mm",      "um",         "m", "nm", "micron", "microns",  "pct",  "perc",
    "percent", "percentage", "g", "kg", "gkg",    "fraction", "frac", "wt",
};

inline constexpr std::array<TableRow<std::string_view, Role>, 24> kRoleNames{{
    {"areia", Role::Sand},
    {"areia total", Role::Sand},
    {"sand", Role::Sand},
    {"total sand", Role::Sand},
    {"sand total", Role::Sand},
    {"areia grossa", Role::CoarseSand},
    {"coarse sand", Role::CoarseSand},
    {"sand coarse", Role::CoarseSand},
    {"areia fina", Role::FineSand},
    {"fine sand", Role::FineSand},
    {"sand fine", Role::FineSand},
    {"limo", Role::Silt},
    {"silte", Role::Silt},
    {"silt", Role::Silt},
    {"total silt", Role::Silt},
    {"argila", Role::Clay},
    {"clay", Role::Clay},
    {"total clay", Role::Clay},
    {"amostra", Role::Id},
    {"sample", Role::Id},
    {"id", Role::Id},
    {"sample id", Role::Id},
    {"id amostra", Role::Id},
    {"amostra id", Role::Id},
}};

bool is_unit_word(std::string_view word) {
  for (const std::string_view unit : kUnitWords) {
    if (word == unit) return true;
  }
  return false;
}

enum class Kind : std::uint8_t { Separator, Letter, Digit };

struct Folded {
  char c;              // the letter or digit, lower case, without its accent
  std::size_t length;  // bytes it takes
};

// The character at `at`, as name_key reads it.
Folded folded_at(std::string_view name, std::size_t at) {
  const auto byte = static_cast<std::uint8_t>(name[at]);
  if (byte >= 'A' && byte <= 'Z') return {static_cast<char>(byte - 'A' + 'a'), 1};
  if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
    return {static_cast<char>(byte), 1};
  }
  if (byte < 0x80) return {'\0', 1};
  if (byte == kUtf8LeadOfFolded && at + 1 < name.size()) {
    const auto second = static_cast<std::uint8_t>(name[at + 1]);
    if (second >= 0x80 && second <= 0xBF) return {kFoldedLatin1[second - 0x80], 2};
  }
  // Another UTF-8 sequence is a sign or a letter of no plain form: it separates words.
  std::size_t length = 1;
  if (byte >= 0xC2 && byte <= 0xF4) {
    const std::size_t sequence = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    while (length < sequence && at + length < name.size() &&
           (static_cast<std::uint8_t>(name[at + length]) & 0xC0) == 0x80) {
      ++length;
    }
    if (length == sequence) return {'\0', length};
    length = 1;
  }
  // Not UTF-8: a Latin-1 (or Windows-1252) byte.
  if (byte >= kFirstFolded) return {kFoldedLatin1[byte - kFirstFolded], 1};
  return {'\0', 1};
}

Kind kind_of(char c) {
  if (c == '\0') return Kind::Separator;
  return c >= '0' && c <= '9' ? Kind::Digit : Kind::Letter;
}

// The name without what stands in brackets.
std::string outside_brackets(std::string_view name) {
  std::string outside;
  int depth = 0;
  for (const char c : name) {
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (depth > 0) --depth;
      outside += ' ';
    } else if (depth == 0) {
      outside += c;
    }
  }
  return outside;
}

// The words that tell what a name holds: name_key's, or with `all_words` every word of
// letters, in brackets or not, units among them.
std::string words_of(std::string_view header_name, bool all_words) {
  const std::string name = all_words ? std::string(header_name) : outside_brackets(header_name);
  std::string key;
  std::string word;
  Kind word_kind = Kind::Separator;
  const auto add_word = [&] {
    if (word.empty() || word_kind == Kind::Digit || (!all_words && is_unit_word(word))) return;
    if (!key.empty()) key += ' ';
    key += word;
  };
  for (std::size_t at = 0; at < name.size();) {
    const Folded folded = folded_at(name, at);
    at += folded.length;
    const Kind kind = kind_of(folded.c);
    if (kind != word_kind) {
      add_word();
      word.clear();
      word_kind = kind;
    }
    if (kind != Kind::Separator) word += folded.c;
  }
  add_word();
  return key;
}

}  // namespace

std::string name_key(std::string_view header_name) { return words_of(header_name, false); }

Role role_of_name(std::string_view header_name) {
  return look_up(kRoleNames, std::string_view(name_key(header_name))).value_or(Role::None);
}

std::string_view describe_role(Role role) {
  switch (role) {
    case Role::Sand: return "sand";
    case Role::CoarseSand: return "coarse sand";
    case Role::FineSand: return "fine sand";
    case Role::Silt: return "silt";
    case Role::Clay: return "clay";
    case Role::Id: return "sample id";
    case Role::None: break;
  }
  return "other";
}

std::optional<Units> units_of_name(std::string_view header_name) {
  std::string lower;
  for (const char c : header_name) {
    lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const auto has = [&lower](std::string_view text) {
    return lower.find(text) != std::string::npos;
  };
  if (has("g/kg") || has("g kg-1") || has("g.kg-1")) return Units::GramsPerKilogram;
  if (has("%")) return Units::Percent;
  const std::string key = std::string(" ").append(words_of(header_name, true)).append(" ");
  const auto word = [&key](std::string_view text) {
    return key.find(std::string(" ").append(text).append(" ")) != std::string::npos;
  };
  if (word("gkg")) return Units::GramsPerKilogram;
  if (word("pct") || word("percent")) return Units::Percent;
  if (word("fraction") || word("frac")) return Units::Fraction;
  return std::nullopt;
}

std::string_view units_words(Units units) {
  switch (units) {
    case Units::Percent: return "percent";
    case Units::GramsPerKilogram: return "g/kg";
    case Units::Fraction: return "fraction";
  }
  return "percent";
}

}  // namespace grainmap::table
