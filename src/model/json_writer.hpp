#pragma once
// One-pass JSON text writer: appends tokens to a growing string, with no tree. Two layouts:
// compact (no white space at all; command answers) and pretty (the workspaces file: a line
// feed before each member or element, two spaces a level, ": " after keys, empty arrays and
// objects as [] and {}).
//
//   std::string out;
//   JsonWriter w(out);
//   w.begin_object();
//   w.key("placed"); w.value(3u);
//   w.key("notes"); w.begin_array(); w.value("a \"b\""); w.end_array();
//   w.end_object();   // out is {"placed":3,"notes":["a \"b\""]}
//
// `key` puts the "," in front of every member after the first; values in an array get theirs
// the same way. `raw` splices an already written compact JSON value (another record's form).
// For speed the writer keeps spare bytes at the end of `out` while a value is open: `out` is
// exact once the outermost value is complete (and after flush() or the writer's end).

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvella {

// Appends s as a JSON string: between double quotes, with \" \\ \b \t \n \f \r, other
// characters below U+0020 as \u00XX (lower-case hex); everything else, U+007F and all
// non-ASCII UTF-8 included, as it is.
void append_json_string(std::string& out, std::string_view s);
// The same as a text of its own: the JSON string literal of s.
std::string json_string(std::string_view s);

// Appends a 64-bit float in the model's number form: shortest round-trip digits; 0.0, 1.0,
// 0.00002 in plain notation for magnitudes from 1e-5 up to below 1e16, else 1e+16, 2.5e-7;
// null when not finite.
void append_json_double(std::string& out, double d);

namespace detail {
// Copies n bytes, the short runs of keys and values inline: memcpy of a length not known at
// compile time is a call into the C runtime for each of them, and under Wine a slow one
// (some 30 ns); inline, the compact list of 200 workspaces is written in about a fifth less.
inline void copy_bytes(char* to, const char* from, std::size_t n) {
  if (n > 32) {
    std::memcpy(to, from, n);
  } else if (n >= 16) {
    char head[16], tail[16];
    std::memcpy(head, from, 16);
    std::memcpy(tail, from + n - 16, 16);
    std::memcpy(to, head, 16);
    std::memcpy(to + n - 16, tail, 16);
  } else if (n >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    const char first = from[0], middle = from[n / 2], last = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  }
}
}  // namespace detail

class JsonWriter {
 public:
  enum class Layout { Compact, Pretty };
  explicit JsonWriter(std::string& out, Layout layout = Layout::Compact)
      : out_(out), pos_(out.size()), pretty_(layout == Layout::Pretty) {}
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;
  ~JsonWriter() { flush(); }

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }

  // A member's key inside an object; the value follows with one of the calls below.
  void key(std::string_view k);
  // The same for a key known to need no escape (the model's own keys): skips the scan.
  void plain_key(std::string_view k);

  void value(std::string_view s) {
    before_value();
    put_string(s);
    done_value();
  }
  void value(const char* s) { value(std::string_view(s)); }
  void value(const std::string& s) { value(std::string_view(s)); }
  void value(const std::optional<std::string>& s) { s ? value(*s) : null(); }
  void value(bool b) { token(b ? std::string_view("true") : std::string_view("false")); }
  void value(std::uint32_t u) { value(static_cast<std::uint64_t>(u)); }
  void value(std::uint64_t u);
  void value(std::int32_t i) { value(static_cast<std::int64_t>(i)); }
  void value(std::int64_t i);
  void value(double d);
  void null() { token("null"); }
  // An already written compact JSON value, copied as it is.
  void raw(std::string_view json) { token(json); }

  bool pretty() const { return pretty_; }
  // Trims the spare bytes: `out` then holds exactly what was written so far. Once trimmed,
  // the writer leaves `out` alone until it writes again.
  void flush() {
    if (spare_) out_.resize(pos_);
    spare_ = false;
  }
  std::string& out() {
    flush();
    return out_;
  }

 private:
  void open(char c);
  void close(char c);
  void before_value();
  // After a complete value: the document's own value leaves `out` exact.
  void done_value() {
    if (first_.empty()) flush();
  }
  void token(std::string_view t) {
    before_value();
    put(t.data(), t.size());
    done_value();
  }
  void put_string(std::string_view s);
  void newline_indent(std::size_t level);

  char* reserve(std::size_t n) {
    if (!spare_) pos_ = out_.size();  // the caller may have appended since the last flush
    if (pos_ + n > out_.size()) grow(n);
    return out_.data() + pos_;
  }
  void grow(std::size_t n);
  void put(const char* p, std::size_t n) {
    detail::copy_bytes(reserve(n), p, n);
    pos_ += n;
  }
  void put(char c) {
    *reserve(1) = c;
    ++pos_;
  }

  std::string& out_;
  std::size_t pos_;  // the end of the text written; out_ may be longer while a value is open
  bool pretty_;
  bool spare_ = false;  // out_ holds bytes past pos_
  bool after_key_ = false;
  // One entry per open array or object: 1 until its first member or element.
  std::vector<unsigned char> first_;
};

}  // namespace corvella
