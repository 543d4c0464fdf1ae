#include "model/coordinates.hpp"

#include <algorithm>
#include <limits>

namespace corvella {

std::int32_t saturate_to_i32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

const Monitor* primary_or_first(const std::vector<Monitor>& monitors) {
  auto it =
      std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
  if (it != monitors.end()) return &*it;
  return monitors.empty() ? nullptr : &monitors.front();
}

MonitorRect to_monitor_rect(const ScreenRect& r, const Monitor& monitor) {
  return {saturate_to_i32(std::int64_t{r.x} - monitor.bounds.x),
          saturate_to_i32(std::int64_t{r.y} - monitor.bounds.y), r.width, r.height};
}

ScreenRect to_screen_rect(const MonitorRect& r, const Monitor& monitor) {
  return {saturate_to_i32(std::int64_t{r.x} + monitor.bounds.x),
          saturate_to_i32(std::int64_t{r.y} + monitor.bounds.y), r.width, r.height};
}

WorkAreaShift work_area_shift(const Monitor& primary) {
  return {saturate_to_i32(std::int64_t{primary.work_area.x} - primary.bounds.x),
          saturate_to_i32(std::int64_t{primary.work_area.y} - primary.bounds.y)};
}

WorkAreaShift work_area_shift(const std::vector<Monitor>& monitors) {
  const Monitor* primary = primary_or_first(monitors);
  return primary ? work_area_shift(*primary) : WorkAreaShift{};
}

ScreenRect to_screen_rect(const WorkspaceRect& r, WorkAreaShift shift) {
  return {saturate_to_i32(std::int64_t{r.left} + shift.dx),
          saturate_to_i32(std::int64_t{r.top} + shift.dy),
          saturate_to_i32(std::int64_t{r.right} - r.left),
          saturate_to_i32(std::int64_t{r.bottom} - r.top)};
}

WorkspaceRect to_workspace_rect(const ScreenRect& r, WorkAreaShift shift) {
  const std::int32_t left = saturate_to_i32(std::int64_t{r.x} - shift.dx);
  const std::int32_t top = saturate_to_i32(std::int64_t{r.y} - shift.dy);
  return {left, top, saturate_to_i32(std::int64_t{left} + r.width),
          saturate_to_i32(std::int64_t{top} + r.height)};
}

}  // namespace corvella
