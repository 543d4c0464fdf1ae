/*
 * Answers ASCII directly and finds other code points by binary search in the generated tables. The
 * searches need both tables in ascending order, and the ranges must not overlap.
 */
#include "base/unicode.hpp"

#include <algorithm>
#include <iterator>

#include "base/text.hpp"
#include "base/unicode_tables.hpp"

namespace corvella {

bool is_letter_or_digit(char32_t cp) {
  if (cp < 0x80)
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
  const auto* end = std::end(unicode::kLetterOrDigit);
  const auto* r = std::upper_bound(std::begin(unicode::kLetterOrDigit), end, cp,
                                   [](char32_t v, const unicode::Range& x) { return v < x.first; });
  // The search stops at the first range that starts beyond cp, so only the range before it can
  // hold cp; at the table's start there is none.
  return r != std::begin(unicode::kLetterOrDigit) && cp <= (r - 1)->last;
}

void append_lower_case(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp));
    return;
  }
  const auto* end = std::end(unicode::kLowercase);
  const auto* m =
      std::lower_bound(std::begin(unicode::kLowercase), end, cp,
                       [](const unicode::Mapping& x, char32_t v) { return x.from < v; });
  if (m == end || m->from != cp) {
    append_utf8(out, cp);
    return;
  }
  // Zero entries are unused places in the mapping and must not be written as NULs.
  for (char32_t to : m->to)
    if (to) append_utf8(out, to);
}

}  // namespace corvella
