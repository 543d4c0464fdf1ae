#pragma once
// The words of the reader's messages, shared by both sources: how a value that was found is
// named ("integer `5`", "string \"x\"", "map"), the "invalid type / value / length" and
// "unknown variant" forms, the range rules of the integer members, and the first failure of
// a reading. Users see these texts in the load notification and in command errors, so they
// stay exact.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/json_value.hpp"

namespace corvella::reader {

// The names of an enumeration's values (or of the item tags), in the order of its values.
struct VariantNames {
  std::span<const std::string_view> names;
  // The value's index, or -1 for a name that is not among them.
  int find(std::string_view name) const {
    for (std::size_t k = 0; k < names.size(); ++k)
      if (names[k] == name) return static_cast<int>(k);
    return -1;
  }
};

// A number as the text source read it, before a member's type is applied: integers that fit
// 64 bits stay integers (-0 does not), everything else is a 64-bit float.
struct Number {
  enum Kind : std::uint8_t { Unsigned, Negative, Float } kind = Unsigned;
  std::uint64_t unsigned_value = 0;
  std::int64_t negative_value = 0;
  double float_value = 0;
};

// "unknown variant `x`, expected `a` or `b`" (one of ... for more than two).
std::string unknown_variant(std::string_view found, const VariantNames& allowed);

// How a found value is named: string "..." (escaped to stay on one line), floating point `1.5`,
// integer `5`, and for a value of the tree also null, boolean `true`, sequence and map.
std::string describe_string(std::string_view s);
std::string describe_number(const Number& n);
std::string describe_value(const JsonValue& v);

std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t found, std::string_view expected);
// "1 element in sequence", "3 elements in sequence".
std::string elements_in_sequence(std::size_t n);
// What an array form of a record with required members expects:
// "struct Placement with 8 elements".
std::string record_with_elements(std::string_view record, std::size_t count);

// The integer members: u32 (z, delaySeconds, version) and i32 (rectangle edges).
enum class IntegerType : std::uint8_t { U32, I32 };
inline std::string_view name_of(IntegerType type) {
  return type == IntegerType::U32 ? "u32" : "i32";
}

// The number as a member of that type; false with the message ("invalid value: integer `-1`,
// expected u32", "invalid type: floating point `1.5`, expected i32") when it is not one.
inline bool number_to_integer(const Number& n, IntegerType type, std::int64_t& out,
                              std::string& error) {
  switch (n.kind) {
    case Number::Unsigned:
      if (n.unsigned_value > (type == IntegerType::U32 ? 4294967295ull : 2147483647ull)) {
        error = invalid_value(describe_number(n), name_of(type));
        return false;
      }
      out = static_cast<std::int64_t>(n.unsigned_value);
      return true;
    case Number::Negative:
      if (type == IntegerType::U32 || n.negative_value < -2147483648ll) {
        error = invalid_value(describe_number(n), name_of(type));
        return false;
      }
      out = n.negative_value;
      return true;
    default:
      error = invalid_type(describe_number(n), name_of(type));
      return false;
  }
}

// The first failure of a reading. Messages that belong to a place in the text get their
// position when they are made (syntax) or when the record or list around them ends (record
// rules); a later failure never replaces the first.
struct FirstFailure {
  bool failed = false;
  bool has_position = false;
  std::string message;

  // Keeps `m` unless a failure came first. Always false, so that a reader can
  // `return failure.record(...)`.
  bool record(std::string m) {
    if (!failed) {
      failed = true;
      message = std::move(m);
    }
    return false;
  }
};

}  // namespace corvella::reader
