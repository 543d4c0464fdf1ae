/*
 * Forwards the commands' requests to the free functions that do the work, with the desktop, state
 * and launch services held by reference or value in the service objects.
 */
#include "win/commands/win_services.hpp"

#include "restore/restore.hpp"
#include "win/base/owners.hpp"
#include "win/capture/capture_entry.hpp"
#include "win/commands/display_settings.hpp"

namespace corvella::win {

// The `win::` is needed: the bare name would find this member and call itself.
Status WinAppControl::open_display_settings() { return win::open_display_settings(); }

CaptureResult WinDesktopWork::capture_desktop() { return capture_desktop_in_apartment(desktop_); }

Workspace WinDesktopWork::update_workspace_from_screen(const Workspace& workspace) {
  return in_com_apartment(
      [&] { return corvella::update_workspace_from_screen(desktop_, workspace); });
}

Result<LaunchSummary> WinDesktopWork::launch_workspace(const std::string& id) {
  return corvella::launch_workspace(state_, id, launch_);
}

}  // namespace corvella::win
