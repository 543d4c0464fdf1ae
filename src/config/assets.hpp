#pragma once
// The page's files as the program carries them: compressed, keyed by their request path.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace corvella::config {

struct Asset {
  std::string_view path;          // "/index.html", exact and case-sensitive
  std::string_view content_type;  // "text/html"
  std::string_view encoding;      // the Content-Encoding of `stored`: "gzip", or "" for none
  std::span<const unsigned char> stored;
  std::size_t decoded_size = 0;
};

class AssetTable {
 public:
  virtual ~AssetTable() = default;
  // The file for a request path; "/" is "/index.html". Null when there is none.
  virtual const Asset* find(std::string_view path) const = 0;
};

// A table over a fixed list of assets (the generated one, and the tests' own).
class StaticAssetTable final : public AssetTable {
 public:
  explicit StaticAssetTable(std::vector<Asset> assets) : assets_(std::move(assets)) {}
  const Asset* find(std::string_view path) const override;
  const std::vector<Asset>& assets() const { return assets_; }

 private:
  std::vector<Asset> assets_;
};

// The stored bytes decoded: a new buffer every call, nothing cached.
Result<std::string> decode(const Asset& asset);

// gzip-compresses `data` (tests build their tables with it).
std::string gzip(std::string_view data);

// Whether an Accept-Encoding header value allows `encoding` ("gzip"): a listed coding, or
// "*", whose q-value is not 0. An empty encoding is always allowed.
bool accepts_encoding(std::string_view accept_encoding, std::string_view encoding);

// The page's own files, generated into the program at build time (corvella_page_assets).
const AssetTable& page_assets();

}  // namespace corvella::config
