#pragma once
// Placement geometry: from a saved monitor-relative rectangle to a rectangle on the monitors
// connected now.

#include <cstdint>
#include <string_view>
#include <vector>

#include "desktop/desktop.hpp"
#include "model/coordinates.hpp"
#include "model/model.hpp"

namespace corvella {

// How the target monitor of a placement was found.
enum class MonitorMatch : std::uint8_t {
  Exact,       // a connected monitor has the saved monitor's id
  SameBounds,  // a connected monitor has the saved monitor's bounds (id changed)
  Moved,       // neither: the window goes to the fallback monitor
};
std::string_view to_string(MonitorMatch m);

// What place_window works from: the workspace's saved monitors, the monitors connected now
// (never empty) and the fallback among them, where windows of unknown or disconnected
// monitors go (`primary_or_first`).
struct PlacementContext {
  const std::vector<Monitor>& saved;
  const std::vector<Monitor>& current;
  const Monitor& fallback;
};

struct PlacementTarget {
  const Monitor* monitor;  // one of context.current, never null
  MonitorMatch mode;
  double saved_scale;  // the saved monitor's scale, or the target's own when none was saved
};

// The target of a placement that names the saved monitor `monitor_id`.
PlacementTarget choose_target(const PlacementContext& context, std::string_view monitor_id);

// The saved monitor-relative rectangle on the target monitor, in virtual-screen coordinates.
// Exact and SameBounds only translate. Moved scales by target scale / saved scale, rounds half
// away from zero, shrinks to the work area and clamps the origin inside it. A scale that is not
// a finite positive number counts as 1; every result saturates to 32 bits; when the window is
// wider than the room the clamp takes the interval's low end (the work area's left or top).
ScreenRect map_rect(const MonitorRect& rect, double saved_scale, const Monitor& target,
                    MonitorMatch mode);

// SetWindowPlacement show commands: the first call, then the second (made only when the first
// one succeeded). Normal 1,1; maximized 1 then 3 (so the restored rectangle is the saved one);
// minimized 2,2.
struct ShowCommands {
  ShowCommand first;
  ShowCommand second;
};
ShowCommands show_commands(WindowState state);

// The old monitors, in their order, whose id no connected monitor has and that at least one
// item's placement still names.
std::vector<Monitor> disconnected_monitors_in_use(const std::vector<Monitor>& old_monitors,
                                                  const std::vector<Monitor>& connected,
                                                  const std::vector<Item>& items);

}  // namespace corvella
