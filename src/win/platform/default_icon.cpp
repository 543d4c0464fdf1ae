/*
 * Loads the module's icon, splits it into colour and mask bitmaps, reads both as 32-bit pixels and
 * hands them to config::icon_to_rgba with the mask reduced to one flag a pixel. The icon and its
 * bitmaps are held by owners, so the early error returns free them too.
 */
#include "win/platform/default_icon.hpp"

#include <memory>
#include <vector>

#include "win/base/error.hpp"
#include "win/base/owners.hpp"

namespace corvella::win {

namespace {
// GetIconInfo creates new bitmaps that the caller must delete. Handles still null, as after a
// failed call, are skipped.
struct IconBitmaps {
  ICONINFO info{};
  ~IconBitmaps() {
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
};

// The bitmap's rows top-down as 32-bit pixels.
bool read_bits(HDC dc, HBITMAP bitmap, int width, int height, std::vector<std::uint8_t>& out) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  // A negative height asks for top-down rows; a positive one would give the image upside down.
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  // Rows of 32-bit pixels need no padding: 32 by 32 takes 4096 bytes.
  out.assign(std::size_t(width) * height * 4, 0);
  return GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), out.data(), &bi, DIB_RGB_COLORS) ==
         height;
}
}  // namespace

Result<config::RgbaImage> default_icon_rgba(HMODULE module) {
  int size_x = GetSystemMetrics(SM_CXICON), size_y = GetSystemMetrics(SM_CYICON);
  if (size_x < 1) size_x = 32;
  if (size_y < 1) size_y = 32;
  unique_hicon icon(static_cast<HICON>(
      LoadImageW(module, MAKEINTRESOURCEW(32512), IMAGE_ICON, size_x, size_y, LR_DEFAULTCOLOR)));
  if (!icon) return fail(last_error());
  IconBitmaps bitmaps;
  if (!GetIconInfo(icon.get(), &bitmaps.info)) return fail(last_error());
  // An icon without a colour bitmap keeps both of its images in a mask of double height, which the
  // reads below do not handle.
  if (!bitmaps.info.hbmColor) return fail("monochrome icons are not supported");
  BITMAP bm{};
  if (!GetObjectW(bitmaps.info.hbmColor, sizeof(bm), &bm)) return fail("unreadable icon bitmap");
  HDC dc = GetDC(nullptr);
  std::vector<std::uint8_t> color, mask_pixels;
  const bool ok = read_bits(dc, bitmaps.info.hbmColor, bm.bmWidth, bm.bmHeight, color) &&
                  read_bits(dc, bitmaps.info.hbmMask, bm.bmWidth, bm.bmHeight, mask_pixels);
  ReleaseDC(nullptr, dc);
  if (!ok) return fail("unreadable icon bitmap");
  // The mask read as 32-bit pixels: set (white) where the icon is transparent.
  const std::size_t count = std::size_t(bm.bmWidth) * bm.bmHeight;
  std::unique_ptr<bool[]> mask(new bool[count]);
  // A set mask bit is read as white, so the first of the pixel's four bytes is enough to tell.
  for (std::size_t i = 0; i < count; ++i) mask[i] = mask_pixels[i * 4] != 0;
  return config::icon_to_rgba(
      static_cast<std::uint32_t>(bm.bmWidth), static_cast<std::uint32_t>(bm.bmHeight),
      std::span<const std::uint8_t>(color), std::span<const bool>(mask.get(), count));
}

}  // namespace corvella::win
