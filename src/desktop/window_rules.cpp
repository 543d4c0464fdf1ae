#include "desktop/window_rules.hpp"

#include <algorithm>

namespace corvella {

std::atomic<WindowHandle> LAST_FOREGROUND{kNoWindow};
std::atomic<std::uint32_t> PAGE_PROCESS_ID{0};

WindowState state_from_show_cmd(std::uint32_t show_cmd) {
  switch (show_cmd) {
    case 2:
    case 6:
    case 7:
      return WindowState::Minimized;
    case 3:
      return WindowState::Maximized;
    default:
      return WindowState::Normal;
  }
}

WorkAreaShift work_area_shift(const Monitor& primary) {
  return {primary.work_area.x - primary.bounds.x, primary.work_area.y - primary.bounds.y};
}

const Monitor* primary_monitor(const std::vector<Monitor>& monitors) {
  auto it =
      std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
  if (it != monitors.end()) return &*it;
  return monitors.empty() ? nullptr : &monitors.front();
}

WorkspaceRect shift_rect(const WorkspaceRect& r, WorkAreaShift s) {
  return {r.left + s.dx, r.top + s.dy, r.right + s.dx, r.bottom + s.dy};
}

Rect to_rect(const WorkspaceRect& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

bool is_shell_class(std::u16string_view class_name) {
  return std::find(kShellClasses.begin(), kShellClasses.end(), class_name) != kShellClasses.end();
}

bool record_foreground(WindowHandle window, std::uint32_t pid, OwnProcesses own,
                       std::uint64_t ex_style, std::u16string_view class_name) {
  if (window == kNoWindow || own.contains(pid) || (ex_style & kWsExToolWindow)) return false;
  if (std::find(kIgnoredForegroundClasses.begin(), kIgnoredForegroundClasses.end(), class_name) !=
      kIgnoredForegroundClasses.end()) {
    return false;
  }
  LAST_FOREGROUND.store(window, std::memory_order_relaxed);
  return true;
}

}  // namespace corvella
