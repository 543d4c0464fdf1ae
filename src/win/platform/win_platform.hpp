#pragma once
// The application shell's services on Windows, for src/app_shell's Shell and for the bridge: tray,
// balloons, start-with-Windows, the page's window, the picker, the listener thread.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "app_shell/shell.hpp"
#include "bridge/bridge.hpp"
#include "win/base/owners.hpp"
#include "win/platform/autostart.hpp"
#include "win/platform/main_loop.hpp"
#include "win/platform/page_window.hpp"
#include "win/platform/tray_icon.hpp"

namespace corvella::win {

class WinShellPlatform final : public app_shell::ShellPlatform,
                               public bridge::Picker,
                               public bridge::PageObserver {
 public:
  // `show_event` is the handle start-up created (or empty).
  WinShellPlatform(MainLoop& loop, unique_handle show_event);

  // Wiring, before Shell::setup: the shell whose handlers the tray and the page's close
  // call, the bridge whose page is shown, and the tray's launch of a workspace (run as a task
  // of the runtime by whoever sets it).
  void attach(app_shell::Shell& shell, bridge::Bridge& bridge) {
    shell_ = &shell;
    bridge_ = &bridge;
  }
  void set_tray_launch(std::function<void(const std::string&)> launch) {
    tray_launch_ = std::move(launch);
  }

  // app_shell::ShellPlatform
  Status install_foreground_tracker() override;
  void notify(const std::string& title, const std::string& body) override;
  void write_error_line(const std::string& line) override;
  Result<std::unique_ptr<app_shell::TrayMenu>> build_menu(
      const std::vector<tray::MenuEntry>&) override;
  Status create_tray_icon(std::unique_ptr<app_shell::TrayMenu> menu) override;
  bool has_tray_icon() override { return tray_.exists(); }
  Status set_tray_menu(std::unique_ptr<app_shell::TrayMenu> menu) override;
  Result<bool> autostart_enabled() override;
  Status set_autostart(bool enabled) override;
  std::optional<ScreenRect> primary_monitor() override;
  bool has_main_window() override { return true; }
  void place_main_window(const app_shell::WindowPlacement& placement) override;
  void show_main_window() override;
  void hide_main_window() override {}  // the browser has closed its window itself
  bool page_open() override { return bridge_ && bridge_->open_pages() > 0; }
  void emit(std::string_view event, std::string_view payload_json) override;
  void start_listener() override;
  void launch_from_tray(const std::string& workspace_id) override;
  void request_exit(int code) override { loop_.quit(code); }

  // bridge::Picker
  void pick(const bridge::PickRequest& request,
            std::function<void(bridge::PickAnswer)> done) override;
  // bridge::PageObserver
  void page_opened() override { page_.page_connected(); }
  void last_page_closed() override;

  // At exit: an icon left behind would stay in the tray until the mouse passes over it.
  void remove_tray_icon() { tray_.remove(); }
  // At exit, after the page was told: asks the browser's windows that are still there to
  // close (a page that did not get the word, or could not close itself).
  void close_page_windows() { page_.close_windows(); }

 private:
  MainLoop& loop_;
  unique_handle show_event_;
  TrayIcon tray_;
  PageWindow page_;
  Autostart autostart_;
  unique_hicon icon_;
  unique_hwineventhook foreground_hook_;  // for the life of the program
  app_shell::Shell* shell_ = nullptr;
  bridge::Bridge* bridge_ = nullptr;
  std::function<void(const std::string&)> tray_launch_;
};

}  // namespace corvella::win
