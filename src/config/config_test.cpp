/*
 * Checks the configuration code against small inputs built in place and against the files built
 * into the program. The header cases share one loop, the decoding test sends text through gzip and
 * back before cutting the packed bytes, and the page test walks the real table, looking up paths
 * in the decoded index. The icon test compares whole pixel arrays.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/app_config.hpp"
#include "config/assets.hpp"

namespace corvella::config {
namespace {

TEST(AcceptsEncoding, FollowsTheListedCodingsAndTheirWeights) {
  struct Case {
    std::string_view name, header, encoding;
    bool accepted;
  };
  // "gzip;q=0, *" is settled at its first item, before the star is read; an empty header yields
  // neither a named item nor a star, so gzip is refused.
  const Case cases[] = {
      {"chromium", "gzip, deflate, br, zstd", "gzip", true},
      {"absent", "", "gzip", false},
      {"other codings only", "br, zstd", "gzip", false},
      {"refused by weight", "gzip;q=0, br", "gzip", false},
      {"refused with decimals", "gzip; q=0.000", "gzip", false},
      {"small weight accepts", "gzip;q=0.001", "gzip", true},
      {"case of the coding", "GZip", "gzip", true},
      {"star", "*", "gzip", true},
      {"star refused", "*;q=0", "gzip", false},
      {"named wins over star", "gzip;q=0, *", "gzip", false},
      {"no coding stored", "", "", true},
      {"a longer name is another coding", "x-gzip", "gzip", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(accepts_encoding(c.header, c.encoding), c.accepted);
  }
}

TEST(Decode, GivesBackTheFileAndRefusesADamagedOne) {
  const std::string text(5000, 'x');
  const std::string packed = gzip(text);
  ASSERT_LT(packed.size(), text.size());
  Asset a{"/a.js",
          "text/javascript",
          "gzip",
          {reinterpret_cast<const unsigned char*>(packed.data()), packed.size()},
          text.size()};
  auto decoded = decode(a);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(*decoded, text);

  // The asset's span does not own its bytes, so the shortened copy needs a name that outlives the
  // decode call.
  std::string cut = packed.substr(0, packed.size() / 2);
  a.stored = {reinterpret_cast<const unsigned char*>(cut.data()), cut.size()};
  EXPECT_FALSE(decode(a).ok());
}

TEST(PageAssets, HoldTheFourFilesWithTheirTypes) {
  // The cast is unchecked and holds only while page_assets() returns a StaticAssetTable; the base
  // interface offers no way to list the files.
  const auto& table = static_cast<const StaticAssetTable&>(page_assets());
  ASSERT_EQ(table.assets().size(), 4u);
  const Asset* index = table.find("/");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->path, "/index.html");
  EXPECT_EQ(index->content_type, "text/html");
  auto html = decode(*index);
  ASSERT_TRUE(html.ok());
  EXPECT_NE(html->find("<title>Corvella</title>"), std::string::npos);
  EXPECT_EQ(html->size(), index->decoded_size);
  // Every file the page refers to is served, with its type.
  for (const Asset& a : table.assets()) {
    SCOPED_TRACE(std::string(a.path));
    if (a.path == "/index.html") continue;
    const bool referenced = html->find(std::string(a.path)) != std::string::npos;
    // An image may go unmentioned in the HTML, but it still has to decode below.
    if (a.content_type != "image/png") {
      EXPECT_TRUE(referenced);
    }
    EXPECT_TRUE(decode(a).ok());
  }
  EXPECT_EQ(table.find("/INDEX.HTML"), nullptr);
  EXPECT_EQ(table.find("/missing.js"), nullptr);
  EXPECT_EQ(kAppConfig.product_name, kAppConfig.main_window.title);
}

TEST(BuildCommit, IsSevenHexDigits) {
  ASSERT_EQ(build_commit().size(), 7u);
  EXPECT_EQ(build_commit().find_first_not_of("0123456789abcdef"), std::string_view::npos);
}

TEST(IconToRgba, ReordersChannelsAndTakesAlphaFromTheMaskOnlyWhenNoneIsSet) {
  // Two pixels: blue-ish and red-ish, BGRA.
  const std::uint8_t with_alpha[] = {10, 20, 30, 128, 40, 50, 60, 0};
  // The single alpha of 128 is enough to keep the mask out of it; otherwise the first pixel would
  // come out with 255.
  const bool mask[] = {false, true};
  auto a = icon_to_rgba(2, 1, std::span<const std::uint8_t>(with_alpha), mask);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->pixels, (std::vector<std::uint8_t>{30, 20, 10, 128, 60, 50, 40, 0}));

  // The same colours with both alphas 0, so the mask decides: false gives 255, true gives 0.
  const std::uint8_t no_alpha[] = {10, 20, 30, 0, 40, 50, 60, 0};
  auto b = icon_to_rgba(2, 1, std::span<const std::uint8_t>(no_alpha), mask);
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b->pixels, (std::vector<std::uint8_t>{30, 20, 10, 255, 60, 50, 40, 0}));

  auto mono = icon_to_rgba(2, 1, std::nullopt, mask);
  ASSERT_FALSE(mono.ok());
  EXPECT_EQ(mono.error().message, "monochrome icons are not supported");
}

}  // namespace
}  // namespace corvella::config
