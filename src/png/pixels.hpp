#pragma once
// The pixel rules of the two icon sources, on the B, G, R, A bytes that 32-bit
// device-independent bitmaps hold. Each leaves the pixels in R, G, B, A order for the PNG.

#include <cstdint>
#include <span>

namespace corvella::png {

// A Store app's image comes premultiplied. When no pixel has any alpha the image had none:
// every pixel becomes opaque. Otherwise a pixel with 0 < A < 255 has each colour divided back
// by its alpha (value x 255 / A, rounded down, at most 255). Then B and R are swapped.
void unpremultiply_bgra(std::span<std::uint8_t> bgra);

// Whether some pixel has an alpha above 0.
bool has_alpha(std::span<const std::uint8_t> bgra);

// An icon without an alpha channel keeps its transparency in the mask bitmap: a pixel is
// opaque (A 255) where the mask pixel's first byte is 0 and transparent (A 0) where it is
// set. Pixels are paired in row order over the shorter of the two.
void alpha_from_mask(std::span<std::uint8_t> bgra, std::span<const std::uint8_t> mask_bgra);

// Swaps B and R in every pixel: B, G, R, A becomes R, G, B, A.
void swap_red_blue(std::span<std::uint8_t> pixels);

}  // namespace corvella::png
