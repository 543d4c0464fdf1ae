/*
 * Derives workspace ids from names: the UTF-8 text is decoded one code point at a time, letters
 * and digits are kept in lower case, and what lies between them shrinks to single dashes. The
 * result is then numbered until it differs from the ids in the list.
 */
#include <algorithm>

#include "base/unicode.hpp"
#include "store/store.hpp"

namespace corvella {
namespace {

// The next code point of UTF-8 text; a byte that starts no valid sequence reads as U+FFFD.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // Length 0 marks bytes that cannot lead a sequence: continuation bytes, and 0xC0 and 0xC1, which
  // could only start overlong forms.
  std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (len == 0 || c > 0xF4 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the lead byte. For C3 84, 0xC3 & 0x1F is 3, and the loop
  // makes (3 << 6) | 4 = 0xC4.
  char32_t cp = c & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so a valid character right after a broken sequence is still
      // decoded.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  i += len;
  return cp;
}

}  // namespace

std::string slugify(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const char32_t cp = next_code_point(name, i);
    if (is_letter_or_digit(cp)) {
      append_lower_case(out, cp);
    } else if (!out.empty() && out.back() != '-') {
      out.push_back('-');
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

std::string unique_workspace_id(std::string_view name, const std::vector<Workspace>& workspaces) {
  std::string base = slugify(name);
  if (base.empty()) base = "workspace";
  std::string candidate = base;
  const auto taken = [&](const std::string& id) {
    return std::any_of(workspaces.begin(), workspaces.end(),
                       [&](const Workspace& w) { return w.id == id; });
  };
  // Each candidate is built from base, so the number after "dev-2" gives "dev-3" and not
  // "dev-2-3".
  for (unsigned counter = 2; taken(candidate); ++counter)
    candidate = base + "-" + std::to_string(counter);
  return candidate;
}

}  // namespace corvella
