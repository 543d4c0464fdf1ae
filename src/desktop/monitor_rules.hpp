#pragma once
// The rules that turn display-configuration and monitor facts into Monitor records.
//
// A monitor's id is its device interface path from the display configuration, so that it
// survives restarts and reconnections; only when the configuration does not name the
// monitor is it the GDI device name ("\\.\DISPLAY1").

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/model.hpp"

namespace corvella {

// One active display path as read from the display configuration (raw fixed buffers).
struct DisplayPathFacts {
  bool source_ok = false;        // GET_SOURCE_NAME answered 0
  bool target_ok = false;        // GET_TARGET_NAME answered 0
  std::u16string gdi_name;       // viewGdiDeviceName, 32 units
  std::u16string device_path;    // monitorDevicePath, 128 units
  std::u16string friendly_name;  // monitorFriendlyDeviceName, 64 units
};

struct DisplayName {
  std::string id;
  std::string name;
  friend bool operator==(const DisplayName&, const DisplayName&) = default;
};
// GDI source device name -> (id, name).
using DisplayNames = std::map<std::string, DisplayName>;

// The first path of a source wins (a cloned display shows one source on several targets);
// paths with a failed query, an empty GDI name or an empty device path are skipped; an empty
// friendly name falls back to the GDI name.
DisplayNames display_names_from(const std::vector<DisplayPathFacts>& paths);

// The id for a GDI device name: the display configuration's id, else the GDI name itself.
std::string monitor_id_for(const std::string& gdi_name, const DisplayNames& names);

struct ScreenEdges {  // a RECT: left, top, right, bottom in virtual-screen pixels
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// What GetMonitorInfoW and GetDpiForMonitor said about one monitor.
struct MonitorFacts {
  ScreenEdges monitor;
  ScreenEdges work;
  std::uint32_t flags = 0;           // MONITORINFOF_PRIMARY is bit 0
  std::u16string device;             // szDevice, 32 units
  std::optional<std::uint32_t> dpi;  // effective horizontal DPI; none when the call failed
};

Monitor monitor_from_facts(const MonitorFacts& facts, const DisplayNames& names);

}  // namespace corvella
