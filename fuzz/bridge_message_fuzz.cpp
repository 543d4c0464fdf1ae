// The bridge's own reader of the page's messages on arbitrary bytes: it must never crash, hang
// or read out of bounds, and whatever it accepts (a call, a pick, a token) must read again the
// same once it is written back in the page's form.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/message.hpp"

using namespace corvella::bridge;

namespace {
[[noreturn]] void fault(const char* what, std::string_view written) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(written.size()), written.data());
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const PageMessage message = read_page_message(text);
  if (message.body.ok()) {
    if (!message.json || !message.id) fault("accepted without JSON or id", text);
    const std::string written = page_message_json(*message.id, *message.body);
    const PageMessage again = read_page_message(written);
    if (!again.body.ok()) fault("written form is refused", written);
    if (again.id != message.id || !(*again.body == *message.body)) {
      fault("written form reads back otherwise", written);
    }
  } else if (message.id && !message.json) {
    fault("an id without JSON", text);
  }

  if (const auto token = read_token_message(text)) {
    const std::string written = token_message_json(*token);
    if (read_token_message(written) != token) fault("token does not read back", written);
  }
  return 0;
}
