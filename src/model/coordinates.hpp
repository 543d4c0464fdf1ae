#pragma once
// The three coordinate spaces of a window rectangle, all in physical pixels, and the one
// conversion between each pair:
// - ScreenRect (model.hpp): the virtual screen. Monitor bounds and work areas, listed windows.
// - MonitorRect (model.hpp): relative to the origin of a monitor's bounds. Saved placements.
// - WorkspaceRect: left, top, right, bottom in workspace coordinates, what rcNormalPosition of
//   a WINDOWPLACEMENT holds: the screen shifted by the primary monitor's work-area offset.
// Every conversion widens to 64 bits and saturates to 32, so no input overflows.

#include <cstdint>
#include <vector>

#include "model/model.hpp"

namespace corvella {

struct WorkspaceRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const WorkspaceRect&, const WorkspaceRect&) = default;
};

// A 64-bit value clamped to the 32-bit range.
std::int32_t saturate_to_i32(std::int64_t v);

// The monitor that stands for the primary one: the first with `primary` set, else the first;
// null when the list is empty.
const Monitor* primary_or_first(const std::vector<Monitor>& monitors);

// Between the screen and the monitor `monitor` (translation by its bounds origin).
MonitorRect to_monitor_rect(const ScreenRect& r, const Monitor& monitor);
ScreenRect to_screen_rect(const MonitorRect& r, const Monitor& monitor);

// The primary monitor's work-area offset (work-area origin - bounds origin): what the screen
// is shifted by to give workspace coordinates' origin. Zero for an empty list.
struct WorkAreaShift {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
};
WorkAreaShift work_area_shift(const Monitor& primary);
WorkAreaShift work_area_shift(const std::vector<Monitor>& monitors);  // of primary_or_first

// Between workspace coordinates and the screen: the listing adds the shift, placement takes
// it off again. Width and height come over unchanged (right - left, bottom - top).
ScreenRect to_screen_rect(const WorkspaceRect& r, WorkAreaShift shift);
WorkspaceRect to_workspace_rect(const ScreenRect& r, WorkAreaShift shift);

}  // namespace corvella
