#pragma once
// The commands' services on Windows: the application's controls, over the application shell
// and start-up, and the work on the live desktop.
//
//   WinAppControl app(shell, shell_services, instance_control);
//   WinDesktopWork work(state, desktop, launch);
//   WinIconSource icons;
//   commands::CommandContext context{state, shell.startup_capture(), app, work, icons,
//                                    runtime, version, commit};

#include "app_shell/shell.hpp"
#include "app_shell/startup.hpp"
#include "commands/services.hpp"
#include "desktop/desktop.hpp"
#include "restore/launch.hpp"
#include "store/store.hpp"

namespace corvella::win {

class WinAppControl final : public commands::AppControl {
 public:
  WinAppControl(app_shell::Shell& shell, app_shell::ShellServices& services,
                app_shell::InstanceControl& instances)
      : shell_(shell), services_(services), instances_(instances) {}

  void refresh_tray_menu() override { shell_.refresh_tray_menu(); }
  bool relaunch_elevated(std::string_view parameters) override {
    return instances_.relaunch_elevated(std::string(parameters));
  }
  void request_exit(int code) override { services_.request_exit(code); }
  Result<bool> autostart_enabled() override { return services_.autostart_enabled(); }
  Status set_autostart(bool enabled) override { return services_.set_autostart(enabled); }
  Status open_display_settings() override;
  Result<bool> is_elevated() override { return instances_.is_elevated(); }

 private:
  app_shell::Shell& shell_;
  app_shell::ShellServices& services_;
  app_shell::InstanceControl& instances_;
};

class WinDesktopWork final : public commands::DesktopWork {
 public:
  // `launch` is the launch entry's services, shared with the tray's launch.
  WinDesktopWork(const AppState& state, Desktop& desktop, LaunchServices launch)
      : state_(state), desktop_(desktop), launch_(std::move(launch)) {}

  CaptureResult capture_desktop() override;
  Workspace update_workspace_from_screen(const Workspace& workspace) override;
  Result<LaunchSummary> launch_workspace(const std::string& id) override;
  std::vector<Monitor> enum_monitors() override { return desktop_.monitors(); }

 private:
  const AppState& state_;
  Desktop& desktop_;
  LaunchServices launch_;
};

}  // namespace corvella::win
