/*
 * Finds the page's files by exact path, unpacks their stored bytes and decides whether an
 * Accept-Encoding value allows a coding. decode and gzip are inverses over zlib's gzip format,
 * each doing its work in one call on a buffer sized beforehand. accepts_encoding walks the header
 * item by item and leaves the weights to q_is_zero.
 */
#include "config/assets.hpp"

#include <zlib.h>

#include <algorithm>
#include <optional>

#include "base/text.hpp"

namespace corvella::config {

const Asset* StaticAssetTable::find(std::string_view path) const {
  if (path == "/") path = "/index.html";
  for (const Asset& a : assets_) {
    if (a.path == path) return &a;
  }
  return nullptr;
}

Result<std::string> decode(const Asset& asset) {
  if (asset.encoding.empty()) {
    return std::string(reinterpret_cast<const char*>(asset.stored.data()), asset.stored.size());
  }
  if (asset.encoding != "gzip") return fail("unsupported encoding of " + std::string(asset.path));
  std::string out(asset.decoded_size, '\0');
  z_stream z{};
  // 15 is the largest window, and adding 16 makes zlib expect a gzip header and trailer; gzip()
  // passes the same sum.
  if (inflateInit2(&z, 15 + 16) != Z_OK) return fail("cannot start decoding");
  z.next_in = const_cast<Bytef*>(asset.stored.data());
  z.avail_in = static_cast<uInt>(asset.stored.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&z, Z_FINISH);
  // A cut stream or too small a decoded_size never reaches Z_STREAM_END; the total_out check
  // catches a decoded_size that is too large.
  const bool whole = rc == Z_STREAM_END && z.total_out == asset.decoded_size;
  inflateEnd(&z);
  if (!whole) return fail("damaged embedded file " + std::string(asset.path));
  return out;
}

std::string gzip(std::string_view data) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

namespace {
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
// q=0, q=0.0, q=0.000 refuse; anything else (or no q) accepts.
bool q_is_zero(std::string_view params) {
  while (!params.empty()) {
    auto semi = params.find(';');
    std::string_view p = trim(params.substr(0, semi));
    params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
    if (p.size() >= 2 && (p[0] == 'q' || p[0] == 'Q') && p[1] == '=') {
      std::string_view v = trim(p.substr(2));
      if (v.empty() || v[0] != '0') return false;
      // For "0.001" the search from index 1 stops at the final 1, so the weight is not zero;
      // "0.000" has nothing but dots and zeros.
      return v.find_first_not_of("0.", 1) == std::string_view::npos;
    }
  }
  return false;
}
}  // namespace

bool accepts_encoding(std::string_view header, std::string_view encoding) {
  if (encoding.empty()) return true;
  // Kept until the end instead of returned at once, because a later named item overrides it: "*,
  // gzip;q=0" refuses gzip. Still unset after the last item means refusal.
  std::optional<bool> star;
  while (!header.empty()) {
    auto comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    auto semi = item.find(';');
    std::string_view coding = trim(item.substr(0, semi));
    std::string_view params = semi == std::string_view::npos ? "" : item.substr(semi + 1);
    if (equals_ascii_ci(coding, encoding)) return !q_is_zero(params);
    if (coding == "*") star = !q_is_zero(params);
  }
  return star.value_or(false);
}

}  // namespace corvella::config
