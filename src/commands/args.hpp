#pragma once
// Reading the page arguments of one command call. Each reader takes the arguments object,
// the command's name and the member's key, and fails with the text the page sees:
//   "invalid args `{key}` for command `{command}`: {reason}"
// where the reason is "command {command} missing required key {key}" for an absent member,
// and the reader's message ("invalid type: integer `5`, expected a string", or the messages
// of the model's record readers) for a member it cannot read. Members no command reads are
// ignored.

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "model/json_value.hpp"
#include "model/model.hpp"

namespace corvella::commands {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);
std::string missing_key(std::string_view command, std::string_view key);

// The arguments of one call as the bridge hands them over: JSON text, "{}" when the page sent
// none. Text that is no JSON fails every page argument with its reader's message; a value
// that is no object has no members.
class CallArgs {
 public:
  CallArgs(std::string_view command, std::string_view args_json);

  std::string_view command() const { return command_; }

  Result<std::string> text(std::string_view key) const;
  Result<bool> boolean(std::string_view key) const;
  Result<Workspace> workspace(std::string_view key) const;
  Result<Settings> settings(std::string_view key) const;

 private:
  // The member under `key`, or the failure text for an absent one.
  Result<const JsonValue*> member(std::string_view key) const;

  std::string command_;
  Result<JsonValue> args_;
};

}  // namespace corvella::commands
