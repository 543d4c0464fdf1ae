#pragma once
// The application shell's services on Windows, for src/app_shell's Shell: tray, balloons,
// start-with-Windows, the page's window, the listener thread, the exit.

#include <windows.h>

#include <functional>
#include <string>

#include "app_shell/shell.hpp"
#include "bridge/bridge.hpp"
#include "win/base/owners.hpp"
#include "win/platform/autostart.hpp"
#include "win/platform/main_loop.hpp"
#include "win/platform/page_window.hpp"
#include "win/platform/tray_icon.hpp"

namespace corvella::win {

class WinShellServices final : public app_shell::ShellServices {
 public:
  // `show_event` is the handle start-up created (or empty); `page` the page's window.
  WinShellServices(MainLoop& loop, unique_handle show_event, PageWindow& page);

  // The bridge that serves the page: the main window shows its address, is open while one
  // of its page sockets is, and events go to its pages. It starts after the shell and the
  // commands, which its calls reach, and before the setup step shows the page.
  void show_pages_of(bridge::Bridge& bridge) { bridge_ = &bridge; }

  // app_shell::ShellServices
  Status install_foreground_tracker() override;
  void notify(const std::string& title, const std::string& body) override;
  void write_error_line(const std::string& line) override;
  Status create_tray_icon(const std::vector<tray::MenuEntry>& entries,
                          std::function<void(std::string_view)> on_choice) override;
  bool has_tray_icon() override { return tray_.exists(); }
  Result<void, app_shell::TrayMenuError> set_tray_menu(
      const std::vector<tray::MenuEntry>& entries) override;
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
  void request_exit(int code) override { loop_.quit(code); }

  // At exit: an icon left behind would stay in the tray until the mouse passes over it.
  void remove_tray_icon() { tray_.remove(); }

 private:
  MainLoop& loop_;
  unique_handle show_event_;
  PageWindow& page_;
  std::function<void(std::string_view)> on_tray_choice_;
  TrayIcon tray_;
  Autostart autostart_;
  unique_hicon icon_;
  unique_hwineventhook foreground_hook_;  // for the life of the program
  bridge::Bridge* bridge_ = nullptr;
};

}  // namespace corvella::win
