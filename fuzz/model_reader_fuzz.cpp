// The workspaces file reader and the command-argument reader on arbitrary bytes: they must
// never crash, hang or read out of bounds, and whatever they accept must survive a write and
// a second reading unchanged. The id slug of the same bytes never has "--" or a trailing "-".

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "model/json_read.hpp"
#include "model/json_write.hpp"
#include "store/store.hpp"

using namespace corvella;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto config = read_config(text); config.ok()) {
    const std::string written = config_to_pretty_json(*config);
    auto again = read_config(written);
    if (!again.ok() || !(*again == *config)) {
      std::fprintf(stderr, "file form does not read back: %s\n",
                   again.ok() ? "different config" : again.error().message.c_str());
      std::abort();
    }
  }

  if (auto value = parse_json_value(text); value.ok()) {
    if (auto w = workspace_from_value(*value); w.ok()) {
      auto again = workspace_from_json(workspace_to_json(*w));
      if (!again.ok() || !(*again == *w)) {
        std::fprintf(stderr, "compact form does not read back\n");
        std::abort();
      }
    }
    (void)settings_from_value(*value);
  }
  const std::string slug = slugify(text);
  if (slug.find("--") != std::string::npos || (!slug.empty() && slug.back() == '-') ||
      (!slug.empty() && slug.front() == '-')) {
    std::fprintf(stderr, "bad slug: %s\n", slug.c_str());
    std::abort();
  }
  return 0;
}
