/*
 * Builds a complete PNG in memory from RGBA pixels, without compressing them, and can return it as
 * a base64 data URL. png_file puts a filter byte before each row, zlib_stored wraps the result in
 * a zlib stream of stored blocks, and write_chunk frames each part with its length and CRC. The
 * two checksums cover different bytes: Adler-32 the raw data inside the zlib stream, CRC-32 each
 * chunk's type and data.
 */
#include "png/png.hpp"

#include <array>
#include <cassert>

namespace corvella::png {
namespace {

constexpr std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // Eight steps, one per bit, lowest bit first, with the CRC-32 polynomial in its bit-reversed
    // form.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr auto kCrcTable = make_crc_table();

// Most significant byte first, as PNG integers and the Adler-32 trailer require.
void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A stored block gives its length in 16 bits, so this is the most one can carry.
constexpr std::size_t kMaxStoredBlock = 65535;

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  // Inverting on entry undoes the inversion on return, so passing an earlier result as crc
  // continues it as if both byte runs were one.
  std::uint32_t c = crc ^ 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
  constexpr std::uint32_t kMod = 65521;
  // 5552 is the longest run whose sums cannot overflow 32 bits before the modulo.
  constexpr std::size_t kRun = 5552;
  // a starts at 1, so empty input gives 1. The single byte 0x61 makes both sums 98, hence
  // 0x00620062.
  std::uint32_t a = 1, b = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t end = std::min(bytes.size(), i + kRun);
    for (; i < end; ++i) {
      a += bytes[i];
      b += a;
    }
    a %= kMod;
    b %= kMod;
  }
  return (b << 16) | a;
}

std::string base64(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes make 24 bits, read as four 6-bit indexes: 0, 0, 1 becomes AAAB.
    const std::uint32_t v =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  // One byte left over fills two characters, the missing low bits being zero, and two "=" complete
  // the group: 0xFF becomes /w==.
  if (rest == 1) {
    const std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

void write_chunk(std::vector<std::uint8_t>& out, std::string_view type,
                 std::span<const std::uint8_t> data) {
  assert(type.size() == 4);
  // The length counts the data alone, not the type or the CRC.
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The CRC runs over the type and then the data, chained so that the two need not be joined in a
  // buffer.
  put_be32(out, crc32(data, crc32(bytes_of(type))));
}

std::vector<std::uint8_t> zlib_stored(std::span<const std::uint8_t> data) {
  // Rounds up: 70000 bytes take two blocks, of 65535 and 4465. Empty data still needs one block,
  // as the stream must contain a final one.
  const std::size_t blocks =
      data.empty() ? 1 : (data.size() + kMaxStoredBlock - 1) / kMaxStoredBlock;
  std::vector<std::uint8_t> out;
  out.reserve(2 + blocks * 5 + data.size() + 4);
  // The zlib header: deflate with a 32 KiB window, and a second byte that makes the pair a
  // multiple of 31.
  out.push_back(0x78);
  out.push_back(0x01);
  std::size_t offset = 0;
  for (std::size_t n = 0; n < blocks; ++n) {
    const std::size_t len = std::min(kMaxStoredBlock, data.size() - offset);
    const bool last = n + 1 == blocks;
    const auto len16 = static_cast<std::uint16_t>(len);
    const auto nlen16 = static_cast<std::uint16_t>(~len16);
    // The lowest bit marks the final block; the type bits above it are 0 for stored.
    out.push_back(last ? 0x01 : 0x00);
    // Length and its complement go low byte first, the opposite of put_be32.
    out.push_back(static_cast<std::uint8_t>(len16));
    out.push_back(static_cast<std::uint8_t>(len16 >> 8));
    out.push_back(static_cast<std::uint8_t>(nlen16));
    out.push_back(static_cast<std::uint8_t>(nlen16 >> 8));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
               data.begin() + static_cast<std::ptrdiff_t>(offset + len));
    offset += len;
  }
  put_be32(out, adler32(data));
  return out;
}

std::vector<std::uint8_t> png_file(std::uint32_t width, std::uint32_t height,
                                   std::span<const std::uint8_t> rgba) {
  // Widened before multiplying, so a large width does not wrap at 32 bits.
  const std::size_t row = std::size_t{width} * 4;
  assert(rgba.size() == row * height);
  std::vector<std::uint8_t> image;
  image.reserve((row + 1) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    image.push_back(0);  // filter type None
    const auto first = rgba.begin() + static_cast<std::ptrdiff_t>(y * row);
    image.insert(image.end(), first, first + static_cast<std::ptrdiff_t>(row));
  }
  const std::vector<std::uint8_t> idat = zlib_stored(image);

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature 8, IHDR 25 (13 data bytes plus 12 of framing), then 12 of framing each for IDAT and
  // IEND.
  out.reserve(8 + 25 + 12 + idat.size() + 12);
  std::vector<std::uint8_t> ihdr;
  put_be32(ihdr, width);
  put_be32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // depth 8, RGBA, deflate, filter 0, no interlace
  // The order is fixed by the format: IHDR first, IEND last and empty.
  write_chunk(out, "IHDR", ihdr);
  write_chunk(out, "IDAT", idat);
  write_chunk(out, "IEND", {});
  return out;
}

std::string png_data_url(std::uint32_t width, std::uint32_t height,
                         std::span<const std::uint8_t> rgba) {
  // Needs exactly width * height * 4 bytes in R, G, B, A order, as png_file does.
  return "data:image/png;base64," + base64(png_file(width, height, rgba));
}

}  // namespace corvella::png
