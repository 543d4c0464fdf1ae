/*
 * Rewrites 32-bit pixels in place, four bytes at a time, to give icon images straight alpha and
 * the byte order a PNG needs.
 */
#include "png/pixels.hpp"

#include <algorithm>
#include <utility>

namespace corvella::png {

void swap_red_blue(std::span<std::uint8_t> pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
}

bool has_alpha(std::span<const std::uint8_t> bgra) {
  for (std::size_t i = 3; i < bgra.size(); i += 4) {
    if (bgra[i] != 0) return true;
  }
  return false;
}

void unpremultiply_bgra(std::span<std::uint8_t> bgra) {
  if (!has_alpha(bgra)) {
    for (std::size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 255;
  } else {
    for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) {
      const unsigned a = bgra[i + 3];
      // Alpha 0 would divide by zero, and 255 would change nothing.
      if (a == 0 || a == 255) continue;
      for (std::size_t c = 0; c < 3; ++c) {
        // Colour 64 at alpha 128 becomes 64 * 255 / 128 = 127. The cap catches a colour larger
        // than its alpha, which would not fit a byte.
        bgra[i + c] = static_cast<std::uint8_t>(std::min(255u, bgra[i + c] * 255u / a));
      }
    }
  }
  swap_red_blue(bgra);
}

// Changes the alpha bytes only; the colours keep their order.
void alpha_from_mask(std::span<std::uint8_t> bgra, std::span<const std::uint8_t> mask_bgra) {
  const std::size_t pixels = std::min(bgra.size(), mask_bgra.size()) / 4;
  for (std::size_t p = 0; p < pixels; ++p) {
    bgra[p * 4 + 3] = mask_bgra[p * 4] == 0 ? 255 : 0;
  }
}

}  // namespace corvella::png
