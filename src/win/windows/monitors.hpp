#pragma once
// The monitors connected now, as Monitor records with stable ids (see desktop/monitor_rules).

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktop/monitor_rules.hpp"
#include "model/model.hpp"

namespace corvella::win {

// One display-configuration query: GDI source name -> (device path, friendly name). Never
// fails; a failed query gives an empty map (monitors then carry their GDI names).
DisplayNames display_names();

// In EnumDisplayMonitors order (the primary need not be first); never fails; may be empty.
std::vector<Monitor> enum_monitors();

// enum_monitors with the handle of each monitor (parallel lists) and the number of handles
// EnumDisplayMonitors reported (some may have been left out).
struct MonitorHandles {
  std::vector<Monitor> monitors;
  std::vector<HMONITOR> handles;
  std::size_t reported = 0;
};
MonitorHandles enum_monitor_handles();

std::optional<Monitor> monitor_from_handle(HMONITOR monitor, const DisplayNames& names);

// EnumDisplayMonitors callback: appends the handle to the std::vector<HMONITOR> at data.
BOOL CALLBACK collect_hmonitor(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM data);

// Monitor ids of one window listing, so GetMonitorInfoW and the display configuration are
// asked once per monitor, not once per window.
struct MonitorIds {
  std::map<HMONITOR, std::string> ids;
  int display_queries = 0;
  // Set when the system reports a single monitor: every window is nearest to it, so the
  // listing need not ask MonitorFromRect window by window.
  HMONITOR only = nullptr;
  // The id of a monitor handle: empty when its information cannot be read.
  const std::string& id_of(HMONITOR monitor);
};

}  // namespace corvella::win
