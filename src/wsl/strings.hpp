#pragma once
// Small text rules shared by the WSL probe and capture: ASCII case folding (only A to Z),
// Unicode White_Space trimming and splitting, and UTF-8 repair.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvella::text {

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// Equal length and equal after folding A to Z; every other byte must match exactly.
inline bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// The length of the White_Space character at `at` (0 when there is none). Text is UTF-8.
std::size_t white_space_at(std::string_view s, std::size_t at);
// The length of the White_Space character that ends at `end` (0 when there is none).
std::size_t white_space_before(std::string_view s, std::size_t end);

std::string_view trim_white_space(std::string_view s);
std::string_view trim_white_space_start(std::string_view s);
// The non-empty runs between White_Space characters.
std::vector<std::string_view> split_white_space(std::string_view s);

// The bytes as UTF-8 with every invalid sequence replaced by U+FFFD.
std::string utf8_sanitized(std::string_view bytes);

}  // namespace corvella::text
