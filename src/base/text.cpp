/*
 * Converts between UTF-8 and UTF-16, trims white space and compares text without regard to ASCII
 * case. UTF-8 is read through one strict decoder, decode_utf8_char; the forward loops advance by
 * the length it returns, which is at least 1 even for bad bytes, so they end. The conversions do
 * not report bad input but put U+FFFD in its place, so a caller who has to know asks is_valid_utf8
 * or is_valid_utf16.
 */
#include "base/text.hpp"

#include <cstdint>

namespace corvella {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Moves `i` past the character. The valid flag is dropped, so bad bytes look the same as a real
// U+FFFD in the text.
char32_t decode_utf8(std::string_view s, std::size_t& i) {
  const Utf8Char c = decode_utf8_char(s, i);
  i += c.length;
  return c.code_point;
}

// Bytes from 0x80 up are left alone, so multi-byte characters survive unchanged.
char ascii_lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

// Expects a code point up to U+10FFFF that is no surrogate; nothing is checked here. U+20AC takes
// the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// `at` has to be below s.size(). For a broken sequence the length covers only the bytes that
// fitted, so decoding resumes at the offending one: E2 82 41 gives U+FFFD with length 2, then "A".
Utf8Char decode_utf8_char(std::string_view s, std::size_t at) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) return {b0, 1, true};
  constexpr Utf8Char kInvalidByte{kReplacement, 1, false};
  int len;
  char32_t c;
  // The range allowed for the next byte. Only the second byte of a sequence can have a narrower
  // one.
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out, as they could only begin overlong forms.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return kInvalidByte;
  }
  std::size_t i = at + 1;
  for (int k = 1; k < len; ++k) {
    // The text ends inside the sequence.
    if (i >= s.size()) return {kReplacement, i - at, false};
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < lo || b > hi) return {kReplacement, i - at, false};
    lo = 0x80;
    hi = 0xBF;
    c = (c << 6) | (b & 0x3F);
    ++i;
  }
  return {c, i - at, true};
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = decode_utf8_char(text, i);
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

std::string utf16_to_utf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (is_high(u) && i + 1 < units.size() && is_low(units[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      append_utf8(out,
                  0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
      ++i;
    } else if (is_high(u) || is_low(u)) {
      // One replacement for each unpaired half.
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

std::string utf16_to_utf8_until_nul(std::u16string_view units) {
  const auto nul = units.find(u'\0');
  return utf16_to_utf8(nul == std::u16string_view::npos ? units : units.substr(0, nul));
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  // Enough for any input: no sequence gives more UTF-16 units than it has bytes.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = decode_utf8(text, i);
    if (c >= 0x10000) {
      // The reverse of the pairing above: U+1F600 less 0x10000 is 0xF600, which splits into D83D
      // and DE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

bool is_valid_utf16(std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (is_high(units[i]) && i + 1 < units.size() && is_low(units[i + 1])) {
      // Steps over the low half, which would otherwise count as unpaired.
      ++i;
    } else if (is_high(units[i]) || is_low(units[i])) {
      return false;
    }
  }
  return true;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Returns a view into `text`, so the result lives no longer than the caller's buffer. Broken bytes
// decode to U+FFFD, which is not white space, and stop the trimming.
std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_white_space(decode_utf8(text, next))) break;
    begin = next;
  }
  text.remove_prefix(begin);
  // From the end: find the start of the last character by skipping continuation bytes.
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    std::size_t next = start;
    const char32_t c = decode_utf8(text, next);
    // If decoding does not end exactly at `end`, the tail is not one whole character, as with a
    // stray continuation byte after "a", and it is kept.
    if (next != end || !is_white_space(c)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower_char(c);
  return out;
}

bool equals_ascii_ci(std::string_view a, std::string_view b) {
  // Lowering ASCII letters keeps the length, so different sizes can't match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower_char(a[i]) != ascii_lower_char(b[i])) return false;
  }
  return true;
}

bool starts_with_ascii_ci(std::string_view text, std::string_view prefix) {
  // The size check comes first, so a text shorter than the prefix is simply no match; an empty
  // prefix matches everything.
  return text.size() >= prefix.size() && equals_ascii_ci(text.substr(0, prefix.size()), prefix);
}

}  // namespace corvella
