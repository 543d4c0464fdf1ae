#pragma once
// Icons and names of programs for the page, from the text argument to the optional answer.
// None of these fails with a message: every failure of a system call is "none". They share no
// state and may run on several threads at once.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvella::win {

// The 64 x 64 icon of a Store app as a PNG data URL. Initialises COM apartment-threaded on the
// calling thread for its duration.
std::optional<std::string> store_icon(const std::string& app_id);
// The 64-pixel icon of a program or file as a PNG data URL. Does not touch COM.
std::optional<std::string> program_icon(const std::string& path);
// FileDescription, else ProductName, of the first language of a file's version resource.
std::optional<std::string> program_name(const std::string& path);

// The pixels of a bitmap as a top-down 32-bit DIB: B, G, R, A bytes, width x height x 4.
struct BitmapPixels {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;
};
std::optional<BitmapPixels> bitmap_pixels(HBITMAP bitmap);

// A value of a version block: VarFileInfo values count bytes (halved into units here), string
// values count units including their NUL. None when absent or empty.
std::optional<std::u16string> query_version_value(const void* block, std::wstring_view sub_block);
// "\StringFileInfo\{lang:04x}{codepage:04x}\{key}", lower-case digits.
std::wstring version_string_path(std::uint16_t language, std::uint16_t code_page,
                                 std::wstring_view key);
// A string value as the page shows it: decoded, trailing NULs removed, white space trimmed at
// both ends; none when nothing is left.
std::optional<std::string> version_text(std::u16string_view units);

}  // namespace corvella::win
