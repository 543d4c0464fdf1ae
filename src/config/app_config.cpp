/*
 * Turns a system icon's blue-first pixels into RGBA: one pass swaps the channels and notes whether
 * any alpha is set, and a second pass runs only if none was.
 */
#include "config/app_config.hpp"

#include <algorithm>

namespace corvella::config {

Result<RgbaImage> icon_to_rgba(std::uint32_t width, std::uint32_t height,
                               std::optional<std::span<const std::uint8_t>> bgra,
                               std::span<const bool> mask) {
  if (!bgra) return fail("monochrome icons are not supported");
  const std::size_t count = std::size_t(width) * height;
  if (bgra->size() < count * 4) return fail("the icon's colour bitmap is incomplete");
  RgbaImage image{width, height, std::vector<std::uint8_t>(count * 4)};
  bool any_alpha = false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = bgra->data() + i * 4;
    std::uint8_t* q = image.pixels.data() + i * 4;
    q[0] = p[2];
    q[1] = p[1];
    q[2] = p[0];
    q[3] = p[3];
    any_alpha = any_alpha || p[3] != 0;
  }
  if (!any_alpha) {
    for (std::size_t i = 0; i < count; ++i) {
      // A mask shorter than the image leaves the remaining pixels opaque; with mask {false, true}
      // two alpha-less pixels get 255 and 0.
      const bool transparent = i < mask.size() && mask[i];
      image.pixels[i * 4 + 3] = transparent ? 0 : 255;
    }
  }
  return image;
}

}  // namespace corvella::config
