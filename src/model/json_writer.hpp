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
//   w.end_object();   // {"placed":3,"notes":["a \"b\""]}
//
// `key` puts the "," in front of every member after the first; values in an array get theirs
// the same way. `raw` splices an already written compact JSON value (another record's form).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvella {

// Appends s as a JSON string: between double quotes, with \" \\ \b \t \n \f \r, other
// characters below U+0020 as \u00XX (lower-case hex); everything else, U+007F and all
// non-ASCII UTF-8 included, as it is.
void append_json_string(std::string& out, std::string_view s);

// Appends a 64-bit float in the model's number form: shortest round-trip digits; 0.0, 1.0,
// 0.00002 in plain notation for magnitudes from 1e-5 up to below 1e16, else 1e+16, 2.5e-7;
// null when not finite.
void append_json_double(std::string& out, double d);

class JsonWriter {
 public:
  enum class Layout { Compact, Pretty };
  explicit JsonWriter(std::string& out, Layout layout = Layout::Compact)
      : out_(out), pretty_(layout == Layout::Pretty) {}

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }

  // A member's key inside an object; the value follows with one of the calls below.
  void key(std::string_view k);

  void value(std::string_view s) { before_value(); append_json_string(out_, s); }
  void value(const char* s) { value(std::string_view(s)); }
  void value(const std::string& s) { value(std::string_view(s)); }
  void value(const std::optional<std::string>& s) { s ? value(*s) : null(); }
  void value(bool b) { before_value(); out_ += b ? "true" : "false"; }
  void value(std::uint32_t u) { value(static_cast<std::uint64_t>(u)); }
  void value(std::uint64_t u);
  void value(std::int32_t i) { value(static_cast<std::int64_t>(i)); }
  void value(std::int64_t i);
  void value(double d) { before_value(); append_json_double(out_, d); }
  void null() { before_value(); out_ += "null"; }
  // An already written compact JSON value, copied as it is.
  void raw(std::string_view json) { before_value(); out_ += json; }

  bool pretty() const { return pretty_; }
  std::string& out() { return out_; }

 private:
  void open(char c);
  void close(char c);
  void before_value();
  void newline_indent(std::size_t level);

  std::string& out_;
  bool pretty_;
  bool after_key_ = false;
  // One entry per open array or object: 1 until its first member or element.
  std::vector<unsigned char> first_;
};

}  // namespace corvella
