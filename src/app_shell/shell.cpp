/*
 * Turns start-up, tray choices and window closing into calls on ShellServices, with settings and
 * workspaces read from AppState. setup() comes first: it creates the tray icon, whose callback
 * feeds on_tray_menu_event for as long as the icon lives. The menu is rebuilt from current state
 * through menu_entries, both at setup and on refresh. Two atomic flags carry state between calls:
 * a capture waiting for a page to load, and whether the still-running hint was shown.
 */
#include "app_shell/shell.hpp"

#include <cmath>
#include <limits>

namespace corvella::app_shell {

// On 1366 x 768 at the origin, 1092.8 and 614.4 round to 1093 x 614; the leftover 273 and 154 are
// halved in whole numbers, giving left 136 and top 77.
WindowPlacement fit_main_window(const ScreenRect& primary) {
  const auto scaled = [](std::int32_t v) {
    const double r = std::round(static_cast<double>(v) * 0.8);  // halves away from zero
    if (r <= 0) return std::uint32_t{0};
    if (r >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(r);
  };
  WindowPlacement p;
  p.width = scaled(primary.width);
  p.height = scaled(primary.height);
  const std::uint32_t dx = static_cast<std::uint32_t>(primary.width) - p.width;
  const std::uint32_t dy = static_cast<std::uint32_t>(primary.height) - p.height;
  // Summed as signed 64-bit, so a negative monitor origin is not mixed with the unsigned margin.
  p.left = static_cast<std::int32_t>(static_cast<std::int64_t>(primary.x) + dx / 2);
  p.top = static_cast<std::int32_t>(static_cast<std::int64_t>(primary.y) + dy / 2);
  return p;
}

// Needs `max_units` of at least 1, as the limit less one is unsigned. With 5, "abcde" comes back
// whole although `cut` was set at 4; "abcdef" overflows at the sixth letter and becomes "abcd"
// plus the ellipsis.
std::string fit_notification_text(std::string_view text, std::size_t max_units) {
  // Walk whole code points, counting UTF-16 units; remember where the text must be cut
  // to leave room for the ellipsis (one unit).
  std::size_t units = 0, i = 0, cut = std::string_view::npos;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length; a stray or invalid byte counts as one, so the walk still
    // advances.
    const std::size_t len = b < 0x80         ? 1
                            : (b >> 5) == 6  ? 2
                            : (b >> 4) == 14 ? 3
                            : (b >> 3) == 30 ? 4
                                             : 1;
    const std::size_t cp_units = len == 4 ? 2 : 1;
    if (cut == std::string_view::npos && units + cp_units > max_units - 1) cut = i;
    if (units + cp_units > max_units) return std::string(text.substr(0, cut)) + "\u2026";
    units += cp_units;
    // A sequence cut short by the end of the text must not carry `i` past it.
    i += std::min(len, text.size() - i);
  }
  return std::string(text);
}

Shell::Shell(ShellServices& services, AppState& state, std::optional<std::string> load_message,
             Options options, StartupOutcome startup, TrayLaunch launch_from_tray)
    : services_(services),
      state_(state),
      load_message_(std::move(load_message)),
      options_(std::move(options)),
      startup_(startup),
      launch_from_tray_(std::move(launch_from_tray)),
      startup_capture_(options_.capture) {}

std::vector<tray::MenuEntry> Shell::menu_entries() {
  // Only the copy is made under the lock.
  const std::vector<Workspace> workspaces =
      state_.read([](const Config& c) { return c.workspaces; });
  // A state that cannot be read is shown as off.
  const Result<bool> autostart = services_.autostart_enabled();
  return tray::tray_menu_entries(workspaces, autostart.ok() && *autostart);
}

Status Shell::setup() {
  if (Status tracker = services_.install_foreground_tracker(); !tracker.ok()) {
    services_.write_error_line("Could not track the foreground window: " + tracker.error().message);
  }
  if (load_message_) services_.notify("Corvella", *load_message_);

  Status tray = services_.create_tray_icon(menu_entries(),
                                           [this](std::string_view id) { on_tray_menu_event(id); });
  // Without an icon, setup stops before it places the window, starts the listener or shows the
  // page.
  if (!tray.ok()) return tray;

  if (services_.has_main_window()) {
    if (auto primary = services_.primary_monitor()) {
      services_.place_main_window(fit_main_window(*primary));
    }
    tray_hint_shown_ = false;
  }
  if (startup_.has_show_event) services_.start_listener();
  if (!options_.hidden) services_.show_main_window();
  return {};
}

void Shell::refresh_tray_menu() {
  if (!services_.has_tray_icon()) return;
  const auto set = services_.set_tray_menu(menu_entries());
  if (set.ok()) return;
  const TrayMenuError& e = set.error();
  const std::string_view what = e.step == TrayMenuError::Step::Build
                                    ? "Could not build tray menu: "
                                    : "Could not update tray menu: ";
  services_.write_error_line(std::string(what) + e.message);
}

void Shell::on_tray_menu_event(std::string_view id) {
  using K = tray::TrayRequest::Kind;
  const tray::TrayRequest request = tray::tray_request(id);
  switch (request.kind) {
    case K::Capture:
      // One road a request: an open page gets the event; a page that is not open yet takes
      // StartupCapture when it loads. Both at once would give a page that connects meanwhile
      // the event and the flag, and two captures.
      if (services_.page_open()) {
        services_.show_main_window();
        services_.emit("open-capture", "null");
      } else {
        // Set before the window is shown, so a page that loads at once already finds it.
        startup_capture_ = true;
        services_.show_main_window();
      }
      break;
    case K::Open:
      services_.show_main_window();
      break;
    case K::Quit:
      services_.request_exit(0);
      break;
    case K::Autostart: {
      // Toggles what is registered now, not what the menu last showed; if that cannot be read,
      // nothing is changed.
      const Result<bool> registered = services_.autostart_enabled();
      Status changed = registered.ok() ? services_.set_autostart(!*registered)
                                       : Status(fail(registered.error().message));
      if (!changed.ok()) {
        services_.notify("Corvella", "Could not change autostart: " + changed.error().message);
      }
      // Runs after a failure too, so the menu is rebuilt from the actual registration.
      refresh_tray_menu();
      break;
    }
    case K::Launch:
      launch_from_tray_(request.workspace_id);
      break;
    case K::Nothing:
      break;
  }
}

void Shell::on_main_window_close() {
  const CloseAction action = state_.read([](const Config& c) { return c.settings.close_action; });
  if (action == CloseAction::Quit) {
    services_.request_exit(0);
    return;
  }
  // Marks the hint as shown and fetches the old value together, so later closes hide the window
  // silently.
  const bool hint_was_shown = tray_hint_shown_.exchange(true);
  services_.hide_main_window();
  if (!hint_was_shown) {
    services_.notify(std::string(kStillRunningTitle), std::string(kStillRunningBody));
  }
}

}  // namespace corvella::app_shell
