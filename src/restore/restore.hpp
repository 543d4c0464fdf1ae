#pragma once
// The launch of a saved workspace onto the live desktop, and the refresh of a workspace from
// what the desktop shows now.

#include <cstdint>

#include "desktop/desktop.hpp"
#include "layout/geometry.hpp"
#include "model/model.hpp"
#include "restore/summary.hpp"

namespace corvella {

// Every timing of one restore. The launch entry always passes the defaults below with the
// workspace's launch settings; tests pass small values on the fake desktop's virtual clock.
struct RestoreOptions {
  std::uint64_t poll_ms = 250;              // between two looks at the desktop while waiting
  std::uint64_t launch_timeout_ms = 15000;  // for the window of a started item
  std::uint64_t close_timeout_ms = 10000;   // for the clean launch's windows to close
  LaunchSettings launch;
};

// Closes the workspace's windows first when the clean launch is set, takes over open windows,
// starts what is missing, waits for the new windows, places every window, restores the
// stacking order and the focus. It never fails as a whole: each problem is one line of the
// summary and the restore goes on with the next item. `cache` is the caller's, new for this run.
LaunchSummary restore_workspace(Desktop& desktop, const Workspace& workspace, ProbeCache& cache,
                                const RestoreOptions& options);

// Puts one window where the item's placement says, on the monitors connected now, and adds
// the outcome to `summary`: placed (and launched when `launched`), "{}: elevated window
// skipped", or "{}: {error}".
void place_window(Desktop& desktop, const PlacementContext& context, const Item& item,
                  WindowHandle window, bool launched, LaunchSummary& summary);

// A copy of `workspace` in which every item that matches an open window has that window's
// monitor, rectangle, stacking index, topmost flag and state; the focus follows the
// foreground window when some item has it. Never fails. The caller runs it with COM
// initialised (the Explorer listing needs it).
Workspace update_workspace_from_screen(Desktop& desktop, const Workspace& workspace);

// False for an item whose identifying text is empty (an app without program path, a file
// whose path ends in a separator, a folder without path): such a text would be found in every
// title or equal every unreadable image path, so the item must match no window and close none.
bool has_matchable_name(const Item& item);

}  // namespace corvella
