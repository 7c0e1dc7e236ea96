#include "table/row_scanner.h"

#include "table/dialect.h"

namespace grainmap::table {
namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';

std::size_t first_not_blank(std::string_view text, std::size_t from) {
  while (from < text.size() && text[from] == ' ') ++from;
  return from;
}

// The line ends in text[from, to): LF, CR LF (once), and a CR alone.
std::uint64_t line_ends_in(std::string_view text, std::size_t from, std::size_t to) {
  std::uint64_t ends = 0;
  for (std::size_t at = from; at < to; ++at) {
    if (text[at] == kLineFeed) ++ends;
    if (text[at] == kCarriageReturn && (at + 1 == text.size() || text[at + 1] != kLineFeed)) ++ends;
  }
  return ends;
}

std::string_view line_end_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return {};
  if (text[at] == kCarriageReturn && at + 1 < text.size() && text[at + 1] == kLineFeed) {
    return text.substr(at, 2);
  }
  return text.substr(at, 1);
}

}  // namespace

std::size_t RowScanner::plain_cell_end(std::size_t from) const {
  for (std::size_t at = from; at < text_.size(); ++at) {
    const char c = text_[at];
    if (c == delimiter_ || c == kLineFeed || c == kCarriageReturn) return at;
  }
  return text_.size();
}

// Just after the mark that closes the quoted cell opened at `quote`; npos when none does.
// Linear over the whole text: a search that finds no closing mark has found every run of marks
// after it even, and a later cell that opens with such a run closes at the run's end. So one
// search at most runs to the end of the text.
std::size_t RowScanner::quoted_cell_end(std::size_t quote) {
  std::size_t from = quote + 1;
  for (;;) {
    const std::size_t mark = text_.find(kQuote, from);
    if (mark == std::string_view::npos) return mark;
    if (mark + 1 < text_.size() && text_[mark + 1] == kQuote) {
      from = mark + 2;
      continue;
    }
    line_ += line_ends_in(text_, quote + 1, mark);
    return mark + 1;
  }
}

const RawRow* RowScanner::next() {
  if (at_ >= text_.size()) return nullptr;
  row_.cells.clear();
  row_.begin = at_;
  row_.first_line = line_;
  std::size_t at = at_;
  for (;;) {
    const std::size_t first = first_not_blank(text_, at);
    std::size_t end = std::string_view::npos;
    bool quoted = false;
    if (first < text_.size() && text_[first] == kQuote) {
      const std::size_t closed = quoted_cell_end(first);
      quoted = closed != std::string_view::npos;
      if (quoted) end = plain_cell_end(closed);
    }
    if (!quoted) end = plain_cell_end(at);
    row_.cells.push_back({at, end, quoted});
    if (end < text_.size() && text_[end] == delimiter_ && delimiter_ != kNoDelimiter) {
      at = end + 1;
      continue;
    }
    row_.end = end;
    row_.line_end = line_end_at(text_, end);
    at_ = end + row_.line_end.size();
    ++line_;
    return &row_;
  }
}

std::string_view CellText::of(std::string_view text, const CellSpan& cell) {
  const std::string_view raw = text.substr(cell.begin, cell.end - cell.begin);
  if (!cell.quoted) return raw;
  const std::size_t open = first_not_blank(raw, 0);
  std::size_t from = open + 1;
  std::size_t mark = raw.find(kQuote, from);
  // The common case: no doubled mark, nothing after the closing one.
  if (mark + 1 == raw.size()) return raw.substr(from, mark - from);
  unquoted_.clear();
  while (mark + 1 < raw.size() && raw[mark + 1] == kQuote) {
    unquoted_.append(raw.substr(from, mark + 1 - from));
    from = mark + 2;
    mark = raw.find(kQuote, from);
  }
  unquoted_.append(raw.substr(from, mark - from));
  unquoted_.append(raw.substr(mark + 1));
  return unquoted_;
}

}  // namespace grainmap::table
