#include "commands/commands.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "commands/answers.hpp"
#include "commands/args.hpp"
#include "model/json_write.hpp"

namespace corvella::commands {

std::string save_error(std::string_view reason) {
  return fmt::format("Could not save workspaces.json: {}", reason);
}

std::string workspace_not_found(std::string_view id) {
  return fmt::format("Workspace '{}' not found", id);
}

namespace {

using Answer = Result<std::string>;

Answer ok(std::string json) { return Answer(std::move(json)); }
Answer ok_null() { return ok(std::string(kNullJson)); }

// ---- the store commands --------------------------------------------------------------------
// Every writer builds the new Config from a copy, saves it with the lock held and puts it in
// only when the save succeeded; the tray menu is rebuilt after the lock is released, since the
// rebuild takes the same (non-recursive) lock.

Config copy_config(const Config& stored) { return stored; }

Answer list_workspaces(CommandContext& c, const CallArgs&) {
  std::vector<Workspace> copies;
  {
    std::lock_guard lock(c.store.mutex());
    copies = c.store.config().workspaces;
  }
  return ok(workspaces_to_json(copies));
}

Answer get_settings(CommandContext& c, const CallArgs&) {
  Settings settings;
  {
    std::lock_guard lock(c.store.mutex());
    settings = c.store.config().settings;
  }
  return ok(settings_to_json(settings));
}

Answer save_workspace(CommandContext& c, const CallArgs& args) {
  Result<Workspace> incoming = args.workspace("workspace");
  if (!incoming) return fail(incoming.error().message);
  if (!c.store.saves_allowed()) return fail(std::string(kSavesRefused));
  Workspace workspace = std::move(incoming).value();
  {
    std::lock_guard lock(c.store.mutex());
    Config next = copy_config(c.store.config());
    if (workspace.id.empty()) {
      workspace.id = c.store.unique_workspace_id(workspace.name, next.workspaces);
    }
    auto same = std::find_if(next.workspaces.begin(), next.workspaces.end(),
                             [&](const Workspace& w) { return w.id == workspace.id; });
    if (same != next.workspaces.end()) {
      *same = workspace;
    } else {
      next.workspaces.push_back(workspace);
    }
    Status saved = c.store.save(next);
    if (!saved) return fail(save_error(saved.error().message));
    c.store.config() = std::move(next);
  }
  c.platform.refresh_tray_menu();
  return ok(workspace_to_json(workspace));
}

Answer delete_workspace(CommandContext& c, const CallArgs& args) {
  Result<std::string> id = args.text("id");
  if (!id) return fail(id.error().message);
  if (!c.store.saves_allowed()) return fail(std::string(kSavesRefused));
  {
    std::lock_guard lock(c.store.mutex());
    Config next = copy_config(c.store.config());
    std::erase_if(next.workspaces, [&](const Workspace& w) { return w.id == *id; });
    // Written also when nothing matched: the page asked for a state, the file then holds it.
    Status saved = c.store.save(next);
    if (!saved) return fail(save_error(saved.error().message));
    c.store.config() = std::move(next);
  }
  c.platform.refresh_tray_menu();
  return ok_null();
}

Answer set_settings(CommandContext& c, const CallArgs& args) {
  Result<Settings> settings = args.settings("settings");
  if (!settings) return fail(settings.error().message);
  if (!c.store.saves_allowed()) return fail(std::string(kSavesRefused));
  {
    std::lock_guard lock(c.store.mutex());
    Config next = copy_config(c.store.config());
    next.settings = *settings;
    Status saved = c.store.save(next);
    if (!saved) return fail(save_error(saved.error().message));
    c.store.config() = std::move(next);
  }
  return ok(settings_to_json(*settings));
}

Answer update_from_screen(CommandContext& c, const CallArgs& args) {
  Result<std::string> id = args.text("id");
  if (!id) return fail(id.error().message);
  std::optional<Workspace> found;
  {
    std::lock_guard lock(c.store.mutex());
    for (const Workspace& w : c.store.config().workspaces) {
      if (w.id == *id) {
        found = w;
        break;
      }
    }
  }
  if (!found) return fail(workspace_not_found(*id));
  Result<Workspace> refreshed = c.runtime.run_blocking(
      [&c, w = std::move(*found)] { return c.desktop.update_workspace_from_screen(w); });
  if (!refreshed) return fail(refreshed.error().message);
  // Checked only now: the re-read is done and, when saving is refused, lost.
  if (!c.store.saves_allowed()) return fail(std::string(kSavesRefused));
  {
    std::lock_guard lock(c.store.mutex());
    Config next = copy_config(c.store.config());
    // A workspace deleted while the screen was read stays deleted; the file is written anyway.
    auto same = std::find_if(next.workspaces.begin(), next.workspaces.end(),
                             [&](const Workspace& w) { return w.id == refreshed->id; });
    if (same != next.workspaces.end()) *same = *refreshed;
    Status saved = c.store.save(next);
    if (!saved) return fail(save_error(saved.error().message));
    c.store.config() = std::move(next);
  }
  return ok(workspace_to_json(*refreshed));
}

// ---- capture, launch and the system commands -------------------------------------------------

Answer capture(CommandContext& c, const CallArgs&) {
  Result<CaptureResult> result = c.runtime.run_blocking([&c] { return c.desktop.capture_desktop(); });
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
  Result<bool> elevated = c.platform.is_elevated();
  // A failed query reports "not elevated"; app_info itself never fails.
  AppInfo info{c.version, c.commit, elevated.ok() && *elevated};
  return ok(app_info_to_json(info));
}

Answer take_startup_capture(CommandContext& c, const CallArgs&) {
  return ok(bool_to_json(c.startup_capture.exchange(false)));
}

Answer restart_as_admin(CommandContext& c, const CallArgs&) {
  if (!c.platform.relaunch_elevated(kRestartParameters)) return fail(std::string(kAdminDeclined));
  c.platform.request_exit(0);
  return ok_null();
}

Answer open_display_settings(CommandContext& c, const CallArgs&) {
  // Runs on a worker and waits on a blocking thread: the main thread keeps serving windows,
  // the tray and other calls until the started program ends.
  Result<bool> done = c.runtime.run_blocking([&c]() -> Result<bool> {
    Status s = c.platform.open_display_settings();
    if (!s) return fail(s.error().message);
    return true;
  });
  if (!done) return fail(done.error().message);
  return ok_null();
}

Answer get_autostart(CommandContext& c, const CallArgs&) {
  Result<bool> enabled = c.platform.autostart_enabled();
  if (!enabled) return fail(enabled.error().message);
  return ok(bool_to_json(*enabled));
}

Answer set_autostart(CommandContext& c, const CallArgs& args) {
  Result<bool> enabled = args.boolean("enabled");
  if (!enabled) return fail(enabled.error().message);
  Status s = c.platform.set_autostart(*enabled);
  // Rebuilt whatever happened: the menu's check item reads the registration anew.
  c.platform.refresh_tray_menu();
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

}  // namespace

std::span<const CommandInfo> command_table() { return kInfos; }

bool dispatch_command(CommandContext& context, std::string_view name, std::string_view args_json,
                      Responder respond) {
  const auto entry = std::find_if(kCommands.begin(), kCommands.end(),
                                  [&](const Entry& e) { return e.info.name == name; });
  if (entry == kCommands.end()) return false;
  if (entry->info.runs_on == RunsOn::MainThread) {
    respond(entry->body(context, CallArgs(name, args_json)));
  } else {
    context.runtime.spawn([&context, body = entry->body, name = std::string(name),
                           args = std::string(args_json), respond = std::move(respond)] {
      respond(body(context, CallArgs(name, args)));
    });
  }
  return true;
}

void Commands::invoke(std::string_view command, std::string_view args_json, bridge::Reply reply) {
  if (!dispatch_command(context_, command, args_json, reply)) {
    reply.err(bridge::command_not_found(command));
  }
}

}  // namespace corvella::commands
