#pragma once
// Text helpers shared by every layer. Text inside the program is UTF-8; the Windows API
// speaks UTF-16, so conversions live here (portable, on char16_t) and the Windows layer only
// reinterprets its wchar_t buffers.

#include <string>
#include <string_view>

namespace corvella {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD. NULs inside are kept.
std::string utf16_to_utf8(std::u16string_view units);
// The same, cut at the first NUL (for fixed buffers the system fills); whole when none.
std::string utf16_to_utf8_until_nul(std::u16string_view units);
// UTF-8 to UTF-16; each maximal invalid subsequence becomes one U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);
// Whether the units hold no unpaired surrogate.
bool is_valid_utf16(std::u16string_view units);

// Appends `c` as UTF-8 (1 to 4 bytes). The caller passes a code point up to U+10FFFF; the
// value is written as it is, surrogates included.
void append_utf8(std::string& out, char32_t c);

// One character of UTF-8 text as `decode_utf8_char` reads it.
struct Utf8Char {
  char32_t code_point;  // U+FFFD when not valid
  std::size_t length;   // bytes read: the whole character, or the maximal subpart when invalid
  bool valid;           // false for a stray byte, a cut, overlong or surrogate form, > U+10FFFF
};
// Decodes the character that starts at `at` (`at` < text.size()). An invalid sequence gives
// valid == false with the length of its maximal subpart (the bytes that could begin a valid
// character, at least 1); callers that replace each bad byte on its own step by 1 instead.
Utf8Char decode_utf8_char(std::string_view text, std::size_t at);
// Whether every byte of `text` belongs to a valid UTF-8 character.
bool is_valid_utf8(std::string_view text);

// Whether `c` is a Unicode White_Space character (the list below).
bool is_white_space(char32_t c);
// Removes Unicode White_Space characters (U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) at both ends.
std::string_view trim_white_space(std::string_view text);

// Folds A..Z to a..z and nothing else.
std::string ascii_lower(std::string_view text);
// Equal length and equal after ASCII lower-casing: how paths, file names and app ids compare.
bool equals_ascii_ci(std::string_view a, std::string_view b);
// Whether `text` begins with `prefix`, ASCII case-insensitively.
bool starts_with_ascii_ci(std::string_view text, std::string_view prefix);

}  // namespace corvella
