#pragma once
// The bridge's handler until the commands exist: they need AppState, which the setup step
// makes, while the bridge must listen before it (the setup step shows the page).

#include "bridge/command_handler.hpp"

namespace corvella::app {

struct Forward final : bridge::CommandHandler {
  bridge::CommandHandler* target = nullptr;
  void invoke(std::string_view command, std::string_view args_json, bridge::Reply reply) override {
    if (target == nullptr) return reply.err("Corvella is still starting");
    target->invoke(command, args_json, std::move(reply));
  }
};

}  // namespace corvella::app
