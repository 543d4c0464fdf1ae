/*
 * Builds tagged JSON values, compares them and looks up object members. Each factory starts from a
 * null value, sets the tag and fills the one field that goes with it, so the other fields keep
 * their defaults. Readers then pick the field by the tag, and equality descends into nested arrays
 * and objects through the vectors' own comparison.
 */
#include "model/json_value.hpp"

namespace corvella {

JsonValue JsonValue::boolean(bool b) {
  JsonValue v;
  v.type_ = Type::Bool;
  v.bool_ = b;
  return v;
}

JsonValue JsonValue::uint(std::uint64_t u) {
  JsonValue v;
  v.type_ = Type::UInt;
  v.uint_ = u;
  return v;
}

JsonValue JsonValue::negative(std::int64_t i) {
  JsonValue v;
  v.type_ = Type::Int;
  v.int_ = i;
  return v;
}

JsonValue JsonValue::number(double f) {
  JsonValue v;
  v.type_ = Type::Float;
  v.float_ = f;
  return v;
}

JsonValue JsonValue::string(std::string s) {
  JsonValue v;
  v.type_ = Type::String;
  v.string_ = std::move(s);
  return v;
}

JsonValue JsonValue::array() { return array(std::vector<JsonValue>()); }

JsonValue JsonValue::object() { return object(std::vector<Member>()); }

JsonValue JsonValue::array(std::vector<JsonValue> elements) {
  JsonValue v;
  v.type_ = Type::Array;
  v.elements_ = std::move(elements);
  return v;
}

JsonValue JsonValue::object(std::vector<Member> members) {
  JsonValue v;
  v.type_ = Type::Object;
  v.members_ = std::move(members);
  return v;
}

// Integers beyond 2^53 may be rounded: 9007199254740993 comes out as 9007199254740992. A value
// that is no number gives the 0 that float_ starts with.
double JsonValue::as_double() const {
  switch (type_) {
    case Type::UInt:
      return static_cast<double>(uint_);
    case Type::Int:
      return static_cast<double>(int_);
    default:
      return float_;
  }
}

bool operator==(const JsonValue& a, const JsonValue& b) {
  // Kinds are compared first, so uint(5) and number(5.0) differ.
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case JsonValue::Type::Null:
      return true;
    case JsonValue::Type::Bool:
      return a.bool_ == b.bool_;
    case JsonValue::Type::UInt:
      return a.uint_ == b.uint_;
    case JsonValue::Type::Int:
      return a.int_ == b.int_;
    case JsonValue::Type::Float:
      return a.float_ == b.float_;
    case JsonValue::Type::String:
      return a.string_ == b.string_;
    case JsonValue::Type::Array:
      return a.elements_ == b.elements_;
    case JsonValue::Type::Object:
      // Order counts: the same members in another order are unequal.
      return a.members_ == b.members_;
  }
  return false;
}

const JsonValue* JsonValue::find(std::string_view key) const {
  // The result points into members_, so it holds only until that vector changes.
  for (const auto& [k, v] : members_)
    if (k == key) return &v;
  return nullptr;
}

}  // namespace corvella
