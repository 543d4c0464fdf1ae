/*
 * Finds a workspace by id, restores it on a blocking thread and reports the summary in a
 * notification. launch_workspace works on a copy taken from the shared state, so the slow restore
 * does not hold up other users of the state; launch_from_tray wraps it and shows the error as
 * well.
 */
#include "restore/launch.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace corvella {

Result<Workspace> find_workspace(const AppState& state, std::string_view id) {
  std::optional<Workspace> found =
      state.read([&](const Config& config) -> std::optional<Workspace> {
        auto it = std::find_if(config.workspaces.begin(), config.workspaces.end(),
                               [&](const Workspace& w) { return w.id == id; });
        if (it == config.workspaces.end()) return std::nullopt;
        // Copied because `it` points into the configuration, which must not be used once read has
        // returned.
        return copy_workspace(*it);
      });
  if (!found) return fail(fmt::format("Workspace '{}' not found", id));
  return std::move(*found);
}

RestoreOptions launch_options(const LaunchSettings& launch) {
  RestoreOptions options;
  options.poll_ms = 250;
  options.launch_timeout_ms = 15000;
  options.close_timeout_ms = 10000;
  options.launch = launch;
  return options;
}

LaunchSummary run_restore(Desktop& desktop, const Workspace& workspace) {
  ProbeCache cache;
  return restore_workspace(desktop, workspace, cache, launch_options(workspace.launch));
}

Result<LaunchSummary> launch_workspace(const AppState& state, std::string_view id,
                                       const LaunchServices& services) {
  Result<Workspace> workspace = find_workspace(state, id);
  if (!workspace) return fail(workspace.error().message);
  // Taken before the next statement moves the workspace into the task.
  const std::string title = workspace->name;
  // The reference to `services` stays valid because run_blocking waits for the task to end.
  Result<LaunchSummary> summary = services.run_blocking(
      [&services, w = std::move(*workspace)]() { return services.run_restore(w); });
  if (!summary) return summary;
  services.notify(title, summary_text(*summary));
  return summary;
}

void launch_from_tray(const AppState& state, std::string_view id, const LaunchServices& services) {
  Result<LaunchSummary> result = launch_workspace(state, id, services);
  if (!result) services.notify("Corvella", result.error().message);
}

}  // namespace corvella
