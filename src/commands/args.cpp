/*
 * Turns the JSON arguments of one call into typed values, or into the failure text for the page.
 * The constructor parses the text once and keeps the outcome, good or bad. Each typed reader then
 * looks up its member and hands it through read_member to a reader of the model.
 */
#include "commands/args.hpp"

#include <fmt/format.h>

#include "model/json_read.hpp"

namespace corvella::commands {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

std::string missing_key(std::string_view command, std::string_view key) {
  return fmt::format("command {} missing required key {}", command, key);
}

// A parse failure is stored here and not reported, so a command that reads no arguments still runs
// with malformed text.
CallArgs::CallArgs(std::string_view command, std::string_view args_json)
    : command_(command), args_(parse_json_value(args_json)) {}

Result<const JsonValue*> CallArgs::member(std::string_view key) const {
  if (!args_) return fail(invalid_args(key, command_, args_.error().message));
  // A value such as [1] is no object, so its lookup ends like that of an absent key.
  const JsonValue* v = args_->is_object() ? args_->find(key) : nullptr;
  if (v == nullptr) return fail(invalid_args(key, command_, missing_key(command_, key)));
  return v;
}

namespace {

// Runs one reader on the member and wraps its failure in the frame's text.
template <class T, class Read>
Result<T> read_member(const Result<const JsonValue*>& m, std::string_view key,
                      std::string_view command, Read read) {
  // member() has already framed this text; wrapping it again would repeat key and command.
  if (!m) return fail(m.error().message);
  Result<T> value = read(**m);
  if (!value) return fail(invalid_args(key, command, value.error().message));
  return value;
}

}  // namespace

Result<std::string> CallArgs::text(std::string_view key) const {
  return read_member<std::string>(member(key), key, command_, string_from_value);
}

Result<bool> CallArgs::boolean(std::string_view key) const {
  return read_member<bool>(member(key), key, command_, bool_from_value);
}

Result<Workspace> CallArgs::workspace(std::string_view key) const {
  return read_member<Workspace>(member(key), key, command_, workspace_from_value);
}

Result<Settings> CallArgs::settings(std::string_view key) const {
  return read_member<Settings>(member(key), key, command_, settings_from_value);
}

}  // namespace corvella::commands
