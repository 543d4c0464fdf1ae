#include "commands/commands.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "commands/answers.hpp"
#include "commands/args.hpp"
#include "model/json_write.hpp"
#include "restore/launch.hpp"

namespace corvella::commands {

namespace {

using Answer = Result<std::string>;

Answer ok(std::string json) { return Answer(std::move(json)); }
Answer ok_null() { return ok(std::string(kNullJson)); }

// ---- the store commands --------------------------------------------------------------------
// Writers go through AppState::change: refusal while saves are not allowed, the change on a
// copy, the save with the lock held, the copy put in only when the save succeeded. The tray
// menu is rebuilt after change() has released the lock, since the rebuild takes the same
// (non-recursive) lock. Answers are written from copies, outside the lock.

Answer list_workspaces(CommandContext& c, const CallArgs&) {
  // The stored Config itself, held past the lock instead of copied: it never changes in place.
  const std::shared_ptr<const Config> stored = c.state.snapshot();
  return ok(workspaces_to_json(stored->workspaces));
}

Answer get_settings(CommandContext& c, const CallArgs&) {
  const Settings settings = c.state.read([](const Config& config) { return config.settings; });
  return ok(settings_to_json(settings));
}

std::vector<Workspace>::iterator first_with_id(std::vector<Workspace>& list,
                                               const std::string& id) {
  return std::find_if(list.begin(), list.end(), [&](const Workspace& w) { return w.id == id; });
}

Answer save_workspace(CommandContext& c, const CallArgs& args) {
  Result<Workspace> incoming = args.workspace("workspace");
  if (!incoming) return fail(incoming.error().message);
  Workspace workspace = std::move(incoming).value();
  Status saved = c.state.change([&](Config& next) -> Status {
    if (workspace.id.empty()) workspace.id = unique_workspace_id(workspace.name, next.workspaces);
    if (auto same = first_with_id(next.workspaces, workspace.id); same != next.workspaces.end()) {
      *same = workspace;
    } else {
      next.workspaces.push_back(workspace);
    }
    return {};
  });
  if (!saved) return fail(saved.error().message);
  c.app.refresh_tray_menu();
  return ok(workspace_to_json(workspace));
}

Answer delete_workspace(CommandContext& c, const CallArgs& args) {
  Result<std::string> id = args.text("id");
  if (!id) return fail(id.error().message);
  // Saved also when nothing matched: the file is rewritten with the same content.
  Status saved = c.state.change([&](Config& next) -> Status {
    std::erase_if(next.workspaces, [&](const Workspace& w) { return w.id == *id; });
    return {};
  });
  if (!saved) return fail(saved.error().message);
  c.app.refresh_tray_menu();
  return ok_null();
}

Answer set_settings(CommandContext& c, const CallArgs& args) {
  Result<Settings> settings = args.settings("settings");
  if (!settings) return fail(settings.error().message);
  Status saved = c.state.change([&](Config& next) -> Status {
    next.settings = *settings;
    return {};
  });
  if (!saved) return fail(saved.error().message);
  return ok(settings_to_json(*settings));
}

Answer update_from_screen(CommandContext& c, const CallArgs& args) {
  Result<std::string> id = args.text("id");
  if (!id) return fail(id.error().message);
  Result<Workspace> found = find_workspace(c.state, *id);
  if (!found) return fail(found.error().message);
  Result<Workspace> refreshed = c.runtime.run_blocking(
      [&c, w = std::move(*found)] { return c.desktop.update_workspace_from_screen(w); });
  if (!refreshed) return fail(refreshed.error().message);
  // The refusal comes only now (inside change): the re-read is done and then lost.
  Status saved = c.state.change([&](Config& next) -> Status {
    // Deleted while the screen was read: it stays deleted and the file is written anyway.
    if (auto same = first_with_id(next.workspaces, refreshed->id); same != next.workspaces.end())
      *same = *refreshed;
    return {};
  });
  if (!saved) return fail(saved.error().message);
  return ok(workspace_to_json(*refreshed));
}

// ---- capture, launch and the system commands -------------------------------------------------

Answer capture(CommandContext& c, const CallArgs&) {
  Result<CaptureResult> result =
      c.runtime.run_blocking([&c] { return c.desktop.capture_desktop(); });
  if (!result) return fail(result.error().message);
  return ok(capture_result_to_json(*result));
}

Answer launch(CommandContext& c, const CallArgs& args) {
  Result<std::string> id = args.text("id");
  if (!id) return fail(id.error().message);
  Result<LaunchSummary> summary = c.desktop.launch_workspace(*id);
  if (!summary) return fail(summary.error().message);
  return ok(launch_summary_to_json(*summary));
}

Answer list_monitors(CommandContext& c, const CallArgs&) {
  return ok(monitors_to_json(c.desktop.enum_monitors()));
}

Answer app_info(CommandContext& c, const CallArgs&) {
  Result<bool> elevated = c.app.is_elevated();
  // A failed query reports "not elevated"; app_info itself never fails.
  AppInfo info{c.version, c.commit, elevated.ok() && *elevated};
  return ok(app_info_to_json(info));
}

Answer take_startup_capture(CommandContext& c, const CallArgs&) {
  return ok(bool_to_json(c.startup_capture.exchange(false)));
}

Answer restart_as_admin(CommandContext& c, const CallArgs&) {
  if (!c.app.relaunch_elevated(kRestartParameters)) return fail(std::string(kAdminDeclined));
  c.app.request_exit(0);
  return ok_null();
}

Answer open_display_settings(CommandContext& c, const CallArgs&) {
  // Runs on a worker and waits on a blocking thread: the main thread keeps serving windows,
  // the tray and other calls until the started program ends.
  Result<bool> done = c.runtime.run_blocking([&c]() -> Result<bool> {
    Status s = c.app.open_display_settings();
    if (!s) return fail(s.error().message);
    return true;
  });
  if (!done) return fail(done.error().message);
  return ok_null();
}

Answer get_autostart(CommandContext& c, const CallArgs&) {
  Result<bool> enabled = c.app.autostart_enabled();
  if (!enabled) return fail(enabled.error().message);
  return ok(bool_to_json(*enabled));
}

Answer set_autostart(CommandContext& c, const CallArgs& args) {
  Result<bool> enabled = args.boolean("enabled");
  if (!enabled) return fail(enabled.error().message);
  Status s = c.app.set_autostart(*enabled);
  // Rebuilt whatever happened: the menu's check item reads the registration anew.
  c.app.refresh_tray_menu();
  if (!s) return fail(s.error().message);
  return ok_null();
}

Answer store_icon(CommandContext& c, const CallArgs& args) {
  Result<std::string> app_id = args.text("appId");
  if (!app_id) return fail(app_id.error().message);
  return ok(optional_string_to_json(c.icons.store_icon(*app_id)));
}

Answer program_icon(CommandContext& c, const CallArgs& args) {
  Result<std::string> path = args.text("path");
  if (!path) return fail(path.error().message);
  return ok(optional_string_to_json(c.icons.program_icon(*path)));
}

Answer program_name(CommandContext& c, const CallArgs& args) {
  Result<std::string> path = args.text("path");
  if (!path) return fail(path.error().message);
  return ok(optional_string_to_json(c.icons.program_name(*path)));
}

using Body = Answer (*)(CommandContext&, const CallArgs&);

struct Entry {
  CommandInfo info;
  Body body;
};

// open_display_settings is delivered like a quick command but waits off the main thread, so
// it is served by a worker; its answer and texts are unchanged.
constexpr std::array<Entry, 18> kCommands = {{
    {{"list_workspaces", RunsOn::MainThread}, list_workspaces},
    {{"save_workspace", RunsOn::MainThread}, save_workspace},
    {{"delete_workspace", RunsOn::MainThread}, delete_workspace},
    {{"get_settings", RunsOn::MainThread}, get_settings},
    {{"set_settings", RunsOn::MainThread}, set_settings},
    {{"update_from_screen", RunsOn::Worker}, update_from_screen},
    {{"capture", RunsOn::Worker}, capture},
    {{"launch", RunsOn::Worker}, launch},
    {{"list_monitors", RunsOn::MainThread}, list_monitors},
    {{"app_info", RunsOn::MainThread}, app_info},
    {{"take_startup_capture", RunsOn::MainThread}, take_startup_capture},
    {{"restart_as_admin", RunsOn::MainThread}, restart_as_admin},
    {{"open_display_settings", RunsOn::Worker}, open_display_settings},
    {{"get_autostart", RunsOn::MainThread}, get_autostart},
    {{"set_autostart", RunsOn::MainThread}, set_autostart},
    {{"store_icon", RunsOn::Worker}, store_icon},
    {{"program_icon", RunsOn::Worker}, program_icon},
    {{"program_name", RunsOn::Worker}, program_name},
}};

constexpr std::array<CommandInfo, 18> make_infos() {
  std::array<CommandInfo, 18> infos{};
  for (std::size_t i = 0; i < kCommands.size(); ++i) infos[i] = kCommands[i].info;
  return infos;
}
constexpr std::array<CommandInfo, 18> kInfos = make_infos();

// A body that throws (std::bad_alloc while it builds its answer, say) fails its own call
// with the exception's text; the thread it ran on, and the program, go on.
Answer run_body(Body body, CommandContext& context, std::string_view name,
                std::string_view args_json) {
  try {
    return body(context, CallArgs(name, args_json));
  } catch (const std::exception& e) {
    return fail("Command " + std::string(name) + " failed: " + e.what());
  } catch (...) {
    return fail("Command " + std::string(name) + " failed");
  }
}

}  // namespace

std::span<const CommandInfo> command_table() { return kInfos; }

bool dispatch_command(CommandContext& context, std::string_view name, std::string_view args_json,
                      Responder respond) {
  const auto entry = std::find_if(kCommands.begin(), kCommands.end(),
                                  [&](const Entry& e) { return e.info.name == name; });
  if (entry == kCommands.end()) return false;
  if (entry->info.runs_on == RunsOn::MainThread) {
    respond(run_body(entry->body, context, name, args_json));
  } else {
    context.runtime.spawn(
        [&context, body = entry->body, name = std::string(name), args = std::string(args_json),
         respond = std::move(respond)] { respond(run_body(body, context, name, args)); });
  }
  return true;
}

void Commands::invoke(std::string_view command, std::string_view args_json, bridge::Reply reply) {
  if (!dispatch_command(context_, command, args_json, reply)) {
    reply.err(bridge::command_not_found(command));
  }
}

}  // namespace corvella::commands
