#pragma once
// The compact JSON answers of the commands that are not plain model records. Members stand in
// the order the page reads them; every list is written, also when it is empty.

#include <string>
#include <string_view>
#include <vector>

#include "capture/capture.hpp"
#include "model/model.hpp"
#include "restore/summary.hpp"

namespace corvella::commands {

// What `app_info` answers; built anew for each call.
struct AppInfo {
  std::string version;
  std::string commit;
  bool admin = false;
  friend bool operator==(const AppInfo&, const AppInfo&) = default;
};

// {"monitors":[...],"items":[...],"skipped":[...],"needsAdmin":false,"storeSkipped":[...]}
std::string capture_result_to_json(const CaptureResult& result);
// {"placed":1,"launched":0,"skipped":[...],"failed":[...],"monitorNotes":[...]}
std::string launch_summary_to_json(const LaunchSummary& summary);
// {"version":"0.1.0","commit":"abc1234","admin":false}
std::string app_info_to_json(const AppInfo& info);
// [Monitor,...] in enumeration order; [] for none.
std::string monitors_to_json(const std::vector<Monitor>& monitors);

// Plain values: a JSON string (json_string of model/json_writer.hpp for one that is always
// there), null, true/false.
std::string optional_string_to_json(const std::optional<std::string>& text);
inline std::string bool_to_json(bool b) { return b ? "true" : "false"; }
inline constexpr std::string_view kNullJson = "null";

}  // namespace corvella::commands
