#pragma once
// The report of one launch and the names under which it speaks of items.

#include <cstdint>
#include <string>
#include <vector>

#include "model/model.hpp"

namespace corvella {

// Filled by the restore and the placement of each window; lines are only ever appended, in the
// order the steps produce them. `launched` grows only together with `placed`.
struct LaunchSummary {
  std::uint32_t placed = 0;    // windows placed successfully
  std::uint32_t launched = 0;  // of those, windows of items this launch started itself
  std::vector<std::string> skipped;
  std::vector<std::string> failed;
  std::vector<std::string> monitor_notes;  // "monitorNotes"
  friend bool operator==(const LaunchSummary&, const LaunchSummary&) = default;
};

// The name of an item in every line of a summary, taken as stored (nothing trimmed or quoted).
std::string item_display_name(const Item& item);

// The body of the launch notification: "Nothing to launch" for an empty summary, else the counts
// line (with the failed lines joined by "; "), then the monitor notes, then the skipped lines.
std::string summary_text(const LaunchSummary& summary);

}  // namespace corvella
