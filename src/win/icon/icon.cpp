/*
 * Turns programs and Store apps into PNG data URLs and reads program names from version resources.
 * Both icon routes copy a GDI bitmap into memory with bitmap_pixels, then fix alpha and channel
 * order and hand the pixels to data_url. The name route finds the language pair in the version
 * block, builds a string path from it and cleans the value with version_text. A failed step ends
 * the route with none, except that a missing or blank description leads on to the product name.
 */
#include "win/icon/icon.hpp"

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cwchar>

#include "base/text.hpp"
#include "png/pixels.hpp"
#include "png/png.hpp"
#include "win/base/owners.hpp"
#include "win/base/text.hpp"
#include "win/icon/shell_item.hpp"

namespace corvella::win {
namespace {

// Expects red first, so callers convert the B, G, R, A of bitmap_pixels beforehand.
std::string data_url(const BitmapPixels& image) {
  return png::png_data_url(static_cast<std::uint32_t>(image.width),
                           static_cast<std::uint32_t>(image.height), image.pixels);
}

}  // namespace

// A null handle makes GetObjectW return 0 and so gives none. The bitmap stays the caller's to
// delete.
std::optional<BitmapPixels> bitmap_pixels(HBITMAP bitmap) {
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof(info), &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) {
    return std::nullopt;
  }
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = info.bmWidth;
  header.bmiHeader.biHeight = -info.bmHeight;  // rows from the top
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;

  BitmapPixels out;
  out.width = info.bmWidth;
  out.height = info.bmHeight;
  // Rows of 32-bit pixels need no padding, so 64 x 64 takes 16384 bytes. The cast comes first so
  // that the product is not computed in int.
  out.pixels.assign(static_cast<std::size_t>(info.bmWidth) * info.bmHeight * 4, 0);
  HDC screen = GetDC(nullptr);
  const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight),
                              out.pixels.data(), &header, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (lines != info.bmHeight) return std::nullopt;
  return out;
}

std::optional<std::string> store_icon(const std::string& app_id) {
  // Declared first and so destroyed last: the interface pointers below must be released before COM
  // shuts down.
  com_apartment com;
  com_ptr<IShellItemImageFactory> factory;
  {
    com_ptr<IShellItem> item = store_app_shell_item(app_id);
    if (!item) return std::nullopt;
    factory = item.query<IShellItemImageFactory>();
  }
  if (!factory) return std::nullopt;
  HBITMAP bitmap = nullptr;
  if (FAILED(factory->GetImage(SIZE{64, 64}, SIIGBF_ICONONLY, &bitmap)) || bitmap == nullptr) {
    return std::nullopt;
  }
  std::optional<BitmapPixels> image = bitmap_pixels(bitmap);
  // Deleted before the result is checked, so that neither return leaks it.
  DeleteObject(bitmap);
  if (!image) return std::nullopt;
  // The shell's colours are already multiplied by alpha, while PNG wants them straight: 100 at
  // alpha 128 becomes about 199.
  png::unpremultiply_bgra(image->pixels);
  return data_url(*image);
}

std::optional<std::string> program_icon(const std::string& path) {
  const std::wstring wide = to_wide(path);
  unique_hicon icon;
  // Size 64 for the large icon, 0 for the small one, which is not asked for.
  const HRESULT hr = SHDefExtractIconW(wide.c_str(), 0, 0, icon.put(), nullptr, 64);
  // SHDefExtractIconW can answer S_FALSE, which FAILED lets through, so the handle is checked as
  // well.
  if (FAILED(hr) || !icon) return std::nullopt;
  ICONINFO parts{};
  if (!GetIconInfo(icon.get(), &parts)) return std::nullopt;
  // GetIconInfo creates both bitmaps for the caller; from here every return deletes them.
  scope_exit delete_bitmaps([&] {
    if (parts.hbmColor) DeleteObject(parts.hbmColor);
    if (parts.hbmMask) DeleteObject(parts.hbmMask);
  });
  // A black-and-white icon has only a mask and gives none.
  if (parts.hbmColor == nullptr) return std::nullopt;
  std::optional<BitmapPixels> image = bitmap_pixels(parts.hbmColor);
  if (!image) return std::nullopt;
  if (!png::has_alpha(image->pixels)) {
    // No alpha channel: the mask says what is transparent (a set bit is transparent).
    std::optional<BitmapPixels> mask = bitmap_pixels(parts.hbmMask);
    if (!mask) return std::nullopt;
    png::alpha_from_mask(image->pixels, mask->pixels);
  }
  png::swap_red_blue(image->pixels);
  return data_url(*image);
}

std::optional<std::u16string> query_version_value(const void* block, std::wstring_view sub_block) {
  const std::wstring sub(sub_block);
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block, sub.c_str(), &value, &length) || value == nullptr || length == 0) {
    return std::nullopt;
  }
  constexpr std::wstring_view kVarFileInfo = L"\\VarFileInfo";
  // The Translation value of one language pair has 4 bytes, giving 2 units.
  if (sub_block.substr(0, kVarFileInfo.size()) == kVarFileInfo) length /= 2;
  return std::u16string(static_cast<const char16_t*>(value), length);
}

std::wstring version_string_path(std::uint16_t language, std::uint16_t code_page,
                                 std::wstring_view key) {
  // Two numbers of four digits and a NUL; 16-bit arguments cannot need more.
  wchar_t digits[9];
  std::swprintf(digits, 9, L"%04x%04x", language, code_page);
  return L"\\StringFileInfo\\" + std::wstring(digits) + L"\\" + std::wstring(key);
}

std::optional<std::string> version_text(std::u16string_view units) {
  // NULs go first, or they would shield the white space before them: a space and a NUL end up as
  // none.
  std::string text = utf16_to_utf8(units);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> program_name(const std::string& path) {
  const std::wstring wide = to_wide(path);
  const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), nullptr);
  if (size == 0) return std::nullopt;
  std::vector<std::uint8_t> block(size, 0);
  if (!GetFileVersionInfoW(wide.c_str(), 0, size, block.data())) return std::nullopt;
  const std::optional<std::u16string> translation =
      query_version_value(block.data(), L"\\VarFileInfo\\Translation");
  if (!translation || translation->size() < 2) return std::nullopt;
  // Only the first language is read; further pairs are ignored.
  const auto language = static_cast<std::uint16_t>((*translation)[0]);
  const auto code_page = static_cast<std::uint16_t>((*translation)[1]);
  for (std::wstring_view key : {L"FileDescription", L"ProductName"}) {
    const std::optional<std::u16string> value =
        query_version_value(block.data(), version_string_path(language, code_page, key));
    if (!value) continue;
    if (std::optional<std::string> text = version_text(*value)) return text;
  }
  return std::nullopt;
}

}  // namespace corvella::win
