#include "layout/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvella {
namespace {

constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Round half away from zero, then saturate; NaN gives 0. The comparisons come before any
// conversion to an integer, so no out-of-range float-to-int conversion ever happens.
std::int32_t convert(double v) {
  if (std::isnan(v)) return 0;
  double r = std::round(v);
  if (r <= static_cast<double>(kMin32)) return static_cast<std::int32_t>(kMin32);
  if (r >= static_cast<double>(kMax32)) return static_cast<std::int32_t>(kMax32);
  return static_cast<std::int32_t>(r);
}

double usable_scale(double s) { return std::isfinite(s) && s > 0 ? s : 1.0; }

// Clamp into [low, high]; an empty interval (a window larger than the room) takes its low end.
std::int64_t clamp_low_first(std::int64_t v, std::int64_t low, std::int64_t high) {
  if (high < low) return low;
  return std::clamp(v, low, high);
}

}  // namespace

std::string_view to_string(MonitorMatch m) {
  switch (m) {
    case MonitorMatch::Exact:
      return "Exact";
    case MonitorMatch::SameBounds:
      return "SameBounds";
    case MonitorMatch::Moved:
      return "Moved";
  }
  return "Moved";
}

PlacementTarget choose_target(const PlacementContext& context, std::string_view monitor_id) {
  const Monitor* saved = nullptr;
  for (const Monitor& m : context.saved) {
    if (m.id == monitor_id) {
      saved = &m;
      break;
    }
  }
  if (saved == nullptr) return {&context.fallback, MonitorMatch::Moved, context.fallback.scale};
  for (const Monitor& m : context.current) {
    if (m.id == saved->id) return {&m, MonitorMatch::Exact, saved->scale};
  }
  for (const Monitor& m : context.current) {
    if (m.bounds == saved->bounds) return {&m, MonitorMatch::SameBounds, saved->scale};
  }
  return {&context.fallback, MonitorMatch::Moved, saved->scale};
}

ScreenRect map_rect(const MonitorRect& rect, double saved_scale, const Monitor& target,
                    MonitorMatch mode) {
  if (mode != MonitorMatch::Moved) return to_screen_rect(rect, target);
  const double ratio = usable_scale(target.scale) / usable_scale(saved_scale);
  const ScreenRect& b = target.bounds;
  const ScreenRect& wa = target.work_area;
  const std::int32_t width = std::min(convert(rect.width * ratio), wa.width);
  const std::int32_t height = std::min(convert(rect.height * ratio), wa.height);
  const std::int64_t x = clamp_low_first(std::int64_t{b.x} + convert(rect.x * ratio), wa.x,
                                         std::int64_t{wa.x} + wa.width - width);
  const std::int64_t y = clamp_low_first(std::int64_t{b.y} + convert(rect.y * ratio), wa.y,
                                         std::int64_t{wa.y} + wa.height - height);
  return {saturate_to_i32(x), saturate_to_i32(y), width, height};
}

ShowCommands show_commands(WindowState state) {
  switch (state) {
    case WindowState::Normal:
      return {ShowCommand::Normal, ShowCommand::Normal};
    case WindowState::Maximized:
      return {ShowCommand::Normal, ShowCommand::Maximized};
    case WindowState::Minimized:
      return {ShowCommand::Minimized, ShowCommand::Minimized};
  }
  return {ShowCommand::Normal, ShowCommand::Normal};
}

std::vector<Monitor> disconnected_monitors_in_use(const std::vector<Monitor>& old_monitors,
                                                  const std::vector<Monitor>& connected,
                                                  const std::vector<Item>& items) {
  std::vector<Monitor> out;
  for (const Monitor& m : old_monitors) {
    const bool is_connected = std::any_of(connected.begin(), connected.end(),
                                          [&](const Monitor& c) { return c.id == m.id; });
    if (is_connected) continue;
    const bool in_use = std::any_of(items.begin(), items.end(),
                                    [&](const Item& i) { return i.placement.monitor == m.id; });
    if (in_use) out.push_back(m);
  }
  return out;
}

}  // namespace corvella
