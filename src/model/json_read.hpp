#pragma once
// Reading the model from JSON: the workspaces file (read_config, straight from the bytes, with
// " at line {} column {}" on failures) and the records of command arguments (from a value
// that parse_json_value made; the message alone). Both accept each record as an object or as
// an array of its members in declaration order, take the defaults of absent members, cut
// delaySeconds to 30 and report the first failure only.

#include <string_view>

#include "base/result.hpp"
#include "model/json_value.hpp"
#include "model/model.hpp"

namespace corvella {

Result<Config> read_config(std::string_view bytes);

Result<Workspace> workspace_from_value(const JsonValue& value);
Result<Settings> settings_from_value(const JsonValue& value);

// A command argument given as JSON text: parse_json_value, then the reader above. Syntax
// failures carry their line and column, record failures do not.
Result<Workspace> workspace_from_json(std::string_view text);
Result<Settings> settings_from_json(std::string_view text);

}  // namespace corvella
