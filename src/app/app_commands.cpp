/*
 * Answers two named commands directly and refuses other names with the bridge's command-not-found
 * error; arguments go unread.
 */
#include "app_commands.hpp"

#include <fmt/format.h>

#include "config/app_config.hpp"

namespace corvella::app {

void ShellCommands::invoke(std::string_view command, std::string_view, bridge::Reply reply) {
  if (command == "take_startup_capture") {
    // Reading also clears the flag in one step, so a second request gets "false".
    return reply.ok(startup_capture_.exchange(false) ? "true" : "false");
  }
  if (command == "app_info") {
    return reply.ok(fmt::format(R"({{"version":"{}","commit":"{}","elevated":true}})",
                                config::kAppConfig.version, config::build_commit()));
  }
  reply.err(bridge::command_not_found(command));
}

}  // namespace corvella::app
