#pragma once
// The application shell once start-up has decided to run, over the loaded store: the setup
// step in its order, the tray menu's actions, the close of the page's window, and the window's
// size. Everything it does to the system goes through ShellServices; everything runs on the main
// thread unless a method says otherwise.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_shell/startup.hpp"
#include "base/result.hpp"
#include "store/store.hpp"
#include "tray/menu.hpp"

namespace corvella::app_shell {

struct WindowPlacement {
  std::int32_t left = 0, top = 0;
  std::uint32_t width = 0, height = 0;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// 80 % of the primary monitor's bounds (halves rounded away from zero), centred.
WindowPlacement fit_main_window(const ScreenRect& primary);

// A notification text cut to `max_units` UTF-16 units: whole code points only, and an
// ellipsis (counted in the limit) where it was cut.
std::string fit_notification_text(std::string_view text, std::size_t max_units);

// Why a new tray menu is not on the icon: it could not be built, or not be set on the icon.
// Either way the icon keeps the menu it had.
struct TrayMenuError {
  enum class Step { Build, Set } step = Step::Build;
  std::string message;
};

// What the shell does to the system: the foreground tracker, notifications and standard
// error, the tray icon and its menu, start-with-Windows, the primary monitor, the main window
// and the events of its page, the listener thread and the exit.
class ShellServices {
 public:
  virtual ~ShellServices() = default;
  // The foreground-window tracker; its error is the text after "Could not track ...: ".
  virtual Status install_foreground_tracker() = 0;
  // Any thread; returns at once; failures are ignored.
  virtual void notify(const std::string& title, const std::string& body) = 0;
  virtual void write_error_line(const std::string& line) = 0;  // standard error, with "\n"
  // Creates the tray icon with the menu of `entries`; the id of each entry chosen goes to
  // `on_choice`, on the main thread. An error ends the setup step.
  virtual Status create_tray_icon(const std::vector<tray::MenuEntry>& entries,
                                  std::function<void(std::string_view)> on_choice) = 0;
  virtual bool has_tray_icon() = 0;
  // Builds the menu of `entries` and puts it on the tray icon in place of the one it has.
  virtual Result<void, TrayMenuError> set_tray_menu(
      const std::vector<tray::MenuEntry>& entries) = 0;
  virtual Result<bool> autostart_enabled() = 0;
  virtual Status set_autostart(bool enabled) = 0;
  virtual std::optional<ScreenRect> primary_monitor() = 0;
  virtual bool has_main_window() = 0;
  virtual void place_main_window(const WindowPlacement& placement) = 0;
  virtual void show_main_window() = 0;  // show, restore and focus; failures ignored
  virtual void hide_main_window() = 0;
  virtual bool page_open() = 0;  // a page socket is open
  virtual void emit(std::string_view event, std::string_view payload_json) = 0;
  virtual void start_listener() = 0;  // the thread that waits on the show event
  virtual void request_exit(int code) = 0;
};

class Shell {
 public:
  // Starts the tray's launch of a workspace as a task of the runtime and returns at once.
  using TrayLaunch = std::function<void(const std::string& workspace_id)>;

  // `state` is the loaded store, `load_message` what its load has to say (shown by the setup
  // step); `startup` what start-up decided.
  Shell(ShellServices& services, AppState& state, std::optional<std::string> load_message,
        Options options, StartupOutcome startup, TrayLaunch launch_from_tray);

  // The setup step: an error ends the program.
  Status setup();

  void on_tray_menu_event(std::string_view id);
  // The main window asked to close (the last page socket has gone).
  void on_main_window_close();
  // Rebuilds the tray menu; failures go to standard error. Never with AppState's lock held.
  void refresh_tray_menu();

  std::atomic<bool>& startup_capture() { return startup_capture_; }
  const Options& options() const { return options_; }

 private:
  std::vector<tray::MenuEntry> menu_entries();

  ShellServices& services_;
  AppState& state_;
  std::optional<std::string> load_message_;
  Options options_;
  StartupOutcome startup_;
  TrayLaunch launch_from_tray_;
  std::atomic<bool> startup_capture_;
  std::atomic<bool> tray_hint_shown_{false};
};

inline constexpr std::string_view kStillRunningTitle = "Corvella is still running";
inline constexpr std::string_view kStillRunningBody =
    "It's in the tray. Click the Corvella icon to open it or quit.";

}  // namespace corvella::app_shell
