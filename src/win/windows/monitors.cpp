/*
 * Asks Windows about the attached monitors and turns the raw structures into plain facts, which
 * display_names_from and monitor_from_facts then interpret. A listing queries the display names
 * once and combines them with each monitor handle. MonitorIds works separately, looking up one
 * handle at a time and remembering the id. Failed queries give empty names or leave a monitor out
 * rather than raising an error.
 */
#include "win/windows/monitors.hpp"

#include <shellscalingapi.h>

#include "win/base/text.hpp"

namespace corvella::win {

// The structure sizes the display configuration and GetMonitorInfoW are asked with.
static_assert(sizeof(DISPLAYCONFIG_SOURCE_DEVICE_NAME) == 84);
static_assert(sizeof(DISPLAYCONFIG_TARGET_DEVICE_NAME) == 420);
static_assert(sizeof(MONITORINFOEXW) == 104);

namespace {

ScreenEdges edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Takes the whole array, with its terminator and whatever follows, instead of stopping at the
// first nul.
template <std::size_t N>
std::u16string units(const WCHAR (&buffer)[N]) {
  return std::u16string(as_u16(std::wstring_view(buffer, N)));
}

bool read_monitor_info(HMONITOR monitor, MONITORINFOEXW& info) {
  info = {};
  // This size tells GetMonitorInfoW that the larger structure was passed, so it also fills in
  // szDevice.
  info.cbSize = sizeof(MONITORINFOEXW);  // 104
  return GetMonitorInfoW(monitor, &info) != 0;
}

}  // namespace

DisplayNames display_names() {
  UINT32 path_count = 0, mode_count = 0;
  if (GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &path_count, &mode_count) != 0) {
    return {};
  }
  std::vector<DISPLAYCONFIG_PATH_INFO> paths(path_count);
  std::vector<DISPLAYCONFIG_MODE_INFO> modes(mode_count);
  UINT32 returned_paths = path_count, returned_modes = mode_count;
  // The displays can change after the sizes were asked for. If the buffers no longer fit, the
  // query fails and no names are returned.
  if (QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &returned_paths, paths.data(), &returned_modes,
                         modes.data(), nullptr) != 0) {
    return {};
  }
  std::vector<DisplayPathFacts> facts;
  // The query may return fewer paths than there was room for; entries past the returned count hold
  // no data.
  for (UINT32 i = 0; i < std::min<UINT32>(returned_paths, path_count); ++i) {
    DISPLAYCONFIG_SOURCE_DEVICE_NAME source{};
    source.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME;
    source.header.size = sizeof source;  // 84
    source.header.adapterId = paths[i].sourceInfo.adapterId;
    source.header.id = paths[i].sourceInfo.id;
    DISPLAYCONFIG_TARGET_DEVICE_NAME target{};
    target.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME;
    target.header.size = sizeof target;  // 420
    target.header.adapterId = paths[i].targetInfo.adapterId;
    target.header.id = paths[i].targetInfo.id;
    DisplayPathFacts f;
    // A failed lookup is recorded, not skipped. The structures start zeroed, so its names stay
    // empty and display_names_from can judge by the flags.
    f.source_ok = DisplayConfigGetDeviceInfo(&source.header) == 0;
    f.target_ok = DisplayConfigGetDeviceInfo(&target.header) == 0;
    f.gdi_name = units(source.viewGdiDeviceName);
    f.device_path = units(target.monitorDevicePath);
    f.friendly_name = units(target.monitorFriendlyDeviceName);
    facts.push_back(std::move(f));
  }
  return display_names_from(facts);
}

// data is the address of the caller's vector, which stays alive because EnumDisplayMonitors
// returns only after the last callback. Returning FALSE would stop the listing early.
BOOL CALLBACK collect_hmonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
  return TRUE;
}

// Returns nothing when the handle can no longer be read, for example after the monitor was
// unplugged.
std::optional<Monitor> monitor_from_handle(HMONITOR monitor, const DisplayNames& names) {
  MONITORINFOEXW info;
  if (!read_monitor_info(monitor, info)) return std::nullopt;
  MonitorFacts f;
  f.monitor = edges(info.rcMonitor);
  f.work = edges(info.rcWork);
  f.flags = info.dwFlags;
  f.device = units(info.szDevice);
  UINT dpi_x = 96, dpi_y = 96;
  // On failure f.dpi keeps the default from MonitorFacts. The horizontal value is enough, since
  // Windows reports the same for both axes.
  if (SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) f.dpi = dpi_x;
  return monitor_from_facts(f, names);
}

MonitorHandles enum_monitor_handles() {
  const DisplayNames names = display_names();
  std::vector<HMONITOR> handles;
  EnumDisplayMonitors(nullptr, nullptr, collect_hmonitor, reinterpret_cast<LPARAM>(&handles));
  MonitorHandles out;
  // Counts handles before unreadable ones are dropped. With three handles and one failure,
  // reported is 3 while both lists hold 2, and equal positions in the lists still mean the same
  // monitor.
  out.reported = handles.size();
  for (HMONITOR h : handles) {
    if (auto m = monitor_from_handle(h, names)) {
      out.monitors.push_back(std::move(*m));
      out.handles.push_back(h);
    }
  }
  return out;
}

std::vector<Monitor> enum_monitors() { return enum_monitor_handles().monitors; }

const std::string& MonitorIds::id_of(HMONITOR monitor) {
  if (auto it = ids.find(monitor); it != ids.end()) return it->second;
  std::string id;
  MONITORINFOEXW info;
  if (read_monitor_info(monitor, info)) {
    // Counts lookups that need a display query; a handle already in ids returns earlier and adds
    // nothing.
    ++display_queries;
    id = monitor_id_for(
        to_utf8_until_nul(std::wstring_view(info.szDevice, std::size(info.szDevice))),
        display_names());
  }
  return ids.emplace(monitor, std::move(id)).first->second;
}

}  // namespace corvella::win
