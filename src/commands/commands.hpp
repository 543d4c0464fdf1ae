#pragma once
// The commands of the page: the table of the 18 names, the dispatch of one call to the main
// thread or a worker, and the answer.
//
//   Commands commands(context);            // context outlives every task it spawns
//   bridge options.commands = &commands;   // the bridge delivers each call on the main thread
//
// Quick commands run inside `dispatch_command` on the main thread and have answered when it
// returns. Asynchronous commands move the call into a task on the runtime's workers, read
// their arguments there and answer from there; nothing waits for them.

#include <atomic>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "bridge/command_handler.hpp"
#include "commands/services.hpp"
#include "runtime/runtime.hpp"
#include "store/store.hpp"

namespace corvella::commands {

// The store's refusal and save texts come from AppState, "Workspace '{}' not found" from the
// launch entry's find_workspace.
inline constexpr std::string_view kAdminDeclined = "Administrator access was declined";
// What `restart_as_admin` hands the elevated instance.
inline constexpr std::string_view kRestartParameters = "--capture --replace --elevated";

enum class RunsOn : std::uint8_t { MainThread, Worker };
struct CommandInfo {
  std::string_view name;
  RunsOn runs_on;
};
// The 18 commands, in the page's order.
std::span<const CommandInfo> command_table();

// Everything a command reaches besides its arguments.
struct CommandContext {
  AppState& state;
  // StartupCapture: true when the program was started with --capture, until the page takes it.
  std::atomic<bool>& startup_capture;
  AppControl& app;
  DesktopWork& desktop;
  IconSource& icons;
  runtime::Runtime& runtime;
  std::string version;  // of the built-in configuration
  std::string commit;   // the build commit
};

// Takes exactly one answer: the compact JSON of a success or the message of a failure.
using Responder = std::function<void(Result<std::string>)>;

// Runs one call of the page; false when `name` is none of the 18 (exact, case-sensitive),
// in which case nothing ran and nothing was answered.
bool dispatch_command(CommandContext& context, std::string_view name, std::string_view args_json,
                      Responder respond);

// The bridge's handler: dispatch_command, and "Command {} not found" for the rest.
class Commands final : public bridge::CommandHandler {
 public:
  explicit Commands(CommandContext& context) : context_(context) {}
  void invoke(std::string_view command, std::string_view args_json, bridge::Reply reply) override;

 private:
  CommandContext& context_;
};

}  // namespace corvella::commands
