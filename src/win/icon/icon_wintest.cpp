/*
 * Tests the icon and name functions against real files and the shell. write_icon builds .ico files
 * in the temp folder, program_icon reads them, and decode_data_url unpacks the answer so that
 * single pixels can be compared with the formulas that drew them. Names are read from small
 * programs found by winapps_exe, which must be built beforehand. The StoreIcon tests hold both
 * where the shell refuses an unknown app id and where it draws one.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <string>
#include <vector>

#include "win/base/text.hpp"
#include "win/icon/icon.hpp"
#include "win/icon/shell_item.hpp"

namespace corvella::win {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Image {
  std::uint32_t width = 0, height = 0;
  std::uint8_t depth = 0, colour_type = 0;
  Bytes rgba;
};

// PNG stores its numbers with the high byte first: 0, 0, 1, 0 reads as 256. The caller ensures
// four bytes at the offset.
std::uint32_t be32(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Collects 6 bits a character and emits a byte whenever 8 are there. For "TWFu", T is 19 and W is
// 22: acc is 1238 with 12 bits, and 1238 >> 4 gives 77, the letter M, with 4 bits left over.
Bytes from_base64(std::string_view text) {
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  Bytes out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    acc = (acc << 6) | static_cast<std::uint32_t>(kAlphabet.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  return out;
}

// Decodes a data URL of the writer's PNG form (signature, IHDR, one IDAT, IEND) with zlib.
std::optional<Image> decode_data_url(const std::string& url) {
  const std::string prefix = "data:image/png;base64,";
  if (url.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const Bytes file = from_base64(std::string_view(url).substr(prefix.size()));
  // 8 bytes of signature and the whole IHDR chunk: length 4, type 4, data 13, checksum 4.
  if (file.size() < 8 + 25) return std::nullopt;
  Image image;
  Bytes idat;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t len = be32(file, at);
    const std::string type(file.begin() + at + 4, file.begin() + at + 8);
    const Bytes data(file.begin() + at + 8, file.begin() + at + 8 + len);
    if (type == "IHDR") {
      image.width = be32(data, 0);
      image.height = be32(data, 4);
      image.depth = data[8];
      image.colour_type = data[9];
    } else if (type == "IDAT") {
      idat = data;
    }
    // 12 covers the length, type and checksum around the data; the checksum is not compared.
    at += 12 + len;
  }
  const std::size_t row = std::size_t{image.width} * 4;
  // Each row starts with a filter byte: 64 x 64 pixels take 257 x 64 = 16448 bytes.
  Bytes raw((row + 1) * image.height);
  uLongf raw_len = raw.size();
  if (uncompress(raw.data(), &raw_len, idat.data(), idat.size()) != Z_OK) return std::nullopt;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    // The filter byte is skipped, not applied, so the pixels are right only for rows written with
    // filter 0.
    image.rgba.insert(image.rgba.end(), raw.begin() + y * (row + 1) + 1,
                      raw.begin() + (y + 1) * (row + 1));
  }
  return image;
}

std::wstring temp_folder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  // The path ends in a backslash, so callers append a file name directly.
  GetTempPathW(MAX_PATH, buffer);
  return buffer;
}

void write_file(const std::wstring& path, const Bytes& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // A failed ASSERT leaves only this function; the calling test runs on, already marked as failed.
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  ASSERT_EQ(written, bytes.size());
}

void put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, static_cast<std::uint16_t>(v));
  put16(b, static_cast<std::uint16_t>(v >> 16));
}

// A .ico file with one 64 x 64 image of 24 or 32 bits. `pixel(x, y)` gives B, G, R, A from
// the top-left; `masked(x, y)` sets the AND-mask bit (transparent).
template <class Pixel, class Masked>
std::string write_icon(const wchar_t* name, std::uint16_t bits, Pixel pixel, Masked masked) {
  // With 64 pixels, colour rows take 256 or 192 bytes and mask rows 8, all multiples of 4, so no
  // padding is written. Another size may need it, and must fit the one-byte width and height of
  // the directory entry.
  constexpr int kSize = 64;
  Bytes image;
  put32(image, 40);
  put32(image, kSize);
  put32(image, kSize * 2);  // colour rows and mask rows
  put16(image, 1);
  put16(image, bits);
  // With the 16 bytes above, these zeros complete the 40 announced; a zero compression field means
  // plain pixels.
  for (int i = 0; i < 6; ++i) put32(image, 0);
  for (int y = kSize - 1; y >= 0; --y) {  // bottom-up
    for (int x = 0; x < kSize; ++x) {
      const std::array<std::uint8_t, 4> p = pixel(x, y);
      // 24 bits take B, G, R and drop the alpha.
      image.insert(image.end(), p.begin(), p.begin() + bits / 8);
    }
  }
  for (int y = kSize - 1; y >= 0; --y) {
    for (int byte = 0; byte < kSize / 8; ++byte) {
      std::uint8_t v = 0;
      for (int bit = 0; bit < 8; ++bit) {
        // The leftmost pixel is the highest bit: x = 10 is bit 2 of byte 1, so 0x20.
        if (masked(byte * 8 + bit, y)) v |= static_cast<std::uint8_t>(0x80 >> bit);
      }
      image.push_back(v);
    }
  }
  Bytes file;
  put16(file, 0);
  put16(file, 1);
  put16(file, 1);
  file.insert(file.end(), {kSize, kSize, 0, 0});
  put16(file, 1);
  put16(file, bits);
  put32(file, static_cast<std::uint32_t>(image.size()));
  // The image follows the 6-byte file header and the 16-byte directory entry.
  put32(file, 22);
  file.insert(file.end(), image.begin(), image.end());
  const std::wstring path = temp_folder() + name;
  write_file(path, file);
  return to_utf8(path);
}

// Climbs from the test program's folder until tests\winapps below it holds the name. From C:\out\a
// it tries C:\out\a, C:\out, then C:; after that no slash is left and the bare name is returned.
std::wstring winapps_exe(std::wstring_view name) {
  wchar_t buffer[MAX_PATH * 4] = {};
  GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
  std::wstring dir = buffer;
  for (;;) {
    const auto slash = dir.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return std::wstring(name);
    dir.resize(slash);
    std::wstring candidate = dir + L"\\tests\\winapps\\" + std::wstring(name);
    if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
  }
}

std::string system_program(const wchar_t* file) {
  wchar_t windows[MAX_PATH + 1] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  return to_utf8(std::wstring(windows) + L"\\system32\\" + file);
}

TEST(ProgramIcon, NotepadGivesA64PixelRgbaPng) {
  const std::optional<std::string> url = program_icon(system_program(L"notepad.exe"));
  ASSERT_TRUE(url);
  const std::optional<Image> image = decode_data_url(*url);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 64u);
  EXPECT_EQ(image->height, 64u);
  EXPECT_EQ(image->depth, 8);
  EXPECT_EQ(image->colour_type, 6);
  EXPECT_TRUE(std::any_of(image->rgba.begin(), image->rgba.end(), [](auto b) { return b != 0; }));
}

TEST(ProgramIcon, AlphaComesFromTheIconOrItsMask) {
  // Straight alpha that varies across the image: kept as it is, nothing divided by it.
  const std::string with_alpha = write_icon(
      L"corvella-cmd-alpha.ico", 32,
      [](int x, int y) {
        // Alpha runs from 3 at the left to 255 at the right. At x = 10 it is 43, well below the
        // red of 200, so a division by alpha would show.
        return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 4),
                                           static_cast<std::uint8_t>(y * 4), 200,
                                           static_cast<std::uint8_t>(x * 4 + 3)};
      },
      [](int, int) { return false; });
  // No alpha channel: the left half's mask is black (opaque), the right half's white.
  const std::string from_mask = write_icon(
      L"corvella-cmd-mask.ico", 24,
      [](int x, int y) {
        if (x >= 32) return std::array<std::uint8_t, 4>{0, 0, 0, 0};
        return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x * 4),
                                           static_cast<std::uint8_t>(y * 4), 200, 0};
      },
      [](int x, int) { return x >= 32; });

  struct Case {
    std::string_view name;
    std::string path;
    bool alpha_from_mask;
  };
  for (const Case& c :
       {Case{"32-bit icon", with_alpha, false}, Case{"24-bit icon", from_mask, true}}) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> url = program_icon(c.path);
    ASSERT_TRUE(url);
    const std::optional<Image> image = decode_data_url(*url);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 64u);
    ASSERT_EQ(image->rgba.size(), 64u * 64 * 4);
    int wrong = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const std::uint8_t* p = &image->rgba[(y * 64 + x) * 4];
        std::array<std::uint8_t, 4> want;
        if (!c.alpha_from_mask) {
          // Red and blue have changed places: blue x * 4 went in first, red 200 comes out first.
          want = {200, static_cast<std::uint8_t>(y * 4), static_cast<std::uint8_t>(x * 4),
                  static_cast<std::uint8_t>(x * 4 + 3)};
        } else if (x < 32) {
          want = {200, static_cast<std::uint8_t>(y * 4), static_cast<std::uint8_t>(x * 4), 255};
        } else {
          // Copying the actual colour leaves only the alpha to compare.
          want = {p[0], p[1], p[2], 0};  // transparent: the colour does not matter
        }
        // wrong++ runs only on a mismatch; the first three pixels are reported and the rest just
        // counted.
        if (!std::equal(want.begin(), want.end(), p) && wrong++ < 3) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(p[0]) << " " << int(p[1])
                        << " " << int(p[2]) << " " << int(p[3]);
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The text file exists, so this covers a readable file without an icon as well as missing and
// empty paths.
TEST(ProgramIcon, PathsWithoutAnIconGiveNone) {
  const std::wstring text = temp_folder() + L"corvella-cmd-no-icon.txt";
  const std::string_view content = "no icon here";
  write_file(text, Bytes(content.begin(), content.end()));
  for (const std::string& path :
       {std::string(), std::string("C:\\no\\such\\program.exe"), to_utf8(text)}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(program_icon(path), std::nullopt);
  }
}

TEST(ProgramName, ReadsTheFirstLanguagesDescription) {
  struct Case {
    std::string_view name;
    std::string path;
    std::optional<std::string> answer;
  };
  // The test program serves as the file without a version resource and must stay without one.
  wchar_t self[MAX_PATH * 4] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  const Case cases[] = {
      {"description with NULs after it", to_utf8(winapps_exe(L"cmd_described.exe")),
       "Corvella Described Tool"},
      {"blank description falls back to the product",
       to_utf8(winapps_exe(L"cmd_blank_description.exe")), "Blank Product"},
      {"first language of the table", to_utf8(winapps_exe(L"cmd_two_languages.exe")),
       "Erste Sprache"},
      {"no version resource", to_utf8(self), std::nullopt},
      {"missing file", "C:\\no\\such\\program.exe", std::nullopt},
      {"empty path", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(program_name(c.path), c.answer);
  }
}

TEST(ProgramName, PiecesOfTheVersionRead) {
  EXPECT_EQ(version_string_path(0x0409, 0x04B0, L"FileDescription"),
            L"\\StringFileInfo\\040904b0\\FileDescription");
  EXPECT_EQ(version_string_path(0x0007, 0xFDE9, L"ProductName"),
            L"\\StringFileInfo\\0007fde9\\ProductName");
  EXPECT_EQ(version_text(u"  Tool\u00A0\0\0"), "Tool");
  // The explicit length keeps the NUL in the view; a plain literal would end before it.
  EXPECT_EQ(version_text(std::u16string_view(u" \0", 2)), std::nullopt);
  // A lone surrogate becomes U+FFFD. The literals are split because B is a hex digit and would
  // join the escape before it.
  EXPECT_EQ(version_text(u"A\xD800"
                         "B"),
            "A\xEF\xBF\xBD"
            "B");
}

TEST(StoreIcon, EmptyAppIdGivesNone) {
  EXPECT_EQ(store_icon(""), std::nullopt);
  // store_icon brings its own COM apartment; store_app_shell_item relies on the caller's.
  com_apartment com;
  EXPECT_FALSE(store_app_shell_item(""));
}

TEST(StoreIcon, ImageOfTheShellBecomesAnOpaquePng) {
  // Windows has no item for an app that is not installed (none); Wine parses every app id
  // and draws a blank image without alpha, which must come out fully opaque.
  const std::optional<std::string> url = store_icon("Corvella.NoSuchApp_0000000000000!App");
  // No image is a valid outcome here, so the test passes without checking further.
  if (!url) return;
  const std::optional<Image> image = decode_data_url(*url);
  ASSERT_TRUE(image);
  ASSERT_GT(image->width, 0u);
  ASSERT_EQ(image->rgba.size(), std::size_t{image->width} * image->height * 4);
  // Byte 3 of each pixel is its alpha; ASSERT stops at the first wrong one instead of reporting
  // thousands.
  for (std::size_t i = 3; i < image->rgba.size(); i += 4) ASSERT_EQ(image->rgba[i], 255);
}

}  // namespace
}  // namespace corvella::win
