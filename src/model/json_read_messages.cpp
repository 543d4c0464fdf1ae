/*
 * Builds the wording of reader failures as plain strings and keeps no state between calls. A found
 * value is first turned into a phrase such as "integer `5`", and that phrase is then set into an
 * "invalid type" or "invalid value" sentence. Numbers from the text and values of the tree share
 * one float wording, so both sources name a float alike. The last functions use these pieces to
 * read a single string or boolean argument.
 */
#include "model/json_read_messages.hpp"

#include <fmt/format.h>

#include "model/json_writer.hpp"

namespace corvella {
namespace reader {
namespace {

// The text between the quotes of `string "..."`: quotes, backslashes and control characters
// escaped so the message stays on one line.
void append_debug_string(std::string& out, std::string_view s) {
  out.push_back('"');
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(s[i + 1]));
          ++i;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

std::string describe_float(double d) {
  std::string m = "floating point `";
  append_json_double(m, d);
  m += '`';
  return m;
}

}  // namespace

std::string unknown_variant(std::string_view found, const VariantNames& allowed) {
  std::string m = fmt::format("unknown variant `{}`, expected ", found);
  const auto& names = allowed.names;
  if (names.size() == 1) {
    m += fmt::format("`{}`", names[0]);
  } else if (names.size() == 2) {
    m += fmt::format("`{}` or `{}`", names[0], names[1]);
  } else {
    m += "one of ";
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (k) m += ", ";
      m += fmt::format("`{}`", names[k]);
    }
  }
  return m;
}

std::string describe_string(std::string_view s) {
  std::string m = "string ";
  append_debug_string(m, s);
  return m;
}

std::string describe_number(const Number& n) {
  switch (n.kind) {
    case Number::Unsigned:
      return fmt::format("integer `{}`", n.unsigned_value);
    case Number::Negative:
      return fmt::format("integer `{}`", n.negative_value);
    default:
      return describe_float(n.float_value);
  }
}

std::string describe_value(const JsonValue& v) {
  switch (v.type()) {
    case JsonValue::Type::Null:
      return "null";
    case JsonValue::Type::Bool:
      return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case JsonValue::Type::UInt:
      return fmt::format("integer `{}`", v.as_uint());
    case JsonValue::Type::Int:
      return fmt::format("integer `{}`", v.as_int());
    case JsonValue::Type::Float:
      return describe_float(v.as_double());
    case JsonValue::Type::String:
      return describe_string(v.as_string());
    case JsonValue::Type::Array:
      return "sequence";
    case JsonValue::Type::Object:
      return "map";
  }
  // The listed types have all returned above; this gives a result for a type value outside the
  // enumeration.
  return "null";
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found, expected);
}
std::string invalid_value(std::string_view found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found, expected);
}
std::string invalid_length(std::size_t found, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", found, expected);
}
// Only 1 takes the singular, so 0 gives "0 elements in sequence".
std::string elements_in_sequence(std::size_t n) {
  return n == 1 ? "1 element in sequence" : fmt::format("{} elements in sequence", n);
}
std::string record_with_elements(std::string_view record, std::size_t count) {
  return fmt::format("{} with {} elements", record, count);
}

}  // namespace reader

// The value-argument messages of json_value.hpp speak the same words.

std::string describe_unexpected(const JsonValue& v) { return reader::describe_value(v); }

// Nothing is converted: the number 5 fails with "invalid type: integer `5`, expected a string",
// and null fails too.
Result<std::string> string_from_value(const JsonValue& v) {
  if (!v.is_string()) return fail(reader::invalid_type(reader::describe_value(v), "a string"));
  return v.as_string();
}

Result<bool> bool_from_value(const JsonValue& v) {
  if (!v.is_bool()) return fail(reader::invalid_type(reader::describe_value(v), "a boolean"));
  return v.as_bool();
}

}  // namespace corvella
