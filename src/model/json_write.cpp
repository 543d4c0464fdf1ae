/*
 * Turns the model's records into JSON text by driving a JsonWriter that appends to a string. The
 * write_json overloads nest as the records do: a workspace writes its launch settings, monitors
 * and items, an item its placement, and a placement its rectangle. The layout is chosen once,
 * where the writer is constructed, so the same record code serves the indented and the compact
 * form. Inside an object each key must be followed by exactly one value, and every begin needs its
 * end.
 */
#include "model/json_write.hpp"

namespace corvella {

namespace {

// Both spaces have one JSON form.
template <class Space>
void write_rect(JsonWriter& w, const BasicRect<Space>& r) {
  // The position carries the meaning: read_rect takes the four numbers back in this same order,
  // and the last two are a size, not the far corner.
  w.begin_array();
  w.value(r.x);
  w.value(r.y);
  w.value(r.width);
  w.value(r.height);
  w.end_array();
}

}  // namespace

void write_json(JsonWriter& w, const ScreenRect& r) { write_rect(w, r); }
void write_json(JsonWriter& w, const MonitorRect& r) { write_rect(w, r); }

void write_json(JsonWriter& w, const Settings& s) {
  w.begin_object();
  w.plain_key("closeAction");
  w.value(to_string(s.close_action));
  w.end_object();
}

void write_json(JsonWriter& w, const LaunchSettings& l) {
  w.begin_object();
  w.plain_key("order");
  w.value(to_string(l.order));
  w.plain_key("delaySeconds");
  w.value(l.delay_seconds);
  w.plain_key("cleanLaunch");
  w.value(l.clean_launch);
  w.end_object();
}

void write_json(JsonWriter& w, const Monitor& m) {
  w.begin_object();
  w.plain_key("id");
  w.value(m.id);
  w.plain_key("name");
  w.value(m.name);
  w.plain_key("primary");
  w.value(m.primary);
  w.plain_key("bounds");
  write_json(w, m.bounds);
  w.plain_key("workArea");
  write_json(w, m.work_area);
  w.plain_key("scale");
  w.value(m.scale);
  w.end_object();
}

void write_json(JsonWriter& w, const Placement& p) {
  w.begin_object();
  w.plain_key("monitor");
  w.value(p.monitor);
  w.plain_key("rect");
  write_json(w, p.rect);
  w.plain_key("state");
  w.value(to_string(p.state));
  w.plain_key("z");
  w.value(p.z);
  w.plain_key("topmost");
  w.value(p.topmost);
  w.plain_key("focused");
  w.value(p.focused);
  // The test encloses key and value together, since a key left without a value would break the
  // object.
  if (p.admin) {
    w.plain_key("admin");
    w.value(true);
  }
  if (p.disabled) {
    w.plain_key("disabled");
    w.value(true);
  }
  w.end_object();
}

namespace {

void write_tab(JsonWriter& w, const TerminalTab& t) {
  w.begin_object();
  w.plain_key("shell");
  w.value(to_string(t.shell));
  w.plain_key("cwd");
  w.value(t.cwd);
  w.plain_key("command");
  w.value(t.command);
  w.end_object();
}

// Visitor for Item::kind with one overload per kind, so std::visit does not compile if a kind has
// none. The overloads write members only, into the object that write_json for Item has opened; a
// begin_object here would nest them one level too deep. The tabs of a terminal are the exception
// in that each is an object of its own.
struct ItemMembers {
  JsonWriter& w;
  void operator()(const Item::App& a) const {
    w.plain_key("exe");
    w.value(a.exe);
    w.plain_key("args");
    w.value(a.args);
    w.plain_key("titleMatch");
    w.value(a.title_match);
  }
  void operator()(const Item::File& f) const {
    w.plain_key("path");
    w.value(f.path);
    w.plain_key("titleMatch");
    w.value(f.title_match);
  }
  void operator()(const Item::Url& u) const {
    w.plain_key("url");
    w.value(u.url);
  }
  void operator()(const Item::Folder& f) const {
    w.plain_key("path");
    w.value(f.path);
  }
  void operator()(const Item::Console& c) const {
    w.plain_key("shell");
    w.value(to_string(c.shell));
    w.plain_key("cwd");
    w.value(c.cwd);
    w.plain_key("command");
    w.value(c.command);
  }
  void operator()(const Item::Terminal& t) const {
    w.plain_key("tabs");
    w.begin_array();
    for (const auto& tab : t.tabs) write_tab(w, tab);
    w.end_array();
  }
  void operator()(const Item::Store& s) const {
    w.plain_key("appId");
    w.value(s.app_id);
    w.plain_key("name");
    w.value(s.name);
    w.plain_key("titleMatch");
    w.value(s.title_match);
  }
};

}  // namespace

// An item is flat: the tag, then the kind's members beside it, then the placement as a nested
// object, as in {"type":"url","url":"x","placement":{...}}.
void write_json(JsonWriter& w, const Item& item) {
  w.begin_object();
  w.plain_key("type");
  w.value(to_string(item.type()));
  std::visit(ItemMembers{w}, item.kind);
  w.plain_key("placement");
  write_json(w, item.placement);
  w.end_object();
}

void write_items_json(JsonWriter& w, const std::vector<Item>& items) {
  w.plain_key("items");
  w.begin_array();
  for (const auto& item : items) write_json(w, item);
  w.end_array();
}

void write_json(JsonWriter& w, const Workspace& ws) {
  w.begin_object();
  w.plain_key("id");
  w.value(ws.id);
  w.plain_key("name");
  w.value(ws.name);
  if (!ws.description.empty()) {
    w.plain_key("description");
    w.value(ws.description);
  }
  if (ws.favorite) {
    w.plain_key("favorite");
    w.value(true);
  }
  // Tests presence, not content: an icon set to "" is written, unlike an empty description.
  if (ws.icon) {
    w.plain_key("icon");
    w.value(*ws.icon);
  }
  // All or nothing: one setting off its default writes all three members.
  if (!ws.launch.is_default()) {
    w.plain_key("launch");
    write_json(w, ws.launch);
  }
  w.plain_key("monitors");
  w.begin_array();
  for (const auto& m : ws.monitors) write_json(w, m);
  w.end_array();
  write_items_json(w, ws.items);
  w.end_object();
}

namespace {

// About what the file form of these workspaces takes, so that the text grows once or twice
// at most; the compact form takes about half. A text grown from nothing instead is copied
// at every doubling, which under Wine's heap cost more than writing it.
std::size_t pretty_size_estimate(const std::vector<Workspace>& workspaces) {
  // Monitors and items count alike. One workspace with 2 monitors and 3 items gives 256 + 512 + 5
  // * 640 = 3968 bytes. The figure affects only speed, as longer text still makes the string grow.
  std::size_t items = 0;
  for (const auto& ws : workspaces) items += ws.items.size() + ws.monitors.size();
  return 256 + workspaces.size() * 512 + items * 640;
}

}  // namespace

std::string config_to_pretty_json(const Config& config) {
  std::string out;
  // Reserved while the string is empty, so there is nothing to copy.
  out.reserve(pretty_size_estimate(config.workspaces));
  JsonWriter w(out, JsonWriter::Layout::Pretty);
  w.begin_object();
  w.plain_key("version");
  w.value(config.version);
  // Looks at close_action alone because that is the one member written for Settings; a further
  // member must join this condition, or it would be lost whenever the action is Tray.
  if (config.settings.close_action != CloseAction::Tray) {
    w.plain_key("settings");
    write_json(w, config.settings);
  }
  w.plain_key("workspaces");
  w.begin_array();
  for (const auto& ws : config.workspaces) write_json(w, ws);
  w.end_array();
  w.end_object();
  // The writer is still alive here, but closing the outermost object has completed the value, so
  // the string already holds the exact text.
  return out;
}

// Appends, so whatever `out` holds stays in front of the object.
void write_workspace_json(std::string& out, const Workspace& workspace) {
  JsonWriter w(out);
  write_json(w, workspace);
}

std::string workspace_to_json(const Workspace& workspace) {
  std::string out;
  write_workspace_json(out, workspace);
  return out;
}

std::string workspaces_to_json(const std::vector<Workspace>& workspaces) {
  std::string out;
  // Half the indented estimate, so 1984 bytes where that gives 3968.
  out.reserve(pretty_size_estimate(workspaces) / 2);
  JsonWriter w(out);
  w.begin_array();
  for (const auto& ws : workspaces) write_json(w, ws);
  w.end_array();
  return out;
}

void write_monitors_json(std::string& out, const std::vector<Monitor>& monitors) {
  JsonWriter w(out);
  w.begin_array();
  for (const auto& m : monitors) write_json(w, m);
  w.end_array();
}

std::string settings_to_json(const Settings& settings) {
  std::string out;
  JsonWriter w(out);
  write_json(w, settings);
  return out;
}

}  // namespace corvella
