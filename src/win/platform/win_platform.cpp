#include "win/platform/win_platform.hpp"

#include <cstdio>
#include <thread>

#include "desktop/window_rules.hpp"
#include "win/base/text.hpp"
#include "win/env/env.hpp"
#include "win/platform/picker.hpp"
#include "win/platform/startup.hpp"

namespace corvella::win {

namespace {
// A reload of the page closes its socket and opens a new one at once; only a socket that
// stays closed this long is the window's close.
constexpr UINT kCloseGraceMs = 1500;

std::wstring known_page_profile() {
  std::wstring folder = page_profile_folder();
  // The listings and the foreground record leave the windows of that browser out.
  set_page_profile(to_utf8(folder));
  return folder;
}
}  // namespace

WinShellPlatform::WinShellPlatform(MainLoop& loop, unique_handle show_event)
    : loop_(loop),
      show_event_(std::move(show_event)),
      tray_(loop,
            [this](const std::string& id) {
              if (shell_) shell_->on_tray_menu_event(id);
            }),
      page_(known_page_profile()),
      autostart_(L"Corvella", program_path(), L"--hidden") {}

Status WinShellPlatform::install_foreground_tracker() {
  foreground_hook_ = install_foreground_hook();
  if (!foreground_hook_) return fail("SetWinEventHook failed");
  return {};
}

void WinShellPlatform::notify(const std::string& title, const std::string& body) {
  // Any thread: the balloon is shown from the main thread, or kept until the icon exists.
  loop_.post([this, title, body] { tray_.balloon(title, body); });
}

void WinShellPlatform::write_error_line(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

Result<std::unique_ptr<app_shell::TrayMenu>> WinShellPlatform::build_menu(
    const std::vector<tray::MenuEntry>& entries) {
  auto menu = build_win_menu(entries);
  if (!menu.ok()) return fail(menu.error());
  return std::unique_ptr<app_shell::TrayMenu>(std::move(*menu));
}

Status WinShellPlatform::create_tray_icon(std::unique_ptr<app_shell::TrayMenu> menu) {
  // The icon group 32512 at the small-icon size; without it the tray shows the system's.
  icon_.reset(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32512),
                                            IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                            GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
  std::unique_ptr<WinMenu> win_menu(static_cast<WinMenu*>(menu.release()));
  WinStatus s = tray_.create(icon_ ? icon_.get() : LoadIconW(nullptr, IDI_APPLICATION), L"Corvella",
                             std::move(win_menu));
  if (!s.ok()) return fail("Could not create the tray icon: " + s.error().text());
  return {};
}

Status WinShellPlatform::set_tray_menu(std::unique_ptr<app_shell::TrayMenu> menu) {
  if (!tray_.exists()) return fail("the tray icon does not exist");
  tray_.set_menu(std::unique_ptr<WinMenu>(static_cast<WinMenu*>(menu.release())));
  return {};
}

Result<bool> WinShellPlatform::autostart_enabled() {
  auto r = autostart_.enabled();
  if (!r.ok()) return fail(r.error());
  return *r;
}

Status WinShellPlatform::set_autostart(bool enabled) {
  WinStatus s = enabled ? autostart_.enable() : autostart_.disable();
  if (!s.ok()) return fail(s.error());
  return {};
}

std::optional<ScreenRect> WinShellPlatform::primary_monitor() {
  HMONITOR m = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (m == nullptr || !GetMonitorInfoW(m, &info)) return std::nullopt;
  const RECT r = info.rcMonitor;
  return ScreenRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void WinShellPlatform::place_main_window(const app_shell::WindowPlacement& placement) {
  page_.set_placement(placement);
}

void WinShellPlatform::show_main_window() {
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

void WinShellPlatform::emit(std::string_view event, std::string_view payload_json) {
  if (bridge_) bridge_->emit(event, payload_json);
}

void WinShellPlatform::start_listener() {
  if (!show_event_) return;
  // Only waits and posts; the handle stays open for the life of the process.
  std::thread([this, event = show_event_.get()] {
    listen_show_event(event, [this] { loop_.post([this] { show_main_window(); }); });
  }).detach();
}

void WinShellPlatform::launch_from_tray(const std::string& workspace_id) {
  if (tray_launch_) {
    tray_launch_(workspace_id);
  } else {
    notify("Corvella", "Launching from the tray is not available in this build");
  }
}

void WinShellPlatform::pick(const bridge::PickRequest& request,
                            std::function<void(bridge::PickAnswer)> done) {
  // Owned by the page's window, the dialog comes up in front of it rather than behind it
  // (the program is not the foreground process when the page asks); without one, by the
  // program's own hidden window.
  const std::vector<HWND> page = page_.windows();
  auto chosen = pick_path(page.empty() ? loop_.window() : page.front(), request);
  if (!chosen.ok()) return done(fail(chosen.error()));
  done(std::move(*chosen));
}

void WinShellPlatform::last_page_closed() {
  loop_.run_after(kCloseGraceMs, [this] {
    if (!shell_ || page_open()) return;
    // A window of the page's browser still there is a page reloading slowly or one whose
    // renderer crashed: the window is open until it goes or connects again.
    if (!page_.windows().empty()) return last_page_closed();
    shell_->on_main_window_close();
  });
}

}  // namespace corvella::win
