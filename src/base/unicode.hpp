#pragma once
// Unicode character properties from tables generated out of the Unicode Character Database
// at build time: what the id slug keeps and how names lower-case for the slug and the tray
// menu order.

#include <string>

namespace corvella {

// Alphabetic, or of general category Nd, Nl or No.
bool is_letter_or_digit(char32_t cp);

// Appends the full lower-case form of `cp` as UTF-8 (one to three code points, e.g. U+0130 to
// "i" U+0307); a code point without one is appended as it is. No context: a caller that wants
// the final sigma decides it before.
void append_lower_case(std::string& out, char32_t cp);

}  // namespace corvella
