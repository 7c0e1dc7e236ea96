#include "driver/sample_reader.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#include "driver/number_conversion.h"
#include "driver/number_text.h"

namespace grainmap {
namespace {

constexpr std::size_t kMaxQuotedLength = 2049;
constexpr char kRepeatMark = '*';

constexpr bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

constexpr bool is_truth_letter(char c) { return c == 'T' || c == 't' || c == 'F' || c == 'f'; }

// The characters that end the text of a number or truth value (besides the end of the line).
constexpr std::array<bool, 256> kEndsItemText = [] {
  std::array<bool, 256> table{};
  for (const unsigned char c : {' ', '\t', ',', '/', ')'}) table[c] = true;
  return table;
}();

constexpr bool ends_item_text(char c) { return kEndsItemText[static_cast<unsigned char>(c)]; }

// The last character of line[0, end) that is neither blank nor tab; '\0' when there is none
// (only ever compared with a comma).
char last_non_blank_before(std::string_view line, std::size_t end) {
  while (end > 0 && is_blank_or_tab(line[end - 1])) --end;
  return end > 0 ? line[end - 1] : '\0';
}

// Where the search for an item stopped; the item starts at the scan position.
enum class ItemKind : std::uint8_t { Null, Slash, Number, Truth, Quoted };

// What one item gives for one value.
struct Given {
  enum Kind : std::uint8_t { Null, Slash, Value, Failure };
  Kind kind = Null;
  float value = 0.0f;
  std::int32_t status = 0;  // Failure only: 59 or 64

  static Given of(float value) { return {Value, value, 0}; }
  static Given failure(std::int32_t status) { return {Failure, 0.0f, status}; }
};

ReadOutcome ended(std::int32_t pending_failure) {
  if (pending_failure != 0) return {ReadOutcome::Error, pending_failure};
  return {ReadOutcome::Ok, 0};
}

// One call's scan over the lines it takes. Every operation that can end the call at once
// (end of file, a syntax error, a failing line) returns false and leaves the outcome in halt_.
class SampleScan {
 public:
  SampleScan(RecordReader& reader, std::string_view first_line)
      : reader_(reader), line_(first_line) {}

  ReadOutcome read_pair(SamplePair& pair);

 private:
  bool find_item(ItemKind& kind);
  bool locate_item(bool skip_first, ItemKind& kind);
  bool skip_separators();
  bool comma_only_separates();
  bool take_next_line();

  bool give_item(ItemKind kind, Given& given, std::int32_t& repeats, bool repeated);
  bool give_number(Given& given, std::int32_t& repeats, bool repeated);
  bool give_repeat(std::string_view count_text, Given& given, std::int32_t& repeats,
                   bool repeated);
  bool read_pair_tail(bool& closed);
  bool read_quoted();
  float read_truth();

  bool halt(ReadOutcome::Kind kind, std::int32_t status) {
    halt_ = {kind, status};
    return false;
  }
  bool syntax_error() { return halt(ReadOutcome::Error, kStatusSyntaxError); }
  bool at_line_end() const { return at_ == line_.size(); }

  RecordReader& reader_;
  std::string_view line_;
  std::size_t at_ = 0;
  bool content_seen_ = false;  // a character other than blank or tab was reached in this call
  bool line_fresh_ = true;     // a line was taken since the last value or comma was handled
  bool comma_seen_ = false;    // a separating comma was passed while looking for this value
  bool crossed_after_content_ = false;  // this value's search passed a line end after content
  bool pair_open_ = false;
  ReadOutcome halt_{ReadOutcome::Ok, 0};
};

ReadOutcome SampleScan::read_pair(SamplePair& pair) {
  const std::array<float*, 2> values{&pair.sand, &pair.clay};
  std::optional<Given> repeated;  // what a repeat gives for the second value
  std::int32_t pending_failure = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    Given given;
    if (repeated) {
      given = *repeated;
    } else {
      ItemKind kind;
      if (!find_item(kind)) return halt_;
      // A first value that failed is reported once the second item is found.
      if (pending_failure != 0) return {ReadOutcome::Error, pending_failure};
      std::int32_t repeats = 1;
      if (!give_item(kind, given, repeats, false)) return halt_;
      if (repeats >= 2) repeated = given;
    }
    switch (given.kind) {
      case Given::Null:
        break;
      case Given::Slash:
        return ended(pending_failure);
      case Given::Value:
        *values[i] = given.value;
        break;
      case Given::Failure:
        if (i > 0) return {ReadOutcome::Error, given.status};
        pending_failure = given.status;
        break;
    }
    line_fresh_ = false;
  }
  return ended(pending_failure);
}

bool SampleScan::find_item(ItemKind& kind) {
  comma_seen_ = false;
  crossed_after_content_ = false;
  pair_open_ = false;
  return locate_item(true, kind);
}

// Dispatches on the character at the scan position, skipping separators first when asked and
// whenever a comma only separates or a pair opens.
bool SampleScan::locate_item(bool skip_first, ItemKind& kind) {
  for (bool skip = skip_first;; skip = true) {
    if (skip && !skip_separators()) return false;
    switch (line_[at_]) {
      case ',':
        if (comma_only_separates()) continue;
        kind = ItemKind::Null;
        return true;
      case '/':
        kind = ItemKind::Slash;
        return true;
      case '(':
        if (pair_open_) return syntax_error();
        pair_open_ = true;
        comma_seen_ = false;
        ++at_;
        continue;
      case ')':
        return syntax_error();
      case '\'':
      case '"':
        kind = ItemKind::Quoted;
        return true;
      case 'T':
      case 't':
      case 'F':
      case 'f':
        kind = ItemKind::Truth;
        return true;
      case '.':
        if (at_ + 1 < line_.size() && is_truth_letter(line_[at_ + 1])) {
          ++at_;
          kind = ItemKind::Truth;
          return true;
        }
        kind = ItemKind::Number;
        return true;
      default:
        kind = ItemKind::Number;
        return true;
    }
  }
}

// Skips blanks, tabs and line ends up to the next other character.
bool SampleScan::skip_separators() {
  for (;;) {
    while (!at_line_end() && is_blank_or_tab(line_[at_])) ++at_;
    if (!at_line_end()) {
      content_seen_ = true;
      return true;
    }
    if (content_seen_) {
      crossed_after_content_ = true;
      // A line that ends in a comma has already given this value its separator.
      if (!comma_seen_ && last_non_blank_before(line_, line_.size()) == ',') comma_seen_ = true;
    }
    if (!take_next_line()) return false;
    line_fresh_ = true;
  }
}

// Steps over the comma at the scan position: true when it only separates, false when it
// stands after a null value.
bool SampleScan::comma_only_separates() {
  const std::size_t comma = at_++;
  if (line_fresh_) {
    line_fresh_ = false;
    return crossed_after_content_ && !comma_seen_;
  }
  // A comma right after an asterisk ends a repeated null; a comma after a comma (blanks and
  // tabs aside) closes a null value.
  const bool after_asterisk = comma > 0 && line_[comma - 1] == kRepeatMark;
  if (comma_seen_ || after_asterisk || last_non_blank_before(line_, comma) == ',') return false;
  comma_seen_ = true;
  return true;
}

bool SampleScan::take_next_line() {
  const Record record = reader_.next_record();
  switch (record.kind) {
    case Record::Line:
      line_ = record.line;
      at_ = 0;
      return true;
    case Record::EndOfFile:
      return halt(ReadOutcome::EndOfFile, -1);
    case Record::Failure:
      break;
  }
  return halt(ReadOutcome::Error, record.status);
}

// `repeated`: the item follows a repeat's asterisk. `repeats` receives a repeat's count.
bool SampleScan::give_item(ItemKind kind, Given& given, std::int32_t& repeats, bool repeated) {
  // A pair stands for one number: a null, slash, truth value or text in it is malformed.
  if (pair_open_ && kind != ItemKind::Number) return syntax_error();
  switch (kind) {
    case ItemKind::Null:
      given = {};
      return true;
    case ItemKind::Slash:
      given = {Given::Slash, 0.0f, 0};
      return true;
    case ItemKind::Truth:
      given = Given::of(read_truth());
      return true;
    case ItemKind::Quoted:
      if (!read_quoted()) return false;
      given = Given::failure(kStatusConversionError);  // a sample value cannot be text
      return true;
    case ItemKind::Number:
      break;
  }
  return give_number(given, repeats, repeated);
}

bool SampleScan::give_number(Given& given, std::int32_t& repeats, bool repeated) {
  const std::size_t start = at_;
  while (!at_line_end() && !ends_item_text(line_[at_])) {
    if (line_[at_++] == kRepeatMark) {
      return give_repeat(line_.substr(start, at_ - 1 - start), given, repeats, repeated);
    }
  }
  const std::string_view text = line_.substr(start, at_ - start);
  if (!passes_lexical_check(text)) return syntax_error();
  const Conversion conversion = convert_number(text);
  given = conversion.ok ? Given::of(conversion.value) : Given::failure(kStatusConversionError);
  if (!pair_open_) return true;
  bool closed = false;
  if (!read_pair_tail(closed)) return false;
  if (!closed && given.kind != Given::Failure) given = Given::failure(kStatusSyntaxError);
  return true;
}

// The scan position is just after the asterisk.
bool SampleScan::give_repeat(std::string_view count_text, Given& given, std::int32_t& repeats,
                             bool repeated) {
  // A repeat inside a pair, or of a repeat ("2*3*4"), is malformed like an empty count.
  if (!passes_lexical_check(count_text) || count_text.empty() || pair_open_ || repeated) {
    return syntax_error();
  }
  const std::optional<std::int32_t> count = repeat_count(count_text);
  if (!count) return halt(ReadOutcome::Error, kStatusConversionError);
  repeats = *count;
  if (at_line_end() || is_blank_or_tab(line_[at_])) {
    given = {};
    return true;
  }
  ItemKind kind;
  if (!locate_item(false, kind)) return false;
  std::int32_t ignored = 1;
  return give_item(kind, given, ignored, true);
}

// After a pair's number: separators, a comma, then at once [sign] digit digits [. digits]
// [letter digits] and ")". The second number is only checked, never converted. `closed` is
// false when the tail is malformed; the scan then stands at the offending character.
bool SampleScan::read_pair_tail(bool& closed) {
  closed = false;
  if (!skip_separators()) return false;
  if (line_[at_] != ',') return true;
  ++at_;
  const auto skip_digits = [this] {
    while (!at_line_end() && is_digit(line_[at_])) ++at_;
  };
  if (!at_line_end() && is_sign(line_[at_])) ++at_;
  if (at_line_end() || !is_digit(line_[at_])) return true;
  skip_digits();
  if (!at_line_end() && line_[at_] == '.') {
    ++at_;
    skip_digits();
  }
  if (!at_line_end() && is_exponent_letter(line_[at_])) {
    ++at_;
    skip_digits();
  }
  if (at_line_end() || line_[at_] != ')') return true;
  ++at_;
  pair_open_ = false;
  closed = true;
  return true;
}

// From the opening mark to the closing one, across lines; a doubled mark is one character of
// text. The text is only counted: as a sample value it can only be an error.
bool SampleScan::read_quoted() {
  const char mark = line_[at_++];
  std::size_t length = 0;
  for (;;) {
    const std::size_t rest = line_.size() - at_;
    const void* const found = rest == 0 ? nullptr : std::memchr(line_.data() + at_, mark, rest);
    if (found == nullptr) {
      length += rest;
      if (length > kMaxQuotedLength) return syntax_error();
      if (!take_next_line()) return false;
      line_fresh_ = true;
      continue;
    }
    const auto closing = static_cast<std::size_t>(static_cast<const char*>(found) - line_.data());
    length += closing - at_;
    at_ = closing + 1;
    const bool doubled = !at_line_end() && line_[at_] == mark;
    if (doubled) {
      ++at_;
      ++length;
    }
    if (length > kMaxQuotedLength) return syntax_error();
    if (!doubled) return true;
  }
}

// Only the first letter counts; the rest of the text is stepped over.
float SampleScan::read_truth() {
  const char letter = line_[at_];
  while (!at_line_end() && !ends_item_text(line_[at_])) ++at_;
  return letter == 'T' || letter == 't' ? -1.0f : 0.0f;
}

const char* skip_blanks_and_tabs(const char* at, const char* end) {
  while (at != end && is_blank_or_tab(*at)) ++at;
  return at;
}

// A plain decimal (scan_plain_decimal) from `at`, taken only when the full scan's number text
// ends where it does: the next character is no sign and no second point.
struct PlainItem {
  float value;
  const char* end;  // just after it
  bool ok;
};

inline PlainItem plain_item(const char* at, const char* end) {
  const PlainDecimal plain = scan_plain_decimal({at, static_cast<std::size_t>(end - at)});
  const char* const after = at + plain.length;
  const bool runs_on = after != end && (is_sign(*after) || *after == '.');
  return {plain.value, after, plain.ok && !runs_on};
}

// The line of almost every sample file, "40.5 20.3" or "40,20", taken without the full scan:
// blanks or tabs, a plain decimal (scan_plain_decimal) ended by a blank, tab or comma, blanks
// or tabs with at most one comma among them, and a second plain decimal ended by the end of
// the line, a blank, a tab, a comma, a slash or a closing parenthesis. On such a line the full
// scan finds the same two number items (each text ends where the plain decimal does, passes
// the lexical check and converts to the same value), the comma only separates, and the rest of
// the line is never examined. Any other line, and nothing is taken, goes to the full scan.
bool read_plain_pair(std::string_view line, SamplePair& pair) {
  const char* const end = line.data() + line.size();
  const PlainItem sand = plain_item(skip_blanks_and_tabs(line.data(), end), end);
  if (!sand.ok || sand.end == end || !(is_blank_or_tab(*sand.end) || *sand.end == ',')) {
    return false;
  }
  const char* at = skip_blanks_and_tabs(sand.end, end);
  if (at != end && *at == ',') ++at;
  const PlainItem clay = plain_item(skip_blanks_and_tabs(at, end), end);
  if (!clay.ok || (clay.end != end && !ends_item_text(*clay.end))) return false;
  pair = {sand.value, clay.value};
  return true;
}

}  // namespace

ReadOutcome read_sample(RecordReader& reader, SamplePair& pair) {
  const Record first = reader.next_record();
  if (first.kind == Record::EndOfFile) return {ReadOutcome::EndOfFile, -1};
  if (first.kind == Record::Failure) return {ReadOutcome::Error, first.status};
  if (read_plain_pair(first.line, pair)) return {ReadOutcome::Ok, 0};
  SampleScan scan(reader, first.line);
  return scan.read_pair(pair);
}

}  // namespace grainmap
