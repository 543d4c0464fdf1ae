/*
 * Builds the JSON text that command answers carry. Each object builder opens one JsonWriter over a
 * local string, emits keys and values in a fixed order that the tests compare byte for byte, and
 * returns the string once the outer object is closed. String lists share one helper, so an empty
 * list keeps its key and comes out as [].
 */
#include "commands/answers.hpp"

#include "model/json_write.hpp"
#include "model/json_writer.hpp"

namespace corvella::commands {
namespace {

void write_strings(JsonWriter& w, std::string_view key, const std::vector<std::string>& lines) {
  w.key(key);
  w.begin_array();
  for (const std::string& line : lines) w.value(line);
  w.end_array();
}

}  // namespace

std::string capture_result_to_json(const CaptureResult& result) {
  std::string out;
  JsonWriter w(out);
  w.begin_object();
  w.key("monitors");
  w.begin_array();
  for (const Monitor& m : result.monitors) write_json(w, m);
  w.end_array();
  write_items_json(w, result.items);
  write_strings(w, "skipped", result.skipped);
  w.key("needsAdmin");
  w.value(result.needs_admin);
  write_strings(w, "storeSkipped", result.store_skipped);
  w.end_object();
  return out;
}

std::string launch_summary_to_json(const LaunchSummary& summary) {
  std::string out;
  JsonWriter w(out);
  w.begin_object();
  w.key("placed");
  w.value(summary.placed);
  w.key("launched");
  w.value(summary.launched);
  write_strings(w, "skipped", summary.skipped);
  write_strings(w, "failed", summary.failed);
  write_strings(w, "monitorNotes", summary.monitor_notes);
  w.end_object();
  return out;
}

std::string app_info_to_json(const AppInfo& info) {
  std::string out;
  JsonWriter w(out);
  w.begin_object();
  w.key("version");
  w.value(info.version);
  w.key("commit");
  w.value(info.commit);
  w.key("admin");
  w.value(info.admin);
  w.end_object();
  return out;
}

std::string monitors_to_json(const std::vector<Monitor>& monitors) {
  std::string out;
  write_monitors_json(out, monitors);
  return out;
}

// Only an absent optional becomes null; a string that is present but empty still goes through
// json_string.
std::string optional_string_to_json(const std::optional<std::string>& text) {
  return text ? json_string(*text) : std::string(kNullJson);
}

}  // namespace corvella::commands
