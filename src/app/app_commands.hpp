#pragma once
// The command handler of this build until the page's full command set is wired in: the
// commands that the shell itself answers, and "Command {} not found" for the rest.

#include <atomic>

#include "bridge/command_handler.hpp"
#include "runtime/runtime.hpp"

namespace corvella::app {

class ShellCommands final : public bridge::CommandHandler {
 public:
  explicit ShellCommands(std::atomic<bool>& startup_capture) : startup_capture_(startup_capture) {}
  void invoke(std::string_view command, std::string_view args_json, bridge::Reply reply) override;

 private:
  std::atomic<bool>& startup_capture_;
};

}  // namespace corvella::app
