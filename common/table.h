// Fixed tables of pairs: a host's reasons onto the program's, events onto their names.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace grainmap {

// One row: what is looked up, and what it gives.
template <typename Key, typename Value>
struct TableRow {
  Key key;
  Value value;
};

// The value of the first row whose key is `key`; nothing when no row has it.
template <typename Key, typename Value, std::size_t N>
constexpr std::optional<Value> look_up(const std::array<TableRow<Key, Value>, N>& table, Key key) {
  for (const TableRow<Key, Value>& row : table) {
    if (row.key == key) return row.value;
  }
  return std::nullopt;
}

}  // namespace grainmap
