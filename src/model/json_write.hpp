#pragma once
// The two written forms of the model: the indented file form of the whole Config and the
// compact form of command answers. Both carry the same members in declaration order and leave
// out the same ones (an empty description, favorite false, no icon, default launch settings,
// admin and disabled false, tray settings inside the Config); titleMatch is always written,
// as null when none.

#include <string>
#include <vector>

#include "model/json_writer.hpp"
#include "model/model.hpp"

namespace corvella {

// The content of the workspaces file: UTF-8, two spaces a level, no line feed at the end.
std::string config_to_pretty_json(const Config& config);

// Compact forms.
void write_workspace_json(std::string& out, const Workspace& workspace);
std::string workspace_to_json(const Workspace& workspace);
std::string workspaces_to_json(const std::vector<Workspace>& workspaces);  // [..] or []
void write_monitors_json(std::string& out, const std::vector<Monitor>& monitors);
std::string settings_to_json(const Settings& settings);  // closeAction always written

// Appends the member "items" with its array to the object `w` is writing (used inside the
// Workspace and by answers that carry items, such as a capture's).
void write_items_json(JsonWriter& w, const std::vector<Item>& items);

// The single records, in either layout, for answers that embed them.
void write_json(JsonWriter& w, const Workspace& workspace);
void write_json(JsonWriter& w, const Monitor& monitor);
void write_json(JsonWriter& w, const Item& item);
void write_json(JsonWriter& w, const Placement& placement);
void write_json(JsonWriter& w, const ScreenRect& rect);
void write_json(JsonWriter& w, const MonitorRect& rect);
void write_json(JsonWriter& w, const Settings& settings);
void write_json(JsonWriter& w, const LaunchSettings& launch);

}  // namespace corvella
