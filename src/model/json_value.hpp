#pragma once
// A parsed JSON value: what the page passes as a command argument. Numbers keep the three
// kinds a JSON reader tells apart (unsigned and negative integers, floats), because the
// model's messages name them differently ("integer `5`", "floating point `5.0`").
//
// The objects made by parse_json_value hold each key once (a later duplicate replaces the
// earlier value) with the members in ascending byte order of their keys, so readers visit
// them in that order.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace corvella {

struct JsonMember;

class JsonValue {
 public:
  enum class Type : std::uint8_t { Null, Bool, UInt, Int, Float, String, Array, Object };
  using Member = JsonMember;  // .first is the key, .second the value

  // Defined below, where JsonMember is complete.
  JsonValue();
  ~JsonValue();
  JsonValue(const JsonValue&);
  JsonValue(JsonValue&&) noexcept;
  JsonValue& operator=(const JsonValue&);
  JsonValue& operator=(JsonValue&&) noexcept;

  static JsonValue boolean(bool b);
  static JsonValue uint(std::uint64_t u);
  static JsonValue negative(std::int64_t i);  // only for values below 0
  static JsonValue number(double f);
  static JsonValue string(std::string s);
  static JsonValue array();
  static JsonValue array(std::vector<JsonValue> elements);
  // Members are kept as given; parse_json_value sorts and deduplicates its own objects.
  static JsonValue object();
  static JsonValue object(std::vector<Member> members);

  Type type() const { return type_; }
  bool is_null() const { return type_ == Type::Null; }
  bool is_bool() const { return type_ == Type::Bool; }
  bool is_string() const { return type_ == Type::String; }
  bool is_array() const { return type_ == Type::Array; }
  bool is_object() const { return type_ == Type::Object; }
  bool is_number() const {
    return type_ == Type::UInt || type_ == Type::Int || type_ == Type::Float;
  }

  bool as_bool() const { return bool_; }
  std::uint64_t as_uint() const { return uint_; }
  std::int64_t as_int() const { return int_; }
  double as_double() const;  // any number kind
  const std::string& as_string() const { return string_; }
  const std::vector<JsonValue>& elements() const { return elements_; }
  const std::vector<Member>& members() const { return members_; }
  std::vector<JsonValue>& elements() { return elements_; }
  std::vector<Member>& members() { return members_; }

  // The first member with this key, or null.
  const JsonValue* find(std::string_view key) const;

  friend bool operator==(const JsonValue&, const JsonValue&);

 private:
  Type type_ = Type::Null;
  bool bool_ = false;
  std::uint64_t uint_ = 0;
  std::int64_t int_ = 0;
  double float_ = 0;
  std::string string_;
  std::vector<JsonValue> elements_;
  std::vector<Member> members_;
};

struct JsonMember {
  JsonMember() = default;
  JsonMember(std::string key, JsonValue value) : first(std::move(key)), second(std::move(value)) {}
  std::string first;
  JsonValue second;
  friend bool operator==(const JsonMember& a, const JsonMember& b) {
    return a.first == b.first && a.second == b.second;
  }
};

inline JsonValue::JsonValue() = default;
inline JsonValue::~JsonValue() = default;
inline JsonValue::JsonValue(const JsonValue&) = default;
inline JsonValue::JsonValue(JsonValue&&) noexcept = default;
inline JsonValue& JsonValue::operator=(const JsonValue&) = default;
inline JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;

// Parses one JSON text (RFC 8259) into a value. Failures read like the workspaces file's:
// the message and " at line {} column {}".
Result<JsonValue> parse_json_value(std::string_view text);

// How a value is named in a reader message: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_unexpected(const JsonValue& v);

// The messages for command arguments that take one text or one boolean:
// "invalid type: {}, expected a string" / "... expected a boolean".
Result<std::string> string_from_value(const JsonValue& v);
Result<bool> bool_from_value(const JsonValue& v);

}  // namespace corvella
