#include "driver/reader/sample_reader.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/ieee_arithmetic.h"
#include "driver/reader/number_conversion.h"
#include "driver/reader/number_text.h"
#include "driver/reader/plain_line.h"
#include "driver/reader/sample_scan.h"

namespace grainmap {
namespace {

constexpr std::size_t kMaxQuotedLength = 2049;
constexpr char kRepeatMark = '*';

constexpr bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

constexpr bool is_truth_letter(char c) { return c == 'T' || c == 't' || c == 'F' || c == 'f'; }

// The characters that end the text of a number or truth value (besides the end of the line).
constexpr std::array<bool, 256> kEndsItemText = [] {
  std::array<bool, 256> table{};
  for (const char c : {' ', '\t', ',', '/', ')'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

constexpr bool ends_item_text(char c) { return kEndsItemText[static_cast<unsigned char>(c)]; }

// The last character of line[0, end) that is neither blank nor tab; '\0' when there is none
// (only ever compared with a comma).
char last_non_blank_before(std::string_view line, std::size_t end) {
  while (end > 0 && is_blank_or_tab(line[end - 1])) --end;
  return end > 0 ? line[end - 1] : '\0';
}

constexpr ReadOutcome kOk{ReadOutcome::Ok, 0};
constexpr ReadOutcome kEndOfFile{ReadOutcome::EndOfFile, -1};

constexpr ReadOutcome error(std::int32_t status) { return {ReadOutcome::Error, status}; }

// Where the search for an item stopped; the item starts at the scan position.
enum class ItemKind : std::uint8_t { Null, Slash, Number, Truth, Quoted };

// What one item gives for one value.
struct ItemValue {
  enum Kind : std::uint8_t { Null, Slash, Value, Failure };
  Kind kind = Null;
  float value = 0.0f;
  std::int32_t status = 0;   // Failure only: 59 or 64
  std::int32_t repeats = 1;  // a repeat's count: from 2 on, the item gives the next value too

  static constexpr ItemValue of(float value) { return {Value, value, 0, 1}; }
  static constexpr ItemValue failure(std::int32_t status) { return {Failure, 0.0f, status, 1}; }
};

// How a step of the scan ends: the call goes on (kGoOn), or it ends at once with `outcome`.
struct CallEnd {
  ReadOutcome outcome;

  constexpr bool ends_call() const { return outcome.kind != ReadOutcome::Ok; }
};

constexpr CallEnd kGoOn{kOk};

// What a step of the scan gives: its value, and how it ends.
template <typename Value>
struct Step {
  Step(Value given) : value(given) {}    // NOLINT: a step gives its value plainly
  Step(CallEnd ending) : end(ending) {}  // NOLINT: and the end of the call just as plainly

  constexpr bool ends_call() const { return end.ends_call(); }

  Value value{};
  CallEnd end = kGoOn;
};

SampleRead read_of(ReadOutcome outcome, SamplePair pair) {
  if (outcome.kind != ReadOutcome::Ok) return {outcome, SamplePair{}};
  return {outcome, pair};
}

// One call's scan over the lines it takes. Without a reader the scan never leaves its line:
// the end of the line is the end of the file.
class SampleScan {
 public:
  SampleScan(RecordReader* reader, std::string_view first_line,
             const ValueObserver* observer = nullptr)
      : reader_(reader), line_(first_line), observer_(observer) {}

  SampleRead read_pair();

  // After the call's two values: each number that a further value would be on this line.
  void read_on(std::size_t from, FunctionRef<void(const NumberOnLine&)> see);

  std::string_view line() const { return line_; }
  std::size_t position() const { return at_; }

 private:
  Step<ItemKind> find_item();
  Step<ItemKind> dispatch_item(bool skip_first);
  CallEnd skip_separators();
  bool comma_only_separates();
  CallEnd take_next_line();

  Step<ItemValue> give_item(ItemKind kind, bool after_repeat);
  Step<ItemValue> give_number(bool after_repeat);
  Step<ItemValue> give_repeat(std::string_view count_text, bool after_repeat);
  Step<bool> pair_tail_closes();
  CallEnd skip_quoted();
  float read_truth();
  void observe(const ItemValue& given, std::uint64_t line, bool second_of_repeat);

  static CallEnd syntax_error() { return {error(kStatusSyntaxError)}; }
  bool at_line_end() const { return at_ == line_.size(); }

  RecordReader* reader_;
  std::string_view line_;
  const ValueObserver* observer_;
  std::size_t at_ = 0;
  bool content_seen_ = false;  // a character other than blank or tab was reached in this call
  bool line_fresh_ = true;     // a line was taken since the last value or comma was handled
  bool comma_seen_ = false;    // a separating comma was passed while looking for this value
  bool crossed_after_content_ = false;  // this value's search passed a line end after content
  bool pair_open_ = false;
  // What the latest item was, for an observer: a repeat, the text of a truth value.
  bool repeat_given_ = false;
  std::string_view truth_text_;
};

SampleRead SampleScan::read_pair() {
  SamplePair pair;
  const std::array<float*, 2> values{&pair.sand, &pair.clay};
  std::optional<ItemValue> repeated;  // what a repeat gives for the second value
  // A first value that failed is reported once the second item is found: the second value's
  // search returns it, so a pair that is given in full never holds one.
  std::int32_t pending_failure = 0;
  std::uint64_t item_line = 0;  // for an observer: the line the latest item stands on
  for (std::size_t i = 0; i < values.size(); ++i) {
    ItemValue given;
    const bool second_of_repeat = repeated.has_value();
    if (repeated) {
      given = *repeated;
    } else {
      const Step<ItemKind> item = find_item();
      if (item.ends_call()) return read_of(item.end.outcome, pair);
      if (pending_failure != 0) return read_of(error(pending_failure), pair);
      if (observer_ != nullptr) {
        item_line = reader_->lines_taken();
        repeat_given_ = false;
      }
      const Step<ItemValue> value = give_item(item.value, false);
      if (value.ends_call()) return read_of(value.end.outcome, pair);
      given = value.value;
      if (given.repeats >= 2) repeated = given;
    }
    if (observer_ != nullptr) observe(given, item_line, second_of_repeat);
    switch (given.kind) {
      case ItemValue::Null: break;
      case ItemValue::Slash: return read_of(kOk, pair);
      case ItemValue::Value: *values[i] = given.value; break;
      case ItemValue::Failure:
        // A repeat gives the second value the same failure, which ends the call below.
        if (i > 0) return read_of(error(given.status), pair);
        pending_failure = given.status;
        break;
    }
    line_fresh_ = false;
  }
  return read_of(kOk, pair);
}

Step<ItemKind> SampleScan::find_item() {
  comma_seen_ = false;
  crossed_after_content_ = false;
  pair_open_ = false;
  return dispatch_item(true);
}

// Dispatches on the character at the scan position, skipping separators first when asked and
// whenever a comma only separates or a pair opens.
Step<ItemKind> SampleScan::dispatch_item(bool skip_first) {
  for (bool skip = skip_first;; skip = true) {
    if (skip) {
      if (const CallEnd end = skip_separators(); end.ends_call()) return end;
    }
    switch (line_[at_]) {
      case ',':
        if (comma_only_separates()) continue;
        return ItemKind::Null;
      case '/': return ItemKind::Slash;
      case '(':
        if (pair_open_) return syntax_error();
        pair_open_ = true;
        comma_seen_ = false;
        ++at_;
        continue;
      case ')': return syntax_error();
      case '\'':
      case '"': return ItemKind::Quoted;
      case 'T':
      case 't':
      case 'F':
      case 'f': return ItemKind::Truth;
      case '.':
        if (at_ + 1 < line_.size() && is_truth_letter(line_[at_ + 1])) {
          ++at_;
          return ItemKind::Truth;
        }
        return ItemKind::Number;
      default: return ItemKind::Number;
    }
  }
}

// Skips blanks, tabs and line ends up to the next other character.
CallEnd SampleScan::skip_separators() {
  for (;;) {
    while (!at_line_end() && is_blank_or_tab(line_[at_])) ++at_;
    if (!at_line_end()) {
      content_seen_ = true;
      return kGoOn;
    }
    if (content_seen_) {
      crossed_after_content_ = true;
      // A line that ends in a comma has already given this value its separator.
      if (!comma_seen_ && last_non_blank_before(line_, line_.size()) == ',') comma_seen_ = true;
    }
    if (const CallEnd end = take_next_line(); end.ends_call()) return end;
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

CallEnd SampleScan::take_next_line() {
  if (reader_ == nullptr) return {kEndOfFile};
  const Record record = reader_->next_record();
  switch (record.kind) {
    case Record::Line:
      line_ = record.line;
      at_ = 0;
      return kGoOn;
    case Record::EndOfFile: return {kEndOfFile};
    case Record::Failure: break;
  }
  return {error(record.status)};
}

// `after_repeat`: the item follows a repeat's asterisk.
Step<ItemValue> SampleScan::give_item(ItemKind kind, bool after_repeat) {
  // A pair stands for one number: a null, slash, truth value or text in it is malformed.
  if (pair_open_ && kind != ItemKind::Number) return syntax_error();
  switch (kind) {
    case ItemKind::Null: return ItemValue{};
    case ItemKind::Slash: return ItemValue{ItemValue::Slash};
    case ItemKind::Truth: return ItemValue::of(read_truth());
    case ItemKind::Quoted:
      if (const CallEnd end = skip_quoted(); end.ends_call()) return end;
      return ItemValue::failure(kStatusConversionError);  // a sample value cannot be text
    case ItemKind::Number: break;
  }
  return give_number(after_repeat);
}

Step<ItemValue> SampleScan::give_number(bool after_repeat) {
  const std::size_t start = at_;
  while (!at_line_end() && !ends_item_text(line_[at_])) {
    if (line_[at_++] == kRepeatMark) {
      return give_repeat(line_.substr(start, at_ - 1 - start), after_repeat);
    }
  }
  const std::string_view text = line_.substr(start, at_ - start);
  if (!passes_lexical_check(text)) return syntax_error();
  // Within read_sample's IeeeArithmetic: no guard of its own for each value.
  const Conversion conversion = detail::convert_number_as_it_stands(text);
  const ItemValue given =
      conversion.ok ? ItemValue::of(conversion.value) : ItemValue::failure(kStatusConversionError);
  if (!pair_open_) return given;
  const Step<bool> closes = pair_tail_closes();
  if (closes.ends_call()) return closes.end;
  if (!closes.value && given.kind != ItemValue::Failure) {
    return ItemValue::failure(kStatusSyntaxError);
  }
  return given;
}

// The scan position is just after the asterisk.
Step<ItemValue> SampleScan::give_repeat(std::string_view count_text, bool after_repeat) {
  // A repeat inside a pair, or of a repeat ("2*3*4"), is malformed like an empty count.
  if (!passes_lexical_check(count_text) || count_text.empty() || pair_open_ || after_repeat) {
    return syntax_error();
  }
  repeat_given_ = true;
  const std::optional<std::int32_t> count = repeat_count(count_text);
  if (!count) return CallEnd{error(kStatusConversionError)};
  ItemValue given;
  if (!at_line_end() && !is_blank_or_tab(line_[at_])) {
    const Step<ItemKind> item = dispatch_item(false);
    if (item.ends_call()) return item.end;
    const Step<ItemValue> repeated = give_item(item.value, true);
    if (repeated.ends_call()) return repeated;
    given = repeated.value;
  }
  given.repeats = *count;
  return given;
}

// After a pair's number: separators, a comma, then at once [sign] digit digits [. digits]
// [letter digits] and ")". The second number is only checked, never converted. False when the
// tail is malformed; the scan then stands at the offending character.
Step<bool> SampleScan::pair_tail_closes() {
  if (const CallEnd end = skip_separators(); end.ends_call()) return end;
  if (line_[at_] != ',') return false;
  ++at_;
  const auto skip_digits = [this] {
    while (!at_line_end() && is_digit(line_[at_])) ++at_;
  };
  if (!at_line_end() && is_sign(line_[at_])) ++at_;
  if (at_line_end() || !is_digit(line_[at_])) return false;
  skip_digits();
  if (!at_line_end() && line_[at_] == '.') {
    ++at_;
    skip_digits();
  }
  if (!at_line_end() && is_exponent_letter(line_[at_])) {
    ++at_;
    skip_digits();
  }
  if (at_line_end() || line_[at_] != ')') return false;
  ++at_;
  pair_open_ = false;
  return true;
}

// From the opening mark to the closing one, across lines; a doubled mark is one character of
// text. The text is only counted: as a sample value it can only be an error.
CallEnd SampleScan::skip_quoted() {
  const char mark = line_[at_++];
  std::size_t length = 0;
  for (;;) {
    const std::size_t rest = line_.size() - at_;
    const void* const found = rest == 0 ? nullptr : std::memchr(line_.data() + at_, mark, rest);
    if (found == nullptr) {
      length += rest;
      if (length > kMaxQuotedLength) return syntax_error();
      if (const CallEnd end = take_next_line(); end.ends_call()) return end;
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
    if (!doubled) return kGoOn;
  }
}

// Only the first letter counts; the rest of the text is stepped over. A point just before the
// letter is the item's own (".true.").
float SampleScan::read_truth() {
  const std::size_t start = at_ > 0 && line_[at_ - 1] == '.' ? at_ - 1 : at_;
  const char letter = line_[at_];
  while (!at_line_end() && !ends_item_text(line_[at_])) ++at_;
  truth_text_ = line_.substr(start, at_ - start);
  return letter == 'T' || letter == 't' ? -1.0f : 0.0f;
}

void SampleScan::observe(const ItemValue& given, std::uint64_t line, bool second_of_repeat) {
  ScannedValue value;
  value.value = given.value;
  value.line = line;
  value.repeat = repeat_given_;
  value.second_of_repeat = second_of_repeat;
  switch (given.kind) {
    case ItemValue::Null: value.kind = ScannedValue::Null; break;
    case ItemValue::Slash: value.kind = ScannedValue::Slash; break;
    case ItemValue::Failure: value.kind = ScannedValue::Failure; break;
    case ItemValue::Value:
      value.kind = truth_text_.empty() ? ScannedValue::Number : ScannedValue::Truth;
      value.truth_text = truth_text_;
      break;
  }
  // The first value of a repeat hands its text on to the second.
  if (given.repeats < 2 || second_of_repeat) truth_text_ = {};
  (*observer_)(value);
}

void SampleScan::read_on(std::size_t from, FunctionRef<void(const NumberOnLine&)> see) {
  at_ = from;
  content_seen_ = true;
  line_fresh_ = false;
  for (;;) {
    const Step<ItemKind> item = find_item();
    if (item.ends_call() || item.value != ItemKind::Number || pair_open_) return;
    const std::size_t begin = at_;
    repeat_given_ = false;
    const Step<ItemValue> value = give_number(false);
    if (value.ends_call() || value.value.kind != ItemValue::Value || repeat_given_) return;
    see({value.value.value, begin, at_});
  }
}

}  // namespace

SampleRead scan_sample(RecordReader& reader, std::string_view first_line) {
  return SampleScan(&reader, first_line).read_pair();
}

ObservedRead scan_sample(RecordReader& reader, std::string_view first_line,
                         ValueObserver observer) {
  SampleScan scan(&reader, first_line, &observer);
  const SampleRead read = scan.read_pair();
  return {read, scan.line(), scan.position()};
}

void scan_numbers_on_line(std::string_view line, std::size_t from,
                          FunctionRef<void(const NumberOnLine& number)> see) {
  SampleScan(nullptr, line).read_on(from, see);
}

SampleRead read_sample(RecordReader& reader) {
  const IeeeArithmetic arithmetic;
  const Record first = reader.next_record();
  if (first.kind == Record::EndOfFile) return {kEndOfFile, {}};
  if (first.kind == Record::Failure) return {error(first.status), {}};
  if (const std::optional<SamplePair> plain = read_plain_pair(first.line)) return {kOk, *plain};
  return scan_sample(reader, first.line);
}

}  // namespace grainmap
