// The text source: reads the records straight from the bytes of the workspaces file (no tree),
// except for items: an item is told apart by its `type` member, which may stand anywhere, so
// its members are first collected as a small value and then read by the value source. The
// same parser makes the values of parse_json_value. Messages, their positions and the
// first-failure rule are what users see in the load notification, so every branch below
// keeps them exact.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "model/json_read.hpp"
#include "model/json_records.hpp"
#include "model/json_value_source.hpp"

namespace corvella {
namespace reader {
namespace {

// What the character after a backslash stands for; 0 for `u` (four hex digits follow) and for
// characters that no escape starts with.
constexpr std::array<char, 256> kEscapes = [] {
  // Zero-initialised, so a byte not set below reads as 0. Both string readers rely on that to tell
  // a one-character escape from `u` or an invalid one.
  std::array<char, 256> table{};
  table['"'] = '"';
  table['\\'] = '\\';
  table['/'] = '/';
  table['b'] = '\b';
  table['f'] = '\f';
  table['n'] = '\n';
  table['r'] = '\r';
  table['t'] = '\t';
  return table;
}();

// How parse_value leaves objects: as written (item members, read once by the value source),
// or as parse_json_value promises them (each key once, the last value winning, in ascending
// byte order).
enum class Objects : std::uint8_t { AsWritten, Normalized };

// Stands in front of the next value of a text. p_[i_] is the next byte; a position is reported
// as its line and the column of the byte before it, counted from 1.
class TextSource {
 public:
  // Neither the text nor the failure is copied: both must outlive the reader. The bytes are viewed
  // as unsigned so that comparisons such as `c < 0x20` hold for bytes of 0x80 and above, and so
  // that a byte can index kEscapes.
  TextSource(std::string_view text, FirstFailure& failure)
      : p_(reinterpret_cast<const unsigned char*>(text.data())),
        n_(text.size()),
        failure_(failure) {}

  // --- positions and failures

  std::string position_text(std::size_t index) const {
    std::size_t line = 1, start = 0;
    for (std::size_t k = 0; k < index; ++k) {
      if (p_[k] == '\n') {
        ++line;
        start = k + 1;
      }
    }
    return fmt::format(" at line {} column {}", line, index - start);
  }
  bool syntax_error_at(std::size_t index, std::string_view m) {
    // The first failure wins: callers go on to close arrays and objects after a failure, and
    // whatever goes wrong there must not replace the message. The result is false in either case,
    // so that callers can return it directly.
    if (!failure_.failed) {
      failure_.failed = true;
      failure_.has_position = true;
      failure_.message = std::string(m) + position_text(index);
    }
    return false;
  }
  // A syntax failure at the last byte read, or at the byte in front of the reader.
  bool syntax_error_at_last(std::string_view m) { return syntax_error_at(i_, m); }
  // The cap at n_ matters at the end of the text, where there is no next byte: the position is
  // then that of the last byte.
  bool syntax_error_at_next(std::string_view m) { return syntax_error_at(std::min(i_ + 1, n_), m); }
  // Gives a record failure (made without a position) the place where the reader stands now.
  bool place_record_failure() {
    // Does nothing for a failure that already has a position, so each enclosing array or object
    // may call it on the way out and only the innermost call takes effect.
    if (failure_.failed && !failure_.has_position) {
      failure_.has_position = true;
      failure_.message += position_text(i_);
    }
    return false;
  }
  bool record_failure_here(std::string m) {
    // The reader has usually just consumed the offending value, so the position is that of the
    // value's last byte.
    failure_.record(std::move(m));
    return place_record_failure();
  }

  // --- tokens

  int peek() const { return i_ < n_ ? p_[i_] : -1; }
  // Moves past whitespace but leaves the returned byte unread, which is why failures about that
  // byte are reported with syntax_error_at_next. Returns -1 at the end of the text, a value no
  // byte can have.
  int peek_after_whitespace() {
    while (i_ < n_) {
      const unsigned char c = p_[i_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return c;
      ++i_;
    }
    return -1;
  }
  bool at_end() { return peek_after_whitespace() < 0; }

  // The rest of null, true or false after its first letter.
  bool expect_rest_of(std::string_view rest) {
    for (char c : rest) {
      // The end is tested before each letter, so `nul` fails as an end of text, while `nulx`
      // consumes the `x` first and fails at its position.
      if (i_ >= n_) return syntax_error_at_last("EOF while parsing a value");
      if (p_[i_++] != static_cast<unsigned char>(c)) return syntax_error_at_last("expected ident");
    }
    return true;
  }

  // Arrays and objects nest at most 127 deep.
  bool enter_nesting() {
    // Called while the bracket is still unread, so the message points at the bracket. depth_
    // starts at 128 and is decremented before the test: 127 open levels leave 1, and the next one
    // reaches 0 and fails.
    if (--depth_ == 0) return syntax_error_at_next("recursion limit exceeded");
    return true;
  }
  void leave_nesting() { ++depth_; }

  static bool is_digit(int c) { return c >= '0' && c <= '9'; }

  // A number; the reader stands after its '-' when negative. Integers that fit 64 bits stay
  // integers (-0 does not: it is a float), everything else becomes a 64-bit float.
  bool parse_number(bool positive, Number& out) {
    // Includes the '-' the caller has consumed, because the float conversion below reads the whole
    // number again from its first byte.
    const std::size_t start = positive ? i_ : i_ - 1;
    bool integer = true;
    bool overflow = false;
    std::uint64_t sig = 0;
    int c = peek();
    if (c == '0') {
      ++i_;
      // A leading zero must stand alone: `0`, `0.5` and `0e1` are accepted, `01` fails at the `1`.
      if (is_digit(peek())) return syntax_error_at_next("invalid number");
    } else if (c >= '1' && c <= '9') {
      while (is_digit(c = peek())) {
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tests whether sig * 10 + d would pass UINT64_MAX, without computing it. For
        // 18446744073709551615 the last step has sig 1844674407370955161 and d 5, and (UINT64_MAX
        // - 5) / 10 equals sig, so it fits; with a last digit of 6 the quotient is one less and
        // overflow is set. The remaining digits are still consumed, and the number becomes a
        // float.
        if (!overflow && sig > (UINT64_MAX - d) / 10) overflow = true;
        if (!overflow) sig = sig * 10 + d;
        ++i_;
      }
    } else {
      // Steps over the wrong character so that the position names it; at the end of the text there
      // is nothing to step over.
      if (c >= 0) ++i_;
      return syntax_error_at_last("invalid number");
    }
    if (peek() == '.') {
      integer = false;
      ++i_;
      // At least one digit must follow the point. The byte is only peeked at, hence the failure at
      // the next byte rather than the last one.
      if (!is_digit(peek())) {
        return peek() < 0 ? syntax_error_at_next("EOF while parsing a value")
                          : syntax_error_at_next("invalid number");
      }
      while (is_digit(peek())) ++i_;
    }
    if (peek() == 'e' || peek() == 'E') {
      integer = false;
      ++i_;
      if (peek() == '+' || peek() == '-') ++i_;
      // Here the byte after the exponent sign is consumed before it is judged, so a wrong one is
      // reported as the last byte read.
      if (i_ >= n_) return syntax_error_at_last("EOF while parsing a value");
      if (!is_digit(p_[i_++])) return syntax_error_at_last("invalid number");
      while (is_digit(peek())) ++i_;
    }
    if (integer && !overflow) {
      if (positive) {
        out.kind = Number::Unsigned;
        out.unsigned_value = sig;
        return true;
      }
      // Negates in unsigned arithmetic, where wrapping is defined. For a sig of 2^63 the result is
      // INT64_MIN and still negative; for 2^63 + 1 it wraps to INT64_MAX, so the sign test below
      // rejects it and the number falls through to the float path. A sig of 0 is excluded to keep
      // the sign of -0.
      const std::int64_t neg = static_cast<std::int64_t>(0 - sig);
      if (sig != 0 && neg < 0) {
        out.kind = Number::Negative;
        out.negative_value = neg;
        return true;
      }
      // -0 and negative integers beyond 64 bits are floats.
    }
    out.kind = Number::Float;
    const char* b = reinterpret_cast<const char*>(p_ + start);
    const char* e = reinterpret_cast<const char*>(p_ + i_);
    double d = 0;
    // The syntax has been checked above, so the only failure left to handle is the range.
    // from_chars leaves d unchanged in that case and does not say on which side the number lies.
    const auto r = std::from_chars(b, e, d);
    if (r.ec == std::errc::result_out_of_range) {
      // Either too large for a double or too small; strtod tells which.
      const std::string copy(b, e);
      // strtod needs a terminated string, hence the copy. `1e400` gives infinity and is refused;
      // `1e-400` gives zero or a tiny value and is accepted.
      d = std::strtod(copy.c_str(), nullptr);
      if (std::isinf(d)) return syntax_error_at_last("number out of range");
    }
    out.float_value = d;
    return true;
  }

  bool parse_hex4(std::uint32_t& out) {
    // i_ never passes n_, so the subtraction cannot wrap. Moving to the end first puts the
    // position at the last byte of the text, not at the start of the incomplete escape.
    if (n_ - i_ < 4) {
      i_ = n_;
      return syntax_error_at_last("EOF while parsing a string");
    }
    std::uint32_t v = 0;
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
      const unsigned char c = p_[i_ + k];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= c - '0';
      else if (c >= 'a' && c <= 'f')
        v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        v |= c - 'A' + 10;
      else
        ok = false;
    }
    // All four bytes are consumed even when an early one is not a hex digit, so the message points
    // at the fourth byte of the group.
    i_ += 4;
    if (!ok) return syntax_error_at_last("invalid escape");
    out = v;
    return true;
  }

  // An escape; the reader stands after its backslash.
  bool parse_escape(std::string& out) {
    if (i_ >= n_) return syntax_error_at_last("EOF while parsing a string");
    const unsigned char c = p_[i_++];
    if (const char unescaped = kEscapes[c]) {
      out.push_back(unescaped);
      return true;
    }
    if (c != 'u') return syntax_error_at_last("invalid escape");
    std::uint32_t n;
    if (!parse_hex4(n)) return false;
    // A low surrogate is only valid as the second half of a pair, which is consumed further down
    // together with its first half.
    if (n >= 0xDC00 && n <= 0xDFFF)
      return syntax_error_at_last("lone leading surrogate in hex escape");
    // Outside the surrogate range the unit is a complete code point.
    if (n < 0xD800 || n > 0xDBFF) {
      append_utf8(out, n);
      return true;
    }
    for (char want : {'\\', 'u'}) {
      if (i_ >= n_) return syntax_error_at_last("EOF while parsing a string");
      if (p_[i_++] != static_cast<unsigned char>(want))
        return syntax_error_at_last("unexpected end of hex escape");
    }
    std::uint32_t n2;
    if (!parse_hex4(n2)) return false;
    if (n2 < 0xDC00 || n2 > 0xDFFF)
      return syntax_error_at_last("lone leading surrogate in hex escape");
    append_utf8(out, (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
    return true;
  }

  // A string; the reader stands after its opening quote.
  bool parse_string_after_quote(std::string& out) {
    // Callers reuse one string for successive keys, so the previous content must go first.
    out.clear();
    // Start of the run of plain bytes not yet copied. Runs are appended whole at an escape or at
    // the closing quote, so a string without escapes is copied once.
    std::size_t start = i_;
    bool ascii = true;
    for (;;) {
      while (i_ < n_) {
        const unsigned char c = p_[i_];
        if (c == '"' || c == '\\' || c < 0x20) break;
        // Remembers whether a raw byte of 0x80 or above was seen; only then is the finished string
        // checked for valid UTF-8.
        ascii &= c < 0x80;
        ++i_;
      }
      if (i_ == n_) return syntax_error_at_last("EOF while parsing a string");
      const unsigned char c = p_[i_];
      if (c == '"') {
        out.append(reinterpret_cast<const char*>(p_ + start), i_ - start);
        // The quote is consumed before the check, so invalid UTF-8 is reported at the closing
        // quote and not at the bad byte.
        ++i_;
        if (!ascii && !is_valid_utf8(out))
          return syntax_error_at_last("invalid unicode code point");
        return true;
      }
      if (c == '\\') {
        out.append(reinterpret_cast<const char*>(p_ + start), i_ - start);
        ++i_;
        if (!parse_escape(out)) return false;
        // The next run begins after the escape, whose decoded form is already in out.
        start = i_;
        continue;
      }
      // Consumed first so that the position names the control character itself.
      ++i_;
      return syntax_error_at_last(
          "control character (\\u0000-\\u001F) found while parsing a string");
    }
  }

  // Turns a syntax failure into the -1 that next_element and next_key return; the failure is
  // placed at the unread byte.
  int separator_failure(std::string_view m) {
    syntax_error_at_next(m);
    return -1;
  }

  // The separators of arrays and objects: 1 when a value or key follows, 0 at the end, -1 on
  // a failure.
  int next_element(bool& first) {
    // The closing bracket is left unread for close_array, so calling again at the end gives 0
    // again; read_struct depends on that for short arrays. first must start as true and belongs to
    // one array. A comma before the first element is not handled here: `[,1]` returns 1, and the
    // element's reader then fails on the comma.
    int c = peek_after_whitespace();
    if (c == ']') return 0;
    if (c == ',' && !first) {
      ++i_;
      c = peek_after_whitespace();
    } else if (c < 0) {
      return separator_failure("EOF while parsing a list");
    } else if (first) {
      first = false;
    } else {
      return separator_failure("expected `,` or `]`");
    }
    // Reached only after a comma, as in `[1,]`, since a bracket without one has returned 0 above.
    if (c == ']') return separator_failure("trailing comma");
    if (c < 0) return separator_failure("EOF while parsing a value");
    return 1;
  }
  // Works like next_element but also consumes the opening quote of the key, so on 1 the caller
  // must go on with parse_string_after_quote and then expect_colon. The closing brace stays unread
  // for close_object.
  int next_key(bool& first) {
    int c = peek_after_whitespace();
    if (c == '}') return 0;
    if (c == ',' && !first) {
      ++i_;
      c = peek_after_whitespace();
    } else if (c < 0) {
      return separator_failure("EOF while parsing an object");
    } else if (first) {
      first = false;
    } else {
      return separator_failure("expected `,` or `}`");
    }
    if (c == '"') {
      ++i_;
      return 1;
    }
    if (c == '}') return separator_failure("trailing comma");
    if (c < 0) return separator_failure("EOF while parsing a value");
    return separator_failure("key must be a string");
  }
  bool expect_colon() {
    const int c = peek_after_whitespace();
    if (c == ':') {
      ++i_;
      return true;
    }
    return syntax_error_at_next(c < 0 ? "EOF while parsing an object" : "expected `:`");
  }
  // Also called after a failed body. Its own failure is then dropped by the first-failure rule,
  // but the bracket it consumes still moves the place a record failure gets.
  bool close_array() {
    const int c = peek_after_whitespace();
    if (c == ']') {
      ++i_;
      return true;
    }
    // Met when the body stopped before the end of the array, as read_rect does after four
    // elements: in `[1,2,3,4,5]` the comma is consumed and "trailing characters" is reported at
    // the `5`.
    if (c == ',') {
      ++i_;
      return syntax_error_at_next(peek_after_whitespace() == ']' ? "trailing comma"
                                                                 : "trailing characters");
    }
    return syntax_error_at_next(c < 0 ? "EOF while parsing a list" : "trailing characters");
  }
  // After a body that ran to the end, next_key has already seen the brace and this only consumes
  // it. The failures arise when a body stopped early, and then an earlier message is already in
  // place.
  bool close_object() {
    const int c = peek_after_whitespace();
    if (c == '}') {
      ++i_;
      return true;
    }
    return syntax_error_at_next(c == ',' ? "trailing comma"
                                : c < 0  ? "EOF while parsing an object"
                                         : "trailing characters");
  }

  // The value in front of the reader has the wrong type: name it in the message. Scalars are
  // read first (a broken one fails with its own syntax message), arrays and objects are not.
  bool invalid_type_here(std::string_view expected) {
    // Uses peek without skipping whitespace: callers have already moved to the first byte of the
    // value.
    std::string found;
    const int c = peek();
    switch (c) {
      case 'n':
        ++i_;
        if (!expect_rest_of("ull")) return false;
        found = "null";
        break;
      case 't':
        ++i_;
        if (!expect_rest_of("rue")) return false;
        found = "boolean `true`";
        break;
      case 'f':
        ++i_;
        if (!expect_rest_of("alse")) return false;
        found = "boolean `false`";
        break;
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': {
        Number n;
        if (c == '-') ++i_;
        if (!parse_number(c != '-', n)) return false;
        found = describe_number(n);
        break;
      }
      case '"': {
        ++i_;
        std::string s;
        if (!parse_string_after_quote(s)) return false;
        found = describe_string(s);
        break;
      }
      case '[':
        // The bracket stays unread, so the position is that of the byte before it.
        found = "sequence";
        break;
      case '{':
        found = "map";
        break;
      default:
        // No JSON value starts with this byte, so it is a syntax failure and the expected type is
        // not mentioned.
        return syntax_error_at_next("expected value");
    }
    return record_failure_here(invalid_type(found, expected));
  }

  // Moves to the first byte of a value and gives it in c without consuming it. Fails only at the
  // end of the text; whether the byte can start a value is left to the caller.
  bool peek_value_start(int& c) {
    c = peek_after_whitespace();
    if (c < 0) return syntax_error_at_next("EOF while parsing a value");
    return true;
  }

  // --- the value rules

  bool read_string(std::string& out) {
    int c;
    if (!peek_value_start(c)) return false;
    if (c != '"') return invalid_type_here("a string");
    ++i_;
    return parse_string_after_quote(out);
  }
  bool read_opt_string(std::optional<std::string>& out) {
    // Only null starts with `n`, so one byte decides; a misspelt null fails in expect_rest_of. The
    // end of the text falls through to read_string, which reports it.
    if (peek_after_whitespace() == 'n') {
      ++i_;
      out.reset();
      return expect_rest_of("ull");
    }
    out.emplace();
    return read_string(*out);
  }
  bool read_bool(bool& out) {
    int c;
    if (!peek_value_start(c)) return false;
    if (c == 't') {
      ++i_;
      // Set before the rest of the word is checked, so out has a meaning only when the result is
      // true.
      out = true;
      return expect_rest_of("rue");
    }
    if (c == 'f') {
      ++i_;
      out = false;
      return expect_rest_of("alse");
    }
    return invalid_type_here("a boolean");
  }
  // Accepts every JSON number, whatever its kind; expected is used only to word the message for a
  // value that is not a number.
  bool read_number(std::string_view expected, Number& n) {
    int c;
    if (!peek_value_start(c)) return false;
    if (c == '-') {
      ++i_;
      return parse_number(false, n);
    }
    if (is_digit(c)) return parse_number(true, n);
    return invalid_type_here(expected);
  }
  bool read_integer(IntegerType type, std::int64_t& out) {
    Number n;
    if (!read_number(name_of(type), n)) return false;
    std::string error;
    // The number has been read in full, so a refusal by number_to_integer is placed at its last
    // byte.
    if (!number_to_integer(n, type, out, error)) return record_failure_here(std::move(error));
    return true;
  }
  bool read_u32(std::uint32_t& out) {
    std::int64_t v;
    if (!read_integer(IntegerType::U32, v)) return false;
    // The narrowing relies on read_integer having checked the value against U32; read_i32 does the
    // same with I32.
    out = static_cast<std::uint32_t>(v);
    return true;
  }
  bool read_i32(std::int32_t& out) {
    std::int64_t v;
    if (!read_integer(IntegerType::I32, v)) return false;
    out = static_cast<std::int32_t>(v);
    return true;
  }
  bool read_f64(double& out) {
    Number n;
    if (!read_number("f64", n)) return false;
    // Integers are accepted as well, so `2` reads as 2.0. Those beyond 2^53 may be rounded to a
    // neighbouring double.
    out = n.kind == Number::Unsigned   ? static_cast<double>(n.unsigned_value)
          : n.kind == Number::Negative ? static_cast<double>(n.negative_value)
                                       : n.float_value;
    return true;
  }

  // An array whose elements `body` reads; failures inside take the place after the array.
  template <class F>
  bool in_array(std::string_view expected, F&& body) {
    int c;
    if (!peek_value_start(c)) return false;
    if (c != '[') return invalid_type_here(expected);
    if (!enter_nesting()) return false;
    ++i_;
    // The order matters: the nesting level is given back and the bracket consumed even if the body
    // failed, and only then is a record failure placed. A rectangle `[1,2]` therefore reports its
    // wrong length at column 5, the closing bracket. A syntax failure keeps the place it got
    // inside.
    const bool ok = body();
    leave_nesting();
    const bool end_ok = close_array();
    if (!ok) return place_record_failure();
    return end_ok;
  }

  // Reads a rectangle from exactly four integers in the order x, y, width, height. Too few are a
  // record failure naming the count found; a fifth element is refused by close_array.
  template <class Space>
  bool read_rect(BasicRect<Space>& r) {
    return in_array("an array of length 4", [&] {
      std::int32_t* parts[] = {&r.x, &r.y, &r.width, &r.height};
      bool first = true;
      for (std::size_t k = 0; k < 4; ++k) {
        const int more = next_element(first);
        if (more < 0) return false;
        if (more == 0) return failure_.record(invalid_length(k, "an array of length 4"));
        if (!read_i32(*parts[k])) return false;
      }
      return true;
    });
  }

  // Calls element once for each array element, with the reader in front of the value. element must
  // consume exactly that value, as the next step expects a comma or the closing bracket.
  template <class F>
  bool read_list(F&& element) {
    return in_array("a sequence", [&] {
      bool first = true;
      for (;;) {
        const int more = next_element(first);
        if (more <= 0) return more == 0;
        if (!element()) return false;
      }
    });
  }

  // Reads a record in either of two forms: an array with the members in the order of
  // record.fields, or an object with the members in any order. read_member receives the member to
  // read and must consume its value.
  template <class Member, class ReadMember>
  bool read_struct(const Record<Member>& record, ReadMember&& read_member) {
    const std::size_t count = record.fields.size();
    int c;
    if (!peek_value_start(c)) return false;
    if (c == '[') {
      return in_array(record.expected, [&] {
        bool first = true;
        for (std::size_t k = 0; k < count; ++k) {
          const int more = next_element(first);
          if (more < 0) return false;
          if (more == 0) {
            // The array may end early as long as the fields left are optional. The loop goes on
            // instead of stopping, because a later field may still be required; next_element keeps
            // returning 0 at the unread bracket.
            if (record.fields[k].required())
              return failure_.record(invalid_length(k, record.with_elements()));
            continue;
          }
          if (!read_member(record.fields[k].member)) return false;
        }
        return true;
      });
    }
    if (c != '{') return invalid_type_here(record.expected);
    if (!enter_nesting()) return false;
    ++i_;
    const bool ok = [&] {
      bool first = true;
      // One bit for each field, bit k for record.fields[k], so a record can have at most 32
      // fields.
      std::uint32_t seen = 0;
      std::string key;
      for (;;) {
        const int more = next_key(first);
        if (more < 0) return false;
        if (more == 0) break;
        if (!parse_string_after_quote(key)) return false;
        const int k = record.find(key);
        if (k < 0) {
          // Unknown members are ignored, but their syntax is still checked.
          if (!expect_colon() || !skip_value()) return false;
          continue;
        }
        // Checked before the value is read, so the second value never overwrites the first.
        if (seen & (1u << k)) return failure_.record(fmt::format("duplicate field `{}`", key));
        seen |= 1u << k;
        if (!expect_colon() || !read_member(record.fields[k].member)) return false;
      }
      // Runs only once the closing brace is in sight. If several required members are absent, the
      // first in field order is named, whatever the order in the text.
      for (std::size_t k = 0; k < count; ++k)
        if (record.fields[k].required() && !(seen & (1u << k)))
          return failure_.record(fmt::format("missing field `{}`", record.fields[k].key));
      return true;
    }();
    leave_nesting();
    const bool end_ok = close_object();
    if (!ok) return place_record_failure();
    return end_ok;
  }

  // A variant name: a string naming one of `names`.
  bool read_variant_name(const VariantNames& names, int& out, std::string_view expected) {
    int c;
    if (!peek_value_start(c)) return false;
    if (c != '"') return invalid_type_here(expected);
    ++i_;
    std::string s;
    if (!parse_string_after_quote(s)) return false;
    // The result is the position in names, which callers cast to an enumeration; a negative one
    // means the name is not listed.
    out = names.find(s);
    if (out < 0) return record_failure_here(unknown_variant(s, names));
    return true;
  }

  // An enumeration outside an item: "quit", or {"quit": null}.
  bool read_variant_index(const VariantNames& names, int& out) {
    const int c = peek_after_whitespace();
    if (c == '"') return read_variant_name(names, out, "variant identifier");
    if (c < 0) return syntax_error_at_next("EOF while parsing a value");
    if (c != '{') return syntax_error_at_next("expected value");
    if (!enter_nesting()) return false;
    ++i_;
    // The early returns here leave the nesting level taken. That has no effect, since a failure
    // ends the whole read.
    if (!read_variant_name(names, out, "variant identifier") || !expect_colon()) return false;
    int v;
    if (!peek_value_start(v)) return false;
    if (v != 'n') return invalid_type_here("unit");
    ++i_;
    if (!expect_rest_of("ull")) return false;
    leave_nesting();
    // Exactly one member is allowed, so anything but the brace is a failure, a comma included. The
    // unexpected byte is not consumed, and the position is that of the byte before it.
    const int end = peek_after_whitespace();
    if (end == '}') {
      ++i_;
      return true;
    }
    return syntax_error_at_last(end < 0 ? "EOF while parsing an object" : "expected value");
  }
  // The cast requires the enumerators of E to be numbered from 0 in the same order as names;
  // adding or moving one means changing both.
  template <class E>
  bool read_enumeration(const VariantNames& names, E& out) {
    int k;
    if (!read_variant_index(names, k)) return false;
    out = static_cast<E>(k);
    return true;
  }
  bool read_order(LaunchOrder& o) { return read_enumeration(kOrders, o); }
  bool read_close(CloseAction& c) { return read_enumeration(kCloses, c); }

  // Any value as a JsonValue.
  bool parse_value(JsonValue& out, Objects objects) {
    // Calls itself for elements and members; enter_nesting bounds that recursion. On a failure out
    // may hold a partly built value, which callers must not use.
    int c;
    if (!peek_value_start(c)) return false;
    switch (c) {
      case 'n':
        ++i_;
        out = JsonValue();
        return expect_rest_of("ull");
      case 't':
        ++i_;
        out = JsonValue::boolean(true);
        return expect_rest_of("rue");
      case 'f':
        ++i_;
        out = JsonValue::boolean(false);
        return expect_rest_of("alse");
      case '"': {
        ++i_;
        std::string s;
        if (!parse_string_after_quote(s)) return false;
        out = JsonValue::string(std::move(s));
        return true;
      }
      case '[': {
        if (!enter_nesting()) return false;
        ++i_;
        out = JsonValue::array();
        bool first = true;
        for (;;) {
          const int more = next_element(first);
          if (more < 0) return false;
          if (more == 0) break;
          // The new element is filled in place. The reference stays valid during the nested call,
          // because that call only adds to containers inside the element.
          if (!parse_value(out.elements().emplace_back(), objects)) return false;
        }
        leave_nesting();
        return close_array();
      }
      case '{': {
        if (!enter_nesting()) return false;
        ++i_;
        out = JsonValue::object();
        auto& members = out.members();
        bool first = true;
        for (;;) {
          const int more = next_key(first);
          if (more < 0) return false;
          if (more == 0) break;
          auto& m = members.emplace_back();
          if (!parse_string_after_quote(m.first) || !expect_colon() ||
              !parse_value(m.second, objects))
            return false;
        }
        leave_nesting();
        // Inner objects have been normalized by their own calls by now, so only this level is left
        // to do.
        if (objects == Objects::Normalized) normalize_members(members);
        return close_object();
      }
      default: {
        // Checked before anything is consumed, so a byte that starts no value is reported at its
        // own position.
        if (c != '-' && !is_digit(c)) return syntax_error_at_next("expected value");
        Number n;
        if (c == '-') ++i_;
        if (!parse_number(c != '-', n)) return false;
        // The three number kinds are kept apart, so 64-bit integers reach the JsonValue without
        // passing through a double.
        out = n.kind == Number::Unsigned   ? JsonValue::uint(n.unsigned_value)
              : n.kind == Number::Negative ? JsonValue::negative(n.negative_value)
                                           : JsonValue::number(n.float_value);
        return true;
      }
    }
  }

  static void normalize_members(std::vector<JsonValue::Member>& members) {
    // The sort must be stable: it keeps equal keys in the order of the text, so the last of a run
    // is the one written last. Members b:1, a:2, b:3 become a:2, b:1, b:3, and the loop below then
    // keeps a:2 and b:3.
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Of equal keys keep the last one.
    std::size_t out = 0;
    for (std::size_t k = 0; k < members.size(); ++k) {
      // Skips a member whose successor has the same key. Members are only moved towards the front,
      // so the two compared here are still intact.
      if (k + 1 < members.size() && members[k + 1].first == members[k].first) continue;
      // The test avoids moving a member onto itself while no duplicate has been dropped yet.
      if (out != k) members[out] = std::move(members[k]);
      ++out;
    }
    members.resize(out);
  }

  // An item: the tag may stand anywhere, so the other members are collected first and read as
  // the kind's record once the item is closed. Failures of that second step have no place of
  // their own yet; the list around the item gives them one.
  bool read_item(Item& item) {
    int c;
    if (!peek_value_start(c)) return false;
    // -1 until the tag is read; the object form also uses it to detect a second or a missing
    // `type`.
    int tag = -1;
    JsonValue content;
    if (c == '[') {
      if (!enter_nesting()) return false;
      ++i_;
      const bool ok = [&] {
        bool first = true;
        int more = next_element(first);
        if (more < 0) return false;
        if (more == 0) return failure_.record("missing field `type`");
        // In the array form the tag must be the first element; the remaining elements become the
        // content, in order.
        if (!read_variant_name(kTags, tag, "variant identifier")) return false;
        content = JsonValue::array();
        for (;;) {
          more = next_element(first);
          if (more < 0) return false;
          if (more == 0) return true;
          if (!parse_value(content.elements().emplace_back(), Objects::AsWritten)) return false;
        }
      }();
      leave_nesting();
      const bool end_ok = close_array();
      // Same order as in in_array: the bracket is consumed first, then a record failure gets its
      // place.
      if (!ok) return place_record_failure();
      if (!end_ok) return false;
    } else if (c == '{') {
      if (!enter_nesting()) return false;
      ++i_;
      const bool ok = [&] {
        bool first = true;
        content = JsonValue::object();
        std::string key;
        for (;;) {
          const int more = next_key(first);
          if (more < 0) return false;
          if (more == 0) break;
          if (!parse_string_after_quote(key)) return false;
          if (key == "type") {
            // Only a repeated `type` is caught here. Other repeated members go into content as
            // written, so that the value source still sees both.
            if (tag >= 0) return failure_.record("duplicate field `type`");
            if (!expect_colon() || !read_variant_name(kTags, tag, "variant identifier"))
              return false;
            continue;
          }
          auto& m = content.members().emplace_back(std::move(key), JsonValue());
          key.clear();
          // m stays valid while its value is parsed, since the nested call adds nothing to this
          // object's members.
          if (!expect_colon() || !parse_value(m.second, Objects::AsWritten)) return false;
        }
        // Can only be decided at the closing brace, because the tag may be the last member.
        if (tag < 0) return failure_.record("missing field `type`");
        return true;
      }();
      leave_nesting();
      const bool end_ok = close_object();
      if (!ok) return place_record_failure();
      if (!end_ok) return false;
    } else {
      // Any other value: read it to name it.
      JsonValue v;
      // The whole value is consumed, so the type failure is placed at its last byte; a broken
      // value fails with its own syntax message instead.
      if (!parse_value(v, Objects::AsWritten)) return false;
      return record_failure_here(invalid_type(describe_value(v), kItemExpected));
    }
    // tag is a valid index into kTags here: the paths that leave it at -1 have returned. The cast
    // needs ItemKind to be numbered in the order of kTags.
    return read_item_members_of(content, static_cast<ItemKind>(tag), failure_, item);
  }

  // Skips the value of an unknown member outside an item, whatever its depth: no recursion,
  // and nothing of it is kept.
  bool skip_value() {
    // Each round of the outer loop reads one scalar or one opening bracket, the inner loop then
    // closes what ends there. For `{"a":[1,2]}`: `{` and the key push `{`, `[` pushes `[`, 1 and
    // the comma push `[` again, after 2 the `]` uncovers `{`, and the `}` finds the stack empty
    // and ends the skip. Each open level costs one byte and does not count towards the nesting
    // limit.
    std::string frames;  // the open arrays and objects, innermost last
    for (;;) {
      int c = peek_after_whitespace();
      if (c < 0) return syntax_error_at_next("EOF while parsing a value");
      char frame = 0;
      switch (c) {
        case 'n':
          ++i_;
          if (!expect_rest_of("ull")) return false;
          break;
        case 't':
          ++i_;
          if (!expect_rest_of("rue")) return false;
          break;
        case 'f':
          ++i_;
          if (!expect_rest_of("alse")) return false;
          break;
        case '"':
          ++i_;
          if (!skip_string_after_quote()) return false;
          break;
        case '[':
        case '{':
          frame = static_cast<char>(c);
          ++i_;
          break;
        default:
          if (c != '-' && !is_digit(c)) return syntax_error_at_next("expected value");
          if (c == '-') ++i_;
          if (!skip_number()) return false;
      }
      bool accept_comma;
      if (frame) {
        // Directly after an opening bracket a comma is not allowed, but the closing bracket is.
        accept_comma = false;
      } else {
        // A scalar with nothing open around it was the whole value. Otherwise the innermost frame
        // is taken off and goes back on below if another element follows.
        if (frames.empty()) return true;
        frame = frames.back();
        frames.pop_back();
        accept_comma = true;
      }
      for (;;) {
        c = peek_after_whitespace();
        if (c == ',' && accept_comma) {
          // What follows the comma is not checked here. In `[1,]` the next round finds the bracket
          // where a value should start and reports "expected value", not the "trailing comma" of
          // next_element.
          ++i_;
          break;
        }
        if ((c == ']' && frame == '[') || (c == '}' && frame == '{')) {
          ++i_;
          if (frames.empty()) return true;
          frame = frames.back();
          frames.pop_back();
          accept_comma = true;
          // Looks again, because several levels may close in a row, as in `]]}`.
          continue;
        }
        if (c < 0)
          return syntax_error_at_next(frame == '[' ? "EOF while parsing a list"
                                                   : "EOF while parsing an object");
        if (accept_comma)
          return syntax_error_at_next(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
        break;
      }
      // In an object the key and colon are consumed here, so the outer loop stands in front of a
      // value in both kinds of frame.
      if (frame == '{') {
        c = peek_after_whitespace();
        if (c < 0) return syntax_error_at_next("EOF while parsing an object");
        if (c != '"') return syntax_error_at_next("key must be a string");
        ++i_;
        if (!skip_string_after_quote()) return false;
        c = peek_after_whitespace();
        if (c < 0) return syntax_error_at_next("EOF while parsing an object");
        if (c != ':') return syntax_error_at_next("expected `:`");
        ++i_;
      }
      // Pushed only now, when another element is known to follow; an empty array or object never
      // reaches the stack.
      frames.push_back(frame);
    }
  }

  // Checks escapes and control characters without building the text. Surrogate pairing and UTF-8
  // are judged only in parse_string_after_quote, for strings that are kept.
  bool skip_string_after_quote() {
    for (;;) {
      while (i_ < n_ && p_[i_] != '"' && p_[i_] != '\\' && p_[i_] >= 0x20) ++i_;
      if (i_ == n_) return syntax_error_at_last("EOF while parsing a string");
      if (p_[i_] == '"') {
        ++i_;
        return true;
      }
      if (p_[i_] != '\\')
        return syntax_error_at_last(
            "control character (\\u0000-\\u001F) found while parsing a string");
      ++i_;
      if (i_ >= n_) return syntax_error_at_last("EOF while parsing a string");
      const unsigned char c = p_[i_++];
      if (kEscapes[c]) continue;
      if (c != 'u') return syntax_error_at_last("invalid escape");
      // Needed only as a target for parse_hex4; the value is dropped.
      std::uint32_t v;
      if (!parse_hex4(v)) return false;
    }
  }

  // Follows the same digit rules as parse_number but converts nothing, so `1e999` is skipped here
  // while parse_number refuses it as out of range. The reader stands after a '-', if there was
  // one.
  bool skip_number() {
    const int c = peek();
    if (c == '0') {
      ++i_;
      if (is_digit(peek())) return syntax_error_at_next("invalid number");
    } else if (c >= '1' && c <= '9') {
      while (is_digit(peek())) ++i_;
    } else {
      if (c >= 0) ++i_;
      return syntax_error_at_last("invalid number");
    }
    if (peek() == '.') {
      ++i_;
      if (!is_digit(peek())) return syntax_error_at_next("invalid number");
      while (is_digit(peek())) ++i_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++i_;
      if (peek() == '+' || peek() == '-') ++i_;
      // Kept before stepping on, so that a wrong character is consumed and reported as the last
      // byte; at the end of the text d is -1 and nothing is consumed.
      const int d = peek();
      if (d >= 0) ++i_;
      if (!is_digit(d)) return syntax_error_at_last("invalid number");
      while (is_digit(peek())) ++i_;
    }
    return true;
  }

 private:
  // Borrowed from the caller's string_view; not terminated, so every read is preceded by a check
  // against n_.
  const unsigned char* p_;
  std::size_t n_;
  // Between 0 and n_ at all times; n_ means that everything has been read.
  std::size_t i_ = 0;
  // Nesting levels left, plus one.
  int depth_ = 128;
  FirstFailure& failure_;
};

// Checked at compile time: a reading method that is missing from the class or has the wrong shape
// is reported here rather than deep inside the record templates.
static_assert(RecordSource<TextSource>);

}  // namespace
}  // namespace reader

Result<Config> read_config(std::string_view bytes) {
  reader::FirstFailure failure;
  reader::TextSource source(bytes, failure);
  Config c;
  // Only whitespace may follow the record. This is looked at only after a successful read, and
  // whether the call fails is then decided by failure.failed, which covers both cases.
  if (reader::read_config_record(source, c) && !source.at_end())
    source.syntax_error_at_next("trailing characters");
  if (failure.failed) return fail(std::move(failure.message));
  return c;
}

Result<JsonValue> parse_json_value(std::string_view text) {
  reader::FirstFailure failure;
  reader::TextSource source(text, failure);
  JsonValue v;
  if (source.parse_value(v, reader::Objects::Normalized) && !source.at_end())
    source.syntax_error_at_next("trailing characters");
  if (failure.failed) return fail(std::move(failure.message));
  return v;
}

}  // namespace corvella
