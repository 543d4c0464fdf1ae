#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "capture/matching.hpp"
#include "restore/restore.hpp"

namespace corvella {

Workspace update_workspace_from_screen(Desktop& desktop, const Workspace& workspace) {
  ProbeCache cache;
  const std::vector<Monitor> monitors = desktop.monitors();
  const std::vector<WindowInfo> windows = list_windows(desktop, cache);
  const WindowHandle foreground = remembered_foreground(desktop);

  ClaimedWindows claimed;
  std::vector<std::optional<WindowHandle>> found(workspace.items.size());
  for (std::size_t i = 0; i < workspace.items.size(); ++i) {
    const Item& item = workspace.items[i];
    if (!has_matchable_name(item)) continue;
    found[i] = match_existing_window(item, windows, desktop, cache, claimed);
    if (!found[i]) continue;
    claimed.claim(*found[i], item.type());
  }

  // The stacking index of a matched window is its rank among the matched windows, top first.
  struct Matched {
    const WindowInfo* window;
    std::uint32_t z;
  };
  std::unordered_map<WindowHandle, Matched> matched;
  for (const WindowInfo& w : windows) {
    if (claimed.all.contains(w.hwnd)) {
      matched.try_emplace(w.hwnd, Matched{&w, static_cast<std::uint32_t>(matched.size())});
    }
  }
  const bool foreground_rule = foreground != kNoWindow && claimed.all.contains(foreground);

  Workspace result = workspace;
  const Monitor* fallback = primary_or_first(monitors);
  for (std::size_t i = 0; i < result.items.size(); ++i) {
    Placement& p = result.items[i].placement;
    // Matching only hands out listed windows; a window it found that the listing does not
    // hold would have no place to read, and its item keeps the one it has.
    const auto on_screen = found[i] ? matched.find(*found[i]) : matched.end();
    if (on_screen != matched.end() && fallback != nullptr) {
      const WindowInfo& w = *on_screen->second.window;
      auto on = std::find_if(monitors.begin(), monitors.end(),
                             [&](const Monitor& m) { return m.id == w.monitor; });
      const Monitor& m = on != monitors.end() ? *on : *fallback;
      p.monitor = m.id;
      p.rect = to_monitor_rect(w.rect, m);
      p.z = on_screen->second.z;
      p.topmost = w.topmost;
      p.state = w.state;
    }
    if (foreground_rule) p.focused = found[i] && *found[i] == foreground;
  }
  result.monitors = monitors;
  for (Monitor& m : disconnected_monitors_in_use(workspace.monitors, monitors, result.items)) {
    result.monitors.push_back(std::move(m));
  }
  return result;
}

}  // namespace corvella
