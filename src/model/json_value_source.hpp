#pragma once
// The value source: the records read from a JsonValue, for command arguments
// (workspace_from_value, settings_from_value of json_read.hpp) and for the members of an item
// that the text source collected.

#include "model/json_read_messages.hpp"
#include "model/json_value.hpp"
#include "model/model.hpp"

namespace corvella::reader {

// Reads `members` (an item's members without its tag, as an object or as the array of the
// members after the tag) as the record of `kind`, with the item rules; the first failure goes
// to `failure`, without a position.
bool read_item_members_of(const JsonValue& members, ItemKind kind, FirstFailure& failure,
                          Item& item);

}  // namespace corvella::reader
