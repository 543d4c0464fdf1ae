#pragma once
// The launch entry: the one way a workspace is launched, from the page or the tray.

#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "desktop/desktop.hpp"
#include "model/model.hpp"
#include "restore/restore.hpp"
#include "restore/summary.hpp"
#include "store/store.hpp"

namespace corvella {

// What the entry takes from the application, injected so that its logic runs natively.
struct LaunchServices {
  // Runs the work on the runtime's blocking pool and waits for it; an error is the runtime's
  // description of a join failure.
  std::function<Result<LaunchSummary>(std::function<LaunchSummary()>)> run_blocking;
  // Shows one desktop notification; never fails.
  std::function<void(const std::string& title, const std::string& body)> notify;
  // The body on the blocking thread: on Windows a COM apartment around `run_restore` on the
  // real desktop.
  std::function<LaunchSummary(const Workspace&)> run_restore;
};

// A deep copy of the stored workspace with exactly this id, taken under the state's lock
// (held only for the search and the copy); "Workspace '{}' not found" when there is none.
Result<Workspace> find_workspace(const AppState& state, std::string_view id);

// The fixed timings of every launch: polls of 250 ms, 15 s for a started window, 10 s for the
// clean launch, with the workspace's own launch settings.
RestoreOptions launch_options(const LaunchSettings& launch);

// A restore with a new, empty ProbeCache and the fixed timings.
LaunchSummary run_restore(Desktop& desktop, const Workspace& workspace);

// Finds the workspace, runs the restore on the blocking pool and shows its summary in a
// notification titled with the workspace's name. An unknown id or a failed blocking task is
// returned as the error, with no notification. Never changes the stored configuration.
Result<LaunchSummary> launch_workspace(const AppState& state, std::string_view id,
                                       const LaunchServices& services);

// The tray's task: the launch, and an error of it shown in a notification titled "Corvella".
void launch_from_tray(const AppState& state, std::string_view id, const LaunchServices& services);

}  // namespace corvella
