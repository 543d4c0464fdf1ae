// The value source: reads the records from a JsonValue. Command arguments arrive as values
// (parse_json_value), and the text source hands over the members of each item as one.

#include "model/json_value_source.hpp"

#include <fmt/format.h>

#include <vector>

#include "model/json_read.hpp"
#include "model/json_records.hpp"

namespace corvella {
namespace reader {
namespace {

// Where the value comes from; two rules differ between the two.
enum class ValueRules : std::uint8_t {
  Argument,     // a command argument outside an item
  ItemMembers,  // the members of an item, from the file or from a command argument
};

// Callers check is_number() first, so the last branch can take what remains for a float. For an
// unsigned value, kind stays as a fresh Number has it.
Number number_of(const JsonValue& v) {
  Number n;
  if (v.type() == JsonValue::Type::UInt) {
    n.unsigned_value = v.as_uint();
  } else if (v.type() == JsonValue::Type::Int) {
    n.kind = Number::Negative;
    n.negative_value = v.as_int();
  } else {
    n.kind = Number::Float;
    n.float_value = v.as_double();
  }
  return n;
}

// Reads through a cursor: each reader looks at the value current_ points to, and the container
// readers move the cursor to a child before they call the child's reader. The cursor is not moved
// back afterwards, so a container keeps its own reference to the value it walks. A false result
// means the failure is already recorded, and callers only pass it up.
class ValueSource {
 public:
  ValueSource(FirstFailure& failure, ValueRules rules) : failure_(failure), rules_(rules) {}

  // Must come before the first read, since the readers dereference the cursor unchecked. Only the
  // address is kept, so the value has to outlive the reading.
  void stand_before(const JsonValue& v) { current_ = &v; }

  bool read_string(std::string& out) {
    if (!current_->is_string()) return mistyped("a string");
    out = current_->as_string();
    return true;
  }
  bool read_opt_string(std::optional<std::string>& out) {
    if (current_->is_null()) {
      out.reset();
      return true;
    }
    // The string must exist before read_string can fill it; after a type failure `out` therefore
    // holds an empty string, not nullopt.
    out.emplace();
    return read_string(*out);
  }
  bool read_bool(bool& out) {
    if (!current_->is_bool()) return mistyped("a boolean");
    out = current_->as_bool();
    return true;
  }
  bool read_integer(IntegerType type, std::int64_t& out) {
    // The kind is checked here, the fit to the type in number_to_integer, whose message is
    // recorded as it stands.
    if (!current_->is_number()) return mistyped(name_of(type));
    std::string error;
    if (!number_to_integer(number_of(*current_), type, out, error))
      return failure_.record(std::move(error));
    return true;
  }
  bool read_u32(std::uint32_t& out) {
    std::int64_t v;
    if (!read_integer(IntegerType::U32, v)) return false;
    // The narrowing relies on read_integer having held the value to the U32 range; the signed
    // 64-bit step holds all of it, up to 4294967295.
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
    // Integers pass too: `5` reads as 5.0.
    if (!current_->is_number()) return mistyped("f64");
    out = current_->as_double();
    return true;
  }

  // The parts go straight into `r`, so a failure at the third leaves x and y already changed.
  // Length is tested element by element: [1, 2] fails at k = 2 with length 2, but ["a"] fails on
  // the type of its first element before its length matters.
  template <class Space>
  bool read_rect(BasicRect<Space>& r) {
    const JsonValue& v = *current_;
    if (!v.is_array()) return mistyped("an array of length 4");
    const auto& elements = v.elements();
    std::int32_t* parts[] = {&r.x, &r.y, &r.width, &r.height};
    for (std::size_t k = 0; k < 4; ++k) {
      if (k >= elements.size()) return failure_.record(invalid_length(k, "an array of length 4"));
      current_ = &elements[k];
      if (!read_i32(*parts[k])) return false;
    }
    if (elements.size() > 4) return too_many_elements(elements.size(), 4);
    return true;
  }

  // `element` takes no argument; it reads whatever the cursor stands on. An empty array succeeds
  // without a call.
  template <class Element>
  bool read_list(Element&& element) {
    const JsonValue& v = *current_;
    if (!v.is_array()) return mistyped("a sequence");
    for (const JsonValue& e : v.elements()) {
      current_ = &e;
      if (!element()) return false;
    }
    return true;
  }

  // Accepts a record in two forms: an array, whose elements match record.fields by position, or an
  // object, matched by key in the order its members come. read_member gets the field's member and
  // reads at the cursor. It is not called for an absent optional field, so the target keeps the
  // value it had.
  template <class Member, class ReadMember>
  bool read_struct(const Record<Member>& record, ReadMember&& read_member) {
    const std::size_t count = record.fields.size();
    const JsonValue& v = *current_;
    if (v.is_array()) {
      const auto& elements = v.elements();
      for (std::size_t k = 0; k < count; ++k) {
        if (k < elements.size()) {
          current_ = &elements[k];
          if (!read_member(record.fields[k].member)) return false;
        } else if (record.fields[k].required()) {
          return failure_.record(invalid_length(k, record.with_elements()));
        }
      }
      if (elements.size() > count) return too_many_elements(elements.size(), count);
      return true;
    }
    if (v.is_object()) {
      // One bit per field index, which limits a record to 32 fields. With fields 0 and 2 read,
      // `seen` is 5, and the test of field 1 against mask 2 finds it missing.
      std::uint32_t seen = 0;
      for (const auto& [key, value] : v.members()) {
        const int k = record.find(key);
        // Unknown keys are passed over without a look at their values, even when repeated.
        if (k < 0) continue;
        // Can occur because JsonValue::object keeps members as given, duplicates included.
        if (seen & (1u << k)) return failure_.record(fmt::format("duplicate field `{}`", key));
        seen |= 1u << k;
        current_ = &value;
        if (!read_member(record.fields[k].member)) return false;
      }
      // Runs after all members are read, so a bad value is reported ahead of a missing field; of
      // several missing fields the first in record order is named.
      for (std::size_t k = 0; k < count; ++k)
        if (record.fields[k].required() && !(seen & (1u << k)))
          return failure_.record(fmt::format("missing field `{}`", record.fields[k].key));
      return true;
    }
    return mistyped(record.expected);
  }

  // An enumeration: "quit", or {"quit": null}. Inside an item an empty object stands for "no
  // value" as well as null does.
  bool read_variant_index(const VariantNames& names, int& out) {
    const JsonValue& v = *current_;
    if (v.is_string()) {
      out = names.find(v.as_string());
      if (out < 0) return failure_.record(unknown_variant(v.as_string(), names));
      return true;
    }
    if (v.is_object()) {
      // Also guards front() below, which needs at least one member.
      if (v.members().size() != 1)
        return failure_.record(invalid_value("map", "map with a single key"));
      const auto& [key, value] = v.members().front();
      out = names.find(key);
      // The name is judged before its value, so an unknown name with a wrong value is reported as
      // unknown.
      if (out < 0) return failure_.record(unknown_variant(key, names));
      if (value.is_null() ||
          (rules_ == ValueRules::ItemMembers && value.is_object() && value.members().empty()))
        return true;
      return failure_.record(invalid_type(describe_value(value), "unit"));
    }
    return mistyped("string or map");
  }
  // The index in `names` becomes the enumerator by a plain cast, so each table must list its names
  // in the order of the enumerators' values.
  template <class Enumeration>
  bool read_enumeration(const VariantNames& names, Enumeration& out) {
    int k;
    if (!read_variant_index(names, k)) return false;
    out = static_cast<Enumeration>(k);
    return true;
  }
  bool read_shell(ShellKind& s) { return read_enumeration(kShells, s); }
  bool read_state(WindowState& s) { return read_enumeration(kStates, s); }
  bool read_order(LaunchOrder& o) { return read_enumeration(kOrders, o); }
  bool read_close(CloseAction& c) { return read_enumeration(kCloses, c); }

  // An item of a command argument: the tag is taken from the value, the other members are then
  // read as the kind's record with the item rules.
  bool read_item(Item& item) {
    const JsonValue& v = *current_;
    if (v.is_object()) {
      const JsonValue* type = v.find("type");
      if (!type) return failure_.record("missing field `type`");
      ItemKind kind;
      if (!read_tag(*type, kind)) return false;
      // The object goes on whole, with "type" still among its members; read_struct skips keys its
      // record does not find.
      return read_item_members_of(v, kind, failure_, item);
    }
    if (v.is_array()) {
      const auto& elements = v.elements();
      if (elements.empty()) return failure_.record("missing field `type`");
      ItemKind kind;
      if (!read_tag(elements[0], kind)) return false;
      // Fields are matched by position, so the tag has to go before the rest is read: ["url", "x"]
      // becomes ["x"], with "x" at index 0. The elements are copied, and `rest` must live until
      // the nested read returns because that source keeps its address.
      const JsonValue rest =
          JsonValue::array(std::vector<JsonValue>(elements.begin() + 1, elements.end()));
      return read_item_members_of(rest, kind, failure_, item);
    }
    return mistyped(kItemExpected);
  }

 private:
  // Describes the value under the cursor, so it has to be called before the cursor moves to a
  // child.
  bool mistyped(std::string_view expected) {
    return failure_.record(invalid_type(describe_value(*current_), expected));
  }
  // `found` is the whole length, `taken` the number the record could use: five elements for a
  // rectangle give 5 and 4.
  bool too_many_elements(std::size_t found, std::size_t taken) {
    return failure_.record(invalid_length(found, rules_ == ValueRules::Argument
                                                     ? "fewer elements in array"
                                                     : elements_in_sequence(taken)));
  }
  // The tag is passed in because the cursor still stands on the item, where mistyped would
  // describe the wrong value. Only a string will do; the {"name": null} form of read_variant_index
  // is not accepted.
  bool read_tag(const JsonValue& type, ItemKind& kind) {
    if (!type.is_string())
      return failure_.record(invalid_type(describe_value(type), "variant identifier"));
    const int tag = kTags.find(type.as_string());
    if (tag < 0) return failure_.record(unknown_variant(type.as_string(), kTags));
    kind = static_cast<ItemKind>(tag);
    return true;
  }

  // Shared with the source that read_item_members_of makes, so a failure inside an item reaches
  // the outermost caller.
  FirstFailure& failure_;
  // Decides the wording for surplus elements and whether {"quit": {}} passes as "quit".
  ValueRules rules_;
  const JsonValue* current_ = nullptr;
};

// Reports a reader that ValueSource lacks here, rather than deep inside the templates that use it.
static_assert(ItemMemberSource<ValueSource>);

}  // namespace

// A fresh source puts everything below the item under the ItemMembers rules, whatever rules the
// caller reads by.
bool read_item_members_of(const JsonValue& members, ItemKind kind, FirstFailure& failure,
                          Item& item) {
  ValueSource source(failure, ValueRules::ItemMembers);
  source.stand_before(members);
  return read_item_members(source, kind, item);
}

}  // namespace reader

Result<Workspace> workspace_from_value(const JsonValue& value) {
  reader::FirstFailure failure;
  reader::ValueSource source(failure, reader::ValueRules::Argument);
  source.stand_before(value);
  Workspace w;
  // A failed read may leave `w` partly filled; it is dropped and only the message is returned.
  if (!reader::read_workspace(source, w)) return fail(std::move(failure.message));
  return w;
}

Result<Settings> settings_from_value(const JsonValue& value) {
  reader::FirstFailure failure;
  reader::ValueSource source(failure, reader::ValueRules::Argument);
  source.stand_before(value);
  Settings s;
  if (!reader::read_settings(source, s)) return fail(std::move(failure.message));
  return s;
}

// Fails in either of two steps: a syntax error comes with its place in the text, while a failure
// to match the model has none, since a JsonValue keeps no positions.
Result<Workspace> workspace_from_json(std::string_view text) {
  auto v = parse_json_value(text);
  if (!v) return fail(v.error().message);
  return workspace_from_value(*v);
}

Result<Settings> settings_from_json(std::string_view text) {
  auto v = parse_json_value(text);
  if (!v) return fail(v.error().message);
  return settings_from_value(*v);
}

}  // namespace corvella
