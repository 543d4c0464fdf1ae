#pragma once
// What the commands reach beyond their arguments, as small interfaces: the program wires the
// real application controls, desktop and icon code in (src/app), the tests wire fakes. Each
// method says on which thread the commands call it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "capture/capture.hpp"
#include "model/model.hpp"
#include "restore/summary.hpp"

namespace corvella::commands {

// The application's own controls that the commands reach: its tray menu, its exit, its
// elevation and elevated restart, start-with-Windows and the system's display settings.
class AppControl {
 public:
  virtual ~AppControl() = default;
  // Rebuilds the tray menu from its own locked copy of the workspaces; reports its own
  // failures. Never called with the store's mutex held. Any thread.
  virtual void refresh_tray_menu() = 0;
  // Starts the program's own executable elevated with these parameters; true when accepted.
  virtual bool relaunch_elevated(std::string_view parameters) = 0;
  // Asks the event loop to end and the process to exit with `code`.
  virtual void request_exit(int code) = 0;
  virtual Result<bool> autostart_enabled() = 0;
  virtual Status set_autostart(bool enabled) = 0;
  // Starts the system's display settings and waits until the started program ends. Called
  // on a blocking thread, never on the main thread.
  virtual Status open_display_settings() = 0;
  // Whether this process runs elevated.
  virtual Result<bool> is_elevated() = 0;
};

// Capture, refresh and launch over the live desktop.
class DesktopWork {
 public:
  virtual ~DesktopWork() = default;
  // On a blocking thread; initialises COM for that thread itself.
  virtual CaptureResult capture_desktop() = 0;
  // On a blocking thread; initialises COM for its duration.
  virtual Workspace update_workspace_from_screen(const Workspace& workspace) = 0;
  // On a worker: finds the workspace, restores it on the blocking pool and shows the summary
  // notification; fails with its own text ("Workspace '{}' not found").
  virtual Result<LaunchSummary> launch_workspace(const std::string& id) = 0;
  // On the main thread.
  virtual std::vector<Monitor> enum_monitors() = 0;
};

// The icon and name bodies; on workers, several at once. None means "no icon" / "no name".
class IconSource {
 public:
  virtual ~IconSource() = default;
  virtual std::optional<std::string> store_icon(const std::string& app_id) = 0;
  virtual std::optional<std::string> program_icon(const std::string& path) = 0;
  virtual std::optional<std::string> program_name(const std::string& path) = 0;
};

}  // namespace corvella::commands
