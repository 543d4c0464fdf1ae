/*
 * Writes JSON text, either piece by piece through JsonWriter or with the free functions that
 * append one string or number. Each writer call first lets before_value place the separator, then
 * reserves room at pos_, fills it and moves pos_ on; completing the outermost value trims the
 * spare bytes. The state shared between calls is after_key_, which lets a value follow its key
 * directly, and first_, with one flag per open container. Each open needs its matching close, and
 * each key exactly one value.
 */
#include "model/json_writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvella {

namespace {

// Bytes that need an escape: double quote, backslash and everything below 0x20.
constexpr auto kEscape = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  t['"'] = t['\\'] = true;
  return t;
}();

// The index of the first byte of s that needs an escape, or s.size(); eight bytes at a time
// for the long texts (paths, titles), a table for the short ones (keys, enumeration values).
std::size_t first_escape(std::string_view s) {
  // Eight bytes are tested at once: a byte's high bit ends up set when it is below 0x20 or equals
  // the quote or backslash. XOR turns a match into 0, and 0 - 1 borrows into the high bit. The &
  // ~w part drops bytes from 0x80 up, so UTF-8 passes.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    const std::uint64_t quote = w ^ (kOnes * '"');
    const std::uint64_t slash = w ^ (kOnes * '\\');
    const std::uint64_t hits =
        ((w - kOnes * 0x20) & ~w) | ((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash);
    // A borrow can also mark the byte above a real hit, so the word only tells that a hit exists;
    // the table loop below finds its exact place, and handles the last one to seven bytes too.
    if (hits & kHigh) break;
  }
  while (i < s.size() && !kEscape[static_cast<unsigned char>(s[i])]) ++i;
  return i;
}

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t at = first_escape(s);
  if (at == s.size()) {
    out.append(s.data(), s.size());
    out.push_back('"');
    return;
  }
  // run is the start of the text not yet copied. For a, line feed, b: "a" is appended at i = 1,
  // run becomes 2, the escape follows, and the append after the loop adds "b".
  std::size_t run = 0;
  for (std::size_t i = at; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default: {
        const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out.append(esc, 6);
      }
    }
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

std::string json_string(std::string_view s) {
  std::string out;
  append_json_string(out, s);
  return out;
}

void append_json_double(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  // The sign is taken off before the zero test, so negative zero comes out as -0.0 and the code
  // below handles magnitudes only.
  if (std::signbit(d)) out.push_back('-');
  d = std::fabs(d);
  if (d == 0) {
    out += "0.0";
    return;
  }
  // Shortest round-trip digits in scientific form: "d.ddde+XX".
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  const char* e = static_cast<const char*>(std::memchr(buf, 'e', r.ptr - buf));
  char digits[24];
  int n = 0;
  for (const char* p = buf; p < e; ++p)
    if (*p != '.') digits[n++] = *p;
  int exp = 0;
  // from_chars accepts a minus sign but not a plus, so the plus is stepped over.
  std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exp);
  // Plain notation places the point by exp. Digits 2 with exp -5 give 0.00002, digits 15 with exp
  // 3 are padded to 1500.0, and digits 125 with exp 1 split into 12.5.
  if (exp >= -5 && exp < 16) {
    if (exp < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exp - 1), '0');
      out.append(digits, n);
    } else if (n <= exp + 1) {
      out.append(digits, n);
      out.append(static_cast<std::size_t>(exp + 1 - n), '0');
      out += ".0";
    } else {
      out.append(digits, exp + 1);
      out.push_back('.');
      out.append(digits + exp + 1, n - exp - 1);
    }
    return;
  }
  out.push_back(digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(digits + 1, n - 1);
  }
  out.push_back('e');
  out.push_back(exp < 0 ? '-' : '+');
  char eb[8];
  // The exponent is written anew because to_chars pads it to two digits: 2.5e-07 becomes 2.5e-7.
  const auto er = std::to_chars(eb, eb + sizeof eb, exp < 0 ? -exp : exp);
  out.append(eb, er.ptr);
}

namespace {
// kBreak must hold two spaces for each of these levels, so the two change together. Starting at
// its second byte leaves out the comma.
constexpr std::size_t kMaxInline = 48;  // indent levels written from the table below
constexpr char kBreak[] =
    ",\n                                                                                        "
    "        ";
}  // namespace

// Called by reserve when n bytes no longer fit behind pos_. The resize may move the text, so a
// pointer from an earlier reserve is dead afterwards.
void JsonWriter::grow(std::size_t n) {
  // resize zero-fills the spare room: add it in steps that grow with the text up to 64 KiB,
  // which stay in the cache while they are written over. The string's own capacity doubles.
  constexpr std::size_t kMaxStep = 64 * 1024;
  const std::size_t step = std::clamp<std::size_t>(out_.size(), 256, kMaxStep);
  out_.resize(pos_ + n + step);
  spare_ = true;
}

void JsonWriter::newline_indent(std::size_t level) {
  if (level <= kMaxInline) {
    put(kBreak + 1, level * 2 + 1);
    return;
  }
  put('\n');
  std::memset(reserve(level * 2), ' ', level * 2);
  pos_ += level * 2;
}

// The separator in front of a value or key: "," after the first, then in the pretty layout a
// line feed and the indent.
void JsonWriter::before_value() {
  // The value belongs right behind its key's colon; the key has already written the separator.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (first_.empty()) return;  // the document's own value
  const bool comma = !first_.back();
  first_.back() = 0;
  const std::size_t level = first_.size();
  if (!pretty_) {
    if (comma) put(',');
    return;
  }
  if (level <= kMaxInline) {
    // With one open container this copies a line feed and two spaces (3 bytes), or 4 bytes with
    // the comma in front.
    put(kBreak + (comma ? 0 : 1), level * 2 + 1 + (comma ? 1 : 0));
    return;
  }
  if (comma) put(',');
  newline_indent(level);
}

void JsonWriter::put_string(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Reserving the worst case once keeps p valid for the whole loop, with no room check per byte.
  char* const start = reserve(s.size() * 6 + 2);  // the longest form: every byte as \u00XX
  char* p = start;
  *p++ = '"';
  std::size_t i = 0;
  for (;;) {
    const std::size_t clean = first_escape(s.substr(i));
    detail::copy_bytes(p, s.data() + i, clean);
    p += clean;
    i += clean;
    // Tested before s[i] is read: a clean run that reaches the end has no byte to escape behind
    // it.
    if (i == s.size()) break;
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    *p++ = '\\';
    switch (c) {
      case '"':
        *p++ = '"';
        break;
      case '\\':
        *p++ = '\\';
        break;
      case '\b':
        *p++ = 'b';
        break;
      case '\t':
        *p++ = 't';
        break;
      case '\n':
        *p++ = 'n';
        break;
      case '\f':
        *p++ = 'f';
        break;
      case '\r':
        *p++ = 'r';
        break;
      default:
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = kHex[c >> 4];
        *p++ = kHex[c & 15];
    }
  }
  *p++ = '"';
  // Only the bytes really written count; the rest of the reservation stays as spare room for the
  // next token.
  pos_ += static_cast<std::size_t>(p - start);
}

void JsonWriter::key(std::string_view k) {
  before_value();
  put_string(k);
  if (pretty_) {
    put(": ", 2);
  } else {
    put(':');
  }
  after_key_ = true;
}

void JsonWriter::plain_key(std::string_view k) {
  before_value();
  char* p = reserve(k.size() + 4);
  p[0] = '"';
  detail::copy_bytes(p + 1, k.data(), k.size());
  p[k.size() + 1] = '"';
  p[k.size() + 2] = ':';
  // The space is stored in both layouts, but compact does not count it in pos_, so the value
  // overwrites it.
  p[k.size() + 3] = ' ';
  pos_ += k.size() + (pretty_ ? 4 : 3);
  after_key_ = true;
}

void JsonWriter::open(char c) {
  // The separator must come before the push, since it belongs to the enclosing container.
  before_value();
  put(c);
  first_.push_back(1);
}

void JsonWriter::close(char c) {
  const bool empty = first_.back();
  // Popped before the indent, so the closing bracket lines up with the line that opened it. An
  // empty container skips the line break and stays [] or {}.
  first_.pop_back();
  if (pretty_ && !empty) newline_indent(first_.size());
  put(c);
  done_value();
}

void JsonWriter::value(std::uint64_t u) {
  before_value();
  // The longest 64-bit integer takes 20 characters, sign included, so to_chars cannot run out of
  // room.
  char* p = reserve(24);
  pos_ += static_cast<std::size_t>(std::to_chars(p, p + 24, u).ptr - p);
  done_value();
}

void JsonWriter::value(std::int64_t i) {
  before_value();
  char* p = reserve(24);
  pos_ += static_cast<std::size_t>(std::to_chars(p, p + 24, i).ptr - p);
  done_value();
}

void JsonWriter::value(double d) {
  char buf[40];
  // Formatted apart from out_, because append_json_double appends at the string's end, which may
  // lie behind the spare bytes rather than at pos_.
  std::string text;
  text.reserve(sizeof buf);
  append_json_double(text, d);
  token(text);
}

}  // namespace corvella
