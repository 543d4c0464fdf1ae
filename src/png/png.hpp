#pragma once
// A minimal PNG writer for RGBA images, and the data URL the page shows.
//
//   std::string url = png_data_url(64, 64, rgba);   // "data:image/png;base64,iVBORw0..."
//
// The file holds exactly: the signature, IHDR (8-bit RGBA, no interlace), one IDAT with the
// whole zlib stream, IEND. The zlib stream stores the image data uncompressed in deflate
// blocks of at most 65535 bytes, so writing costs one copy and two checksums.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvella::png {

// The PNG CRC (reflected 0xEDB88320, initial value and final XOR 0xFFFFFFFF) over `bytes`,
// continuing from `crc` (0 to start).
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
// The zlib Adler-32 of `bytes`.
std::uint32_t adler32(std::span<const std::uint8_t> bytes);

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string base64(std::span<const std::uint8_t> bytes);

// Appends one chunk: data length (big-endian), the 4-byte type, the data, the CRC-32 of type
// and data (big-endian).
void write_chunk(std::vector<std::uint8_t>& out, std::string_view type,
                 std::span<const std::uint8_t> data);

// The zlib stream of `data` in stored blocks: 0x78 0x01, blocks of 65535 bytes but the last
// (BFINAL only on the last), the Adler-32 of `data`. Empty data gives one empty final block.
std::vector<std::uint8_t> zlib_stored(std::span<const std::uint8_t> data);

// The PNG file of an image. `rgba` holds width x height x 4 bytes, rows from the top, each
// pixel R, G, B, A. Callers pass width and height above 0.
std::vector<std::uint8_t> png_file(std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> rgba);

// "data:image/png;base64," followed by the base64 of png_file.
std::string png_data_url(std::uint32_t width, std::uint32_t height,
                         std::span<const std::uint8_t> rgba);

}  // namespace corvella::png
