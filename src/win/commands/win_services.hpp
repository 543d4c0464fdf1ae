#pragma once
// The commands' services on Windows, over the application shell and the live desktop.
//
//   WinCommandServices services(shell, shell_platform, startup_platform, desktop, launch);
//   WinIconSource icons;
//   commands::CommandContext context{shell.state(), shell.startup_capture(), services,
//                                    services, icons, runtime, version, commit};

#include "app_shell/shell.hpp"
#include "app_shell/startup.hpp"
#include "commands/services.hpp"
#include "desktop/desktop.hpp"
#include "restore/launch.hpp"

namespace corvella::win {

class WinCommandServices final : public commands::Platform, public commands::DesktopWork {
 public:
  WinCommandServices(app_shell::Shell& shell, app_shell::ShellPlatform& platform,
                     app_shell::StartupPlatform& startup, Desktop& desktop, LaunchServices launch)
      : shell_(shell),
        platform_(platform),
        startup_(startup),
        desktop_(desktop),
        launch_(std::move(launch)) {}

  // commands::Platform
  void refresh_tray_menu() override { shell_.refresh_tray_menu(); }
  bool relaunch_elevated(std::string_view parameters) override {
    return startup_.relaunch_elevated(std::string(parameters));
  }
  void request_exit(int code) override { platform_.request_exit(code); }
  Result<bool> autostart_enabled() override { return platform_.autostart_enabled(); }
  Status set_autostart(bool enabled) override { return platform_.set_autostart(enabled); }
  Status open_display_settings() override;
  Result<bool> is_elevated() override { return startup_.is_elevated(); }

  // commands::DesktopWork
  CaptureResult capture_desktop() override;
  Workspace update_workspace_from_screen(const Workspace& workspace) override;
  Result<LaunchSummary> launch_workspace(const std::string& id) override;
  std::vector<Monitor> enum_monitors() override { return desktop_.monitors(); }

 private:
  app_shell::Shell& shell_;
  app_shell::ShellPlatform& platform_;
  app_shell::StartupPlatform& startup_;
  Desktop& desktop_;
  LaunchServices launch_;
};

}  // namespace corvella::win
