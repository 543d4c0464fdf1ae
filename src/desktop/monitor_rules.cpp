/*
 * Turns raw display-configuration and monitor data into Monitor records in two steps.
 * display_names_from builds a map keyed by GDI device name, and the other two functions look names
 * up in it, using the GDI name on a miss. An empty map is therefore valid input.
 */
#include "desktop/monitor_rules.hpp"

#include "base/text.hpp"

namespace corvella {

namespace {

ScreenRect to_rect(const ScreenEdges& e) {
  return {e.left, e.top, e.right - e.left, e.bottom - e.top};
}

}  // namespace

DisplayNames display_names_from(const std::vector<DisplayPathFacts>& paths) {
  DisplayNames names;
  for (const auto& p : paths) {
    if (!p.source_ok || !p.target_ok) continue;
    std::string gdi = utf16_to_utf8_until_nul(p.gdi_name);
    std::string id = utf16_to_utf8_until_nul(p.device_path);
    if (gdi.empty() || id.empty()) continue;
    std::string name = utf16_to_utf8_until_nul(p.friendly_name);
    if (name.empty()) name = gdi;
    // try_emplace leaves an existing entry alone, which keeps the first path. The fallback name
    // must be copied before gdi is moved from here.
    names.try_emplace(std::move(gdi), DisplayName{std::move(id), std::move(name)});
  }
  return names;
}

std::string monitor_id_for(const std::string& gdi_name, const DisplayNames& names) {
  auto it = names.find(gdi_name);
  return it == names.end() ? gdi_name : it->second.id;
}

Monitor monitor_from_facts(const MonitorFacts& facts, const DisplayNames& names) {
  Monitor m;
  // The text is cut at the first NUL, as the map keys are; leftover padding would make every
  // lookup miss.
  const std::string gdi = utf16_to_utf8_until_nul(facts.device);
  if (auto it = names.find(gdi); it != names.end()) {
    m.id = it->second.id;
    m.name = it->second.name;
  } else {
    m.id = gdi;
    m.name = gdi;
  }
  m.primary = (facts.flags & 1) != 0;
  m.bounds = to_rect(facts.monitor);
  m.work_area = to_rect(facts.work);
  // 96 DPI is scale 1.0, so 144 gives 1.5; the floating-point divisor keeps the fraction.
  m.scale = facts.dpi ? *facts.dpi / 96.0 : 1.0;
  return m;
}

}  // namespace corvella
