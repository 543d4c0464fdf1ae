#pragma once
// UTF-16 at the Windows API, UTF-8 inside: the wchar_t side of base/text.hpp.

#include <string>
#include <string_view>

#include "base/text.hpp"

namespace corvella::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wchar_t is one UTF-16 unit");

inline std::u16string_view as_u16(std::wstring_view w) {
  return {reinterpret_cast<const char16_t*>(w.data()), w.size()};
}
inline std::string to_utf8(std::wstring_view w) { return utf16_to_utf8(as_u16(w)); }
inline std::string to_utf8_until_nul(std::wstring_view w) {
  return utf16_to_utf8_until_nul(as_u16(w));
}
inline std::wstring to_wide(std::string_view s) {
  std::u16string u = utf8_to_utf16(s);
  return {reinterpret_cast<const wchar_t*>(u.data()), u.size()};
}

}  // namespace corvella::win
