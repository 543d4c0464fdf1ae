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
  friend bool operator==(const InvokeMessage&, const InvokeMessage&) = default;
};
struct PickMessage {
  PickRequest request;
  friend bool operator==(const PickMessage&, const PickMessage&) = default;
};
using PageCall = std::variant<InvokeMessage, PickMessage>;

struct PageMessage {
  bool json = false;              // the text is one JSON value, whatever its members
  std::optional<std::string> id;  // the call's id as its JSON digits, when it could be read
  Result<PageCall> body = fail("");
};

// `{"id":N,"invoke":"name","args":{...}}` or `{"id":N,"pick":{...}}`.
PageMessage read_page_message(std::string_view text);

// The token of the first message, `{"token":"..."}`; nothing when it is not that.
std::optional<std::string> read_token_message(std::string_view text);

// The page's side of the same forms, as the page writes them (for clients that stand in for
// it): a call or a pick with its id's digits, and the token message.
std::string page_message_json(std::string_view id, const PageCall& call);
std::string token_message_json(std::string_view token);

// What goes around a command's compact answer: ok_head(id), the answer as it stands, kOkTail
// (`{"id":N,"ok":` ... `}`). The answer itself is sent as it was written, never copied.
std::string ok_head(std::string_view id);
inline constexpr std::string_view kOkTail = "}";
std::string err_message(std::string_view id, std::string_view message);  // id "null" allowed
std::string event_message(std::string_view name, std::string_view payload_json);

}  // namespace corvella::bridge
