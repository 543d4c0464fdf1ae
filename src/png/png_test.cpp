/*
 * Checks the PNG writer by reading its output back through separate code: zlib's crc32, adler32
 * and uncompress, and a small base64 decoder written here. read_chunks splits a file, decode
 * builds on it to recover the pixels, and stored_blocks walks the deflate framing that uncompress
 * hides. The last two tests cover the pixel helpers that turn BGRA icon data into RGBA in place.
 */
#include "png/png.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "png/pixels.hpp"

namespace corvella::png {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads without a bounds check, so four bytes must follow from `at`. The top bytes are widened
// before the shift: a plain uint8_t promotes to signed int, which 0x80 << 24 does not fit.
std::uint32_t be32(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Keeps the low byte of each draw. The standard fixes the sequence of mt19937, so a seed gives the
// same bytes on every platform and a failure repeats.
Bytes pattern(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(gen());
  return out;
}

struct Chunk {
  std::string type;
  Bytes data;
};

// Splits a PNG file into its chunks, checking every length and CRC with zlib's own crc32.
std::vector<Chunk> read_chunks(const Bytes& file) {
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), file.begin()));
  std::vector<Chunk> chunks;
  std::size_t at = 8;
  // Twelve bytes are the smallest chunk: length, type and CRC around no data. Stray bytes after
  // the last chunk end the loop and show in the check of `at` below.
  while (at + 12 <= file.size()) {
    const std::uint32_t len = be32(file, at);
    Chunk c{std::string(file.begin() + at + 4, file.begin() + at + 8),
            Bytes(file.begin() + at + 8, file.begin() + at + 8 + len)};
    // The CRC covers type and data but not the length, hence offset 4 and len + 4 bytes. The
    // leading :: picks zlib's function over the one under test in this namespace.
    const std::uint32_t crc = static_cast<std::uint32_t>(::crc32(0, file.data() + at + 4, len + 4));
    EXPECT_EQ(be32(file, at + 8 + len), crc) << c.type;
    chunks.push_back(std::move(c));
    at += 12 + len;
  }
  EXPECT_EQ(at, file.size());
  return chunks;
}

// Decodes what png_file writes with zlib and gives back the RGBA pixels.
Bytes decode(const Bytes& file, std::uint32_t& width, std::uint32_t& height) {
  const auto chunks = read_chunks(file);
  EXPECT_EQ(chunks.size(), 3u);
  // ASSERT_EQ does not compile in a function that returns a value, so the count is tested again
  // before the indexing below.
  if (chunks.size() != 3) return {};
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[2].type, "IEND");
  EXPECT_TRUE(chunks[2].data.empty());
  const Bytes& ihdr = chunks[0].data;
  EXPECT_EQ(ihdr.size(), 13u);
  width = be32(ihdr, 0);
  height = be32(ihdr, 4);
  // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods 0.
  EXPECT_EQ(Bytes(ihdr.begin() + 8, ihdr.end()), (Bytes{8, 6, 0, 0, 0}));

  const std::size_t row = std::size_t{width} * 4;
  // One byte more than expected, so data that is one byte too long shows in raw_len. For 3 x 2
  // pixels a row is 12 bytes and the buffer 13 * 2 + 1 = 27.
  Bytes raw((row + 1) * height + 1);
  uLongf raw_len = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &raw_len, chunks[1].data.data(), chunks[1].data.size()), Z_OK);
  EXPECT_EQ(raw_len, (row + 1) * height);
  Bytes pixels;
  for (std::uint32_t y = 0; y < height; ++y) {
    EXPECT_EQ(raw[y * (row + 1)], 0) << "filter byte of row " << y;
    pixels.insert(pixels.end(), raw.begin() + y * (row + 1) + 1, raw.begin() + (y + 1) * (row + 1));
  }
  return pixels;
}

// Walks the stored blocks of a zlib stream; each must carry NLEN = ~LEN and only the last
// may have BFINAL set.
std::size_t stored_blocks(const Bytes& z) {
  // Starts after the two-byte zlib header. Reads go through at(), so a stream without a final
  // block throws instead of running past the end.
  std::size_t at = 2, blocks = 0;
  for (;;) {
    const std::uint8_t header = z.at(at);
    const unsigned len = z.at(at + 1) | (z.at(at + 2) << 8);
    const unsigned nlen = z.at(at + 3) | (z.at(at + 4) << 8);
    EXPECT_EQ(len ^ 0xFFFFu, nlen);
    ++blocks;
    at += 5 + len;
    if (header == 0x01) break;
    EXPECT_EQ(header, 0x00);
    EXPECT_EQ(len, 65535u);
  }
  // Only the four bytes of the Adler-32 may follow the final block.
  EXPECT_EQ(at + 4, z.size());
  return blocks;
}

// Gathers six bits per character and takes a byte out once eight are there. "Zg==" gives 25 and
// 32, twelve bits: 0x66 comes out, and the four bits left over are dropped at the padding.
Bytes from_base64(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  Bytes out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    const int v = value(c);
    EXPECT_GE(v, 0) << "character outside the alphabet: " << c;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  return out;
}

TEST(PngWriter, ZlibDecodesThePixelsBack) {
  struct Case {
    std::string_view name;
    std::uint32_t width, height;
    std::size_t blocks;
  };
  // The block count is height x (1 + 4 x width) divided by 65535, rounded up: 200 x 100 gives
  // 80100 bytes and 2 blocks, 256 x 200 gives 205000 bytes and 4.
  const Case cases[] = {
      {"one pixel", 1, 1, 1},
      {"odd width", 3, 2, 1},
      {"icon size", 64, 64, 1},
      {"data of exactly one full block", 64, 255, 1},  // 255 rows of 257 bytes: 65535
      {"one row past a full block", 64, 256, 2},
      {"data over one block", 200, 100, 2},
      {"data over two blocks", 256, 200, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes rgba = pattern(std::size_t{c.width} * c.height * 4, c.width);
    const Bytes file = png_file(c.width, c.height, rgba);
    std::uint32_t w = 0, h = 0;
    EXPECT_EQ(decode(file, w, h), rgba);
    EXPECT_EQ(stored_blocks(read_chunks(file)[1].data), c.blocks);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

TEST(PngWriter, StoredBlocksFollowTheirLayout) {
  // 64 x 64: 64 x (1 + 256) = 16448 bytes in one final block.
  const Bytes rgba = pattern(64 * 64 * 4, 7);
  const auto chunks = read_chunks(png_file(64, 64, rgba));
  ASSERT_EQ(chunks.size(), 3u);
  const Bytes& z = chunks[1].data;
  ASSERT_EQ(z.size(), 2u + 5u + 16448u + 4u);
  // 0x4040 is 16448 and 0xBFBF its complement; the 0x01 before them marks the final block.
  EXPECT_EQ(Bytes(z.begin(), z.begin() + 7), (Bytes{0x78, 0x01, 0x01, 0x40, 0x40, 0xBF, 0xBF}));

  // Several blocks: all but the last exactly 65535 bytes with BFINAL clear.
  const Bytes data = pattern(65535 * 2 + 10, 3);
  const Bytes s = zlib_stored(data);
  ASSERT_EQ(s.size(), 2u + 3 * 5 + data.size() + 4);
  EXPECT_EQ(Bytes(s.begin() + 2, s.begin() + 7), (Bytes{0x00, 0xFF, 0xFF, 0x00, 0x00}));
  // Seven bytes precede the first block's data: two of zlib header and five of block header.
  const std::size_t second = 7 + 65535;
  EXPECT_EQ(Bytes(s.begin() + second, s.begin() + second + 5),
            (Bytes{0x00, 0xFF, 0xFF, 0x00, 0x00}));
  const std::size_t third = second + 5 + 65535;
  // Ten bytes remain, so LEN is 0x000A and NLEN 0xFFF5, both low byte first.
  EXPECT_EQ(Bytes(s.begin() + third, s.begin() + third + 5), (Bytes{0x01, 0x0A, 0x00, 0xF5, 0xFF}));
  EXPECT_EQ(be32(s, s.size() - 4),
            static_cast<std::uint32_t>(::adler32(1, data.data(), data.size())));
}

TEST(PngWriter, ChecksumsAgreeWithZlib) {
  // 5552 bytes is the longest run whose Adler sums fit 32 bits before a reduction modulo 65521, so
  // the sizes around it test that limit. The run of 0xFF makes the sums grow fastest.
  for (std::size_t n : {0u, 1u, 5551u, 5552u, 5553u, 100000u}) {
    SCOPED_TRACE(n);
    const Bytes data = n == 100000 ? Bytes(n, 0xFF) : pattern(n, static_cast<unsigned>(n));
    EXPECT_EQ(adler32(data), static_cast<std::uint32_t>(::adler32(1, data.data(), data.size())));
    EXPECT_EQ(crc32(data), static_cast<std::uint32_t>(::crc32(0, data.data(), data.size())));
  }
}

TEST(PngWriter, Base64MatchesTheStandardVectors) {
  struct Case {
    std::string_view in, out;
  };
  // The last row needs both symbols beyond letters and digits: FB FF BF splits into 62, 63, 62,
  // 63.
  const Case cases[] = {{"", ""},
                        {"f", "Zg=="},
                        {"fo", "Zm8="},
                        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="},
                        {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"},
                        {"\xFB\xFF\xBF", "+/+/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(base64({reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size()}), c.out);
  }
}

TEST(PngWriter, DataUrlCarriesTheWholeFile) {
  const Bytes rgba = {10, 20, 30, 40, 50, 60, 70, 80};
  const std::string url = png_data_url(2, 1, rgba);
  const std::string prefix = "data:image/png;base64,";
  ASSERT_EQ(url.compare(0, prefix.size(), prefix), 0);
  EXPECT_EQ(url.find_first_of("\r\n", prefix.size()), std::string::npos);
  EXPECT_EQ(from_base64(std::string_view(url).substr(prefix.size())), png_file(2, 1, rgba));
}

TEST(IconPixels, StoreImagesAreUnpremultiplied) {
  struct Case {
    std::string_view name;
    Bytes bgra, rgba;
  };
  // A colour becomes colour x 255 / alpha, rounded down and capped: 16 x 255 / 128 is 31.875 and
  // gives 31, while 200 x 255 / 100 is 510 and gives 255.
  const Case cases[] = {
      {"half alpha", {64, 32, 16, 128}, {31, 63, 127, 128}},
      {"colour capped at 255", {200, 0, 0, 100}, {0, 0, 255, 100}},
      {"opaque and clear pixels only swap", {1, 2, 3, 255, 9, 8, 7, 0}, {3, 2, 1, 255, 7, 8, 9, 0}},
      {"no alpha anywhere becomes opaque", {1, 2, 3, 0, 4, 5, 6, 0}, {3, 2, 1, 255, 6, 5, 4, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes px = c.bgra;
    unpremultiply_bgra(px);
    EXPECT_EQ(px, c.rgba);
  }
}

TEST(IconPixels, MaskGivesAlphaToIconsWithoutIt) {
  // Black mask (0) is opaque, white (set) is transparent; only the first mask byte counts.
  Bytes colour = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
  // The third pixel has no mask bytes and must keep its alpha of 0.
  const Bytes mask = {0, 255, 255, 255, 255, 0, 0, 0};  // shorter: two pixels
  ASSERT_FALSE(has_alpha(colour));
  alpha_from_mask(colour, mask);
  EXPECT_EQ(colour, (Bytes{1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 0}));
  swap_red_blue(colour);
  EXPECT_EQ(colour, (Bytes{3, 2, 1, 255, 6, 5, 4, 0, 9, 8, 7, 0}));
  EXPECT_TRUE(has_alpha(Bytes{0, 0, 0, 0, 0, 0, 0, 1}));
}

}  // namespace
}  // namespace corvella::png
