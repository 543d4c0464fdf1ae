#pragma once
// The JSON messages of the page's socket: reading what the page sends, writing what the
// program answers. A small reader of its own: it only has to take apart one envelope and
// check that "args" is well-formed JSON, which it hands on as text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.hpp"
#include "bridge/command_handler.hpp"

namespace corvella::bridge {

struct InvokeMessage {
  std::string command;
  std::string args_json;  // "{}" when absent
};
struct PickMessage {
  PickRequest request;
};

struct PageMessage {
  std::optional<std::string> id;  // the call's id as its JSON digits, when it could be read
  Result<std::variant<InvokeMessage, PickMessage>> body = fail("");
};

// `{"id":N,"invoke":"name","args":{...}}` or `{"id":N,"pick":{...}}`.
PageMessage read_page_message(std::string_view text);

// The token of the first message, `{"token":"..."}`; nothing when it is not that.
std::optional<std::string> read_token_message(std::string_view text);

// JSON string literal of `text` (UTF-8 passed through, controls escaped).
std::string json_string(std::string_view text);

// What goes around a command's compact answer: ok_head(id), the answer as it stands, kOkTail
// (`{"id":N,"ok":` ... `}`). The answer itself is sent as it was written, never copied.
std::string ok_head(std::string_view id);
inline constexpr std::string_view kOkTail = "}";
std::string err_message(std::string_view id, std::string_view message);  // id "null" allowed
std::string event_message(std::string_view name, std::string_view payload_json);

}  // namespace corvella::bridge
