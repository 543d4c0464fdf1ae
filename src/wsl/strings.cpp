#include "wsl/strings.hpp"

#include "base/text.hpp"

namespace corvella::text {
namespace {

// The length of the well-formed UTF-8 character at `at` (its code point in `cp`); 0 for an
// invalid sequence, whose bytes the callers then take one at a time.
std::size_t decode(std::string_view s, std::size_t at, std::uint32_t& cp) {
  const Utf8Char c = decode_utf8_char(s, at);
  if (!c.valid) return 0;
  cp = c.code_point;
  return c.length;
}

}  // namespace

std::size_t white_space_at(std::string_view s, std::size_t at) {
  std::uint32_t cp = 0;
  std::size_t n = at < s.size() ? decode(s, at, cp) : 0;
  return n != 0 && is_white_space(cp) ? n : 0;
}

std::vector<std::string_view> split_white_space(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0, at = 0;
  while (at < s.size()) {
    if (std::size_t n = white_space_at(s, at)) {
      if (at > start) out.push_back(s.substr(start, at - start));
      at += n;
      start = at;
    } else {
      ++at;
    }
  }
  if (at > start) out.push_back(s.substr(start, at - start));
  return out;
}

std::string utf8_sanitized(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    std::uint32_t cp = 0;
    if (std::size_t n = decode(bytes, at, cp)) {
      out.append(bytes.substr(at, n));
      at += n;
    } else {
      out += "\xEF\xBF\xBD";
      ++at;
    }
  }
  return out;
}

}  // namespace corvella::text
