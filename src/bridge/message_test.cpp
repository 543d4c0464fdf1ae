#include "bridge/message.hpp"

#include <gtest/gtest.h>

#include "model/json_writer.hpp"

namespace corvella::bridge {
namespace {

// The page parses these forms with JSON.parse: every control character must be escaped, and
// everything else (DEL, non-ASCII) must pass through byte for byte.
TEST(MessageForms, TextsAreEscapedAsJsonStrings) {
  EXPECT_EQ(json_string("plain"), "\"plain\"");
  EXPECT_EQ(json_string(std::string("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f\0z", 16)),
            "\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\\u0000z\"");
  EXPECT_EQ(json_string("caf\xc3\xa9 \xf0\x9f\x98\x80"), "\"caf\xc3\xa9 \xf0\x9f\x98\x80\"");
  EXPECT_EQ(err_message("7", "bad \"name\"\n"), "{\"id\":7,\"err\":\"bad \\\"name\\\"\\n\"}");
  EXPECT_EQ(event_message("changed", "{}"), "{\"event\":\"changed\",\"payload\":{}}");
}

// Escaped characters of a page's text become UTF-8: pairs join, an unpaired half becomes U+FFFD.
TEST(MessageForms, UnicodeEscapesBecomeUtf8) {
  const PageMessage m =
      read_page_message(R"({"id":1,"invoke":"a\u00e9\u20ac\ud83d\ude00\udc00\ud83dz"})");
  ASSERT_TRUE(m.body.ok()) << m.body.error().message;
  const auto* call = std::get_if<InvokeMessage>(&*m.body);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->command, "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbd\xef\xbf\xbdz");
}

// What a client standing in for the page writes is what the bridge reads.
TEST(MessageForms, ThePagesFormsReadBack) {
  const PageCall calls[] = {
      InvokeMessage{"save_workspace", R"({"workspace":{"name":"R&D \"x\""}})"},
      InvokeMessage{"caf\xc3\xa9\n", "[]"},
      PickMessage{{false, {{"Programs", {"exe", "bat"}}, {"All", {}}}}},
      PickMessage{{true, {}}},
  };
  for (const PageCall& call : calls) {
    const std::string text = page_message_json("42", call);
    SCOPED_TRACE(text);
    const PageMessage m = read_page_message(text);
    ASSERT_TRUE(m.body.ok()) << m.body.error().message;
    EXPECT_EQ(m.id, std::optional<std::string>("42"));
    EXPECT_TRUE(*m.body == call);
  }
  EXPECT_EQ(read_token_message(token_message_json("t\"\x01")),
            std::optional<std::string>("t\"\x01"));
}

}  // namespace
}  // namespace corvella::bridge
