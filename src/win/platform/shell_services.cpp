/*
 * Carries out the application shell's requests on Windows by handing them to the tray icon, the
 * autostart entry, the page window and the bridge, and turns their errors into the shell's result
 * types. Balloons and the listener's wake-ups are posted to the main loop, so they reach the tray
 * and the page window on its thread. Until show_pages_of has supplied a bridge, showing the main
 * window and emitting events do nothing.
 */
#include "win/platform/shell_services.hpp"

#include <cstdio>
#include <thread>

#include "win/env/env.hpp"
#include "win/platform/startup.hpp"

namespace corvella::win {

WinShellServices::WinShellServices(MainLoop& loop, unique_handle show_event, PageWindow& page)
    : loop_(loop),
      show_event_(std::move(show_event)),
      page_(page),
      tray_(loop,
            [this](const std::string& id) {
              // Empty until create_tray_icon stores the shell's callback. The callback gets a view
              // of `id`, good only during the call.
              if (on_tray_choice_) on_tray_choice_(id);
            }),
      autostart_(L"Corvella", program_path(), L"--hidden") {}

Status WinShellServices::install_foreground_tracker() {
  foreground_hook_ = install_foreground_hook();
  if (!foreground_hook_) return fail("SetWinEventHook failed");
  return {};
}

void WinShellServices::notify(const std::string& title, const std::string& body) {
  // Any thread: the balloon is shown from the main thread, or kept until the icon exists.
  loop_.post([this, title, body] { tray_.balloon(title, body); });
}

void WinShellServices::write_error_line(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

Status WinShellServices::create_tray_icon(const std::vector<tray::MenuEntry>& entries,
                                          std::function<void(std::string_view)> on_choice) {
  // The menu goes in before the icon appears, so the first click already finds one. If it cannot
  // be built, no icon is created.
  if (WinStatus built = tray_.set_menu(entries); !built.ok()) return fail(built.error());
  on_tray_choice_ = std::move(on_choice);
  // The icon group 32512 at the small-icon size; without it the tray shows the system's.
  icon_.reset(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32512),
                                            IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                            GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
  // TrayIcon keeps the bare HICON and uses it again after Explorer restarts, so icon_ must own the
  // loaded one for as long as the tray does. The system's fallback icon is shared and must not be
  // destroyed, so it stays out of icon_.
  WinStatus s =
      tray_.create(icon_ ? icon_.get() : LoadIconW(nullptr, IDI_APPLICATION), L"Corvella");
  if (!s.ok()) return fail("Could not create the tray icon: " + s.error().text());
  return {};
}

Result<void, app_shell::TrayMenuError> WinShellServices::set_tray_menu(
    const std::vector<tray::MenuEntry>& entries) {
  using Step = app_shell::TrayMenuError::Step;
  // The step tells the caller what failed: Set for a missing icon, Build for a menu that could not
  // be made. Either way the previous menu stays.
  if (!tray_.exists()) {
    return Unexpected<app_shell::TrayMenuError>{{Step::Set, "the tray icon does not exist"}};
  }
  if (WinStatus built = tray_.set_menu(entries); !built.ok()) {
    return Unexpected<app_shell::TrayMenuError>{{Step::Build, built.error().text()}};
  }
  return {};
}

Result<bool> WinShellServices::autostart_enabled() {
  auto r = autostart_.enabled();
  if (!r.ok()) return fail(r.error());
  return *r;
}

Status WinShellServices::set_autostart(bool enabled) {
  WinStatus s = enabled ? autostart_.enable() : autostart_.disable();
  if (!s.ok()) return fail(s.error());
  return {};
}

std::optional<ScreenRect> WinShellServices::primary_monitor() {
  HMONITOR m = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (m == nullptr || !GetMonitorInfoW(m, &info)) return std::nullopt;
  const RECT r = info.rcMonitor;
  // The right and bottom edges are exclusive, so plain subtraction gives the size: 0 to 1920 is a
  // width of 1920.
  return ScreenRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void WinShellServices::place_main_window(const app_shell::WindowPlacement& placement) {
  page_.set_placement(placement);
}

void WinShellServices::show_main_window() {
  if (!bridge_) return;
  auto shown = page_.show(bridge_->page_address(), page_open());
  if (!shown.ok()) {
    write_error_line("Could not show the page: " + shown.error().text());
    notify("Corvella", "Could not show the page: " + shown.error().text());
    return;
  }
  const std::optional<PageStarted>& started = *shown;
  if (started && started->road == app_shell::PageStartRoad::Plain &&
      !started->passed_over.empty()) {
    // Only where neither the desktop shell nor a lowered token could start it: say so, since
    // the page's program then runs with whatever rights this program has.
    write_error_line("The page's program was started with this program's own rights (" +
                     started->passed_over + ")");
  }
}

void WinShellServices::emit(std::string_view event, std::string_view payload_json) {
  if (bridge_) bridge_->emit(event, payload_json);
}

void WinShellServices::start_listener() {
  if (!show_event_) return;
  // Only waits and posts; the handle stays open for the life of the process.
  std::thread([this, event = show_event_.get()] {
    // The callback runs on the listener thread, hence the post to the main loop. The detached
    // thread keeps `this`, so this object must outlive it.
    listen_show_event(event, [this] { loop_.post([this] { show_main_window(); }); });
  }).detach();
}

}  // namespace corvella::win
