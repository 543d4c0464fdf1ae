#pragma once
// Text rules that the WSL probe and capture need beyond base/text.hpp: White_Space found at a
// position and splitting at it, and UTF-8 repair of bytes read from a pipe.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvella::text {

// The length of the White_Space character at `at` (0 when there is none). Text is UTF-8.
std::size_t white_space_at(std::string_view s, std::size_t at);

// The non-empty runs between White_Space characters.
std::vector<std::string_view> split_white_space(std::string_view s);

// The bytes as UTF-8 with every invalid sequence replaced by U+FFFD.
std::string utf8_sanitized(std::string_view bytes);

}  // namespace corvella::text
