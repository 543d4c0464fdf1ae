// The model's JSON reader. The workspaces file is decoded straight from its bytes into the
// records (no tree), except for items: an item is told apart by its `type` member, which may
// stand anywhere, so its members are first collected as a small value and then read as the
// kind's record. Command arguments arrive as a JsonValue and are read by the same record
// functions through a second source. Messages, their positions and the first-failure rule are
// what users see in the load notification, so every branch below keeps them exact.

#include "model/json_read.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/text.hpp"
#include "model/json_writer.hpp"

namespace corvella {
namespace {

// ---------------------------------------------------------------------------------------------
// Record tables

struct FieldSpec {
  std::string_view key;
  bool required;
};

struct RecordSpec {
  std::string_view expected;
  std::string_view array_text;
  const FieldSpec* fields;
  int count;
  int find(std::string_view key) const {
    for (int k = 0; k < count; ++k)
      if (fields[k].key == key) return k;
    return -1;
  }
};

constexpr FieldSpec kConfigFields[] = {
    {"version", true}, {"settings", false}, {"workspaces", true}};
constexpr FieldSpec kSettingsFields[] = {{"closeAction", false}};
constexpr FieldSpec kWorkspaceFields[] = {
    {"id", true},    {"name", true},    {"description", false}, {"favorite", false},
    {"icon", false}, {"launch", false}, {"monitors", true},     {"items", true}};
constexpr FieldSpec kLaunchFields[] = {
    {"order", false}, {"delaySeconds", false}, {"cleanLaunch", false}};
constexpr FieldSpec kMonitorFields[] = {{"id", true},     {"name", true},     {"primary", true},
                                        {"bounds", true}, {"workArea", true}, {"scale", true}};
constexpr FieldSpec kPlacementFields[] = {{"monitor", true}, {"rect", true},     {"state", true},
                                          {"z", true},       {"topmost", true},  {"focused", true},
                                          {"admin", false},  {"disabled", false}};
constexpr FieldSpec kTabFields[] = {{"shell", true}, {"cwd", true}, {"command", true}};
constexpr FieldSpec kAppFields[] = {
    {"exe", true}, {"args", true}, {"titleMatch", false}, {"placement", true}};
constexpr FieldSpec kFileFields[] = {{"path", true}, {"titleMatch", false}, {"placement", true}};
constexpr FieldSpec kUrlFields[] = {{"url", true}, {"placement", true}};
constexpr FieldSpec kFolderFields[] = {{"path", true}, {"placement", true}};
constexpr FieldSpec kConsoleFields[] = {
    {"shell", true}, {"cwd", true}, {"command", true}, {"placement", true}};
constexpr FieldSpec kTerminalFields[] = {{"tabs", true}, {"placement", true}};
constexpr FieldSpec kStoreFields[] = {
    {"appId", true}, {"name", true}, {"titleMatch", false}, {"placement", true}};

constexpr RecordSpec kConfig{"struct Config", "struct Config with 3 elements", kConfigFields, 3};
constexpr RecordSpec kSettings{"struct Settings", "", kSettingsFields, 1};
constexpr RecordSpec kWorkspace{"struct Workspace", "struct Workspace with 8 elements",
                                kWorkspaceFields, 8};
constexpr RecordSpec kLaunch{"struct LaunchSettings", "", kLaunchFields, 3};
constexpr RecordSpec kMonitor{"struct Monitor", "struct Monitor with 6 elements", kMonitorFields,
                              6};
constexpr RecordSpec kPlacement{"struct Placement", "struct Placement with 8 elements",
                                kPlacementFields, 8};
constexpr RecordSpec kTab{"struct TerminalTab", "struct TerminalTab with 3 elements", kTabFields,
                          3};
constexpr RecordSpec kKinds[] = {
    {"struct variant Item::App", "struct variant Item::App with 4 elements", kAppFields, 4},
    {"struct variant Item::File", "struct variant Item::File with 3 elements", kFileFields, 3},
    {"struct variant Item::Url", "struct variant Item::Url with 2 elements", kUrlFields, 2},
    {"struct variant Item::Folder", "struct variant Item::Folder with 2 elements", kFolderFields,
     2},
    {"struct variant Item::Console", "struct variant Item::Console with 4 elements", kConsoleFields,
     4},
    {"struct variant Item::Terminal", "struct variant Item::Terminal with 2 elements",
     kTerminalFields, 2},
    {"struct variant Item::Store", "struct variant Item::Store with 4 elements", kStoreFields, 4},
};

constexpr std::string_view kItemExpected = "internally tagged enum Item";

struct Names {
  const std::string_view* names;
  int count;
  int find(std::string_view s) const {
    for (int k = 0; k < count; ++k)
      if (names[k] == s) return k;
    return -1;
  }
};
constexpr std::string_view kShellNames[] = {"cmd", "powershell", "pwsh", "wsl"};
constexpr std::string_view kStateNames[] = {"normal", "maximized", "minimized"};
constexpr std::string_view kOrderNames[] = {"together", "oneByOne"};
constexpr std::string_view kCloseNames[] = {"tray", "quit"};
constexpr std::string_view kTagNames[] = {"app",     "file",     "url",  "folder",
                                          "console", "terminal", "store"};
constexpr Names kShells{kShellNames, 4};
constexpr Names kStates{kStateNames, 3};
constexpr Names kOrders{kOrderNames, 2};
constexpr Names kCloses{kCloseNames, 2};
constexpr Names kTags{kTagNames, 7};

// ---------------------------------------------------------------------------------------------
// Messages

std::string unknown_variant(std::string_view found, const Names& allowed) {
  std::string m = fmt::format("unknown variant `{}`, expected ", found);
  if (allowed.count == 1) {
    m += fmt::format("`{}`", allowed.names[0]);
  } else if (allowed.count == 2) {
    m += fmt::format("`{}` or `{}`", allowed.names[0], allowed.names[1]);
  } else {
    m += "one of ";
    for (int k = 0; k < allowed.count; ++k) {
      if (k) m += ", ";
      m += fmt::format("`{}`", allowed.names[k]);
    }
  }
  return m;
}

// The text between the quotes of `string "..."`: quotes, backslashes and control characters
// escaped so the message stays on one line.
void append_debug_string(std::string& out, std::string_view s) {
  out.push_back('"');
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(s[i + 1]));
          ++i;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

std::string describe_string(std::string_view s) {
  std::string m = "string ";
  append_debug_string(m, s);
  return m;
}

std::string describe_float(double d) {
  std::string m = "floating point `";
  append_json_double(m, d);
  m += '`';
  return m;
}

struct Number {
  enum Kind : std::uint8_t { U, I, F } kind = U;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

std::string describe_number(const Number& n) {
  switch (n.kind) {
    case Number::U:
      return fmt::format("integer `{}`", n.u);
    case Number::I:
      return fmt::format("integer `{}`", n.i);
    default:
      return describe_float(n.f);
  }
}

std::string describe_value(const JsonValue& v) {
  switch (v.type()) {
    case JsonValue::Type::Null:
      return "null";
    case JsonValue::Type::Bool:
      return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case JsonValue::Type::UInt:
      return fmt::format("integer `{}`", v.as_uint());
    case JsonValue::Type::Int:
      return fmt::format("integer `{}`", v.as_int());
    case JsonValue::Type::Float:
      return describe_float(v.as_double());
    case JsonValue::Type::String:
      return describe_string(v.as_string());
    case JsonValue::Type::Array:
      return "sequence";
    case JsonValue::Type::Object:
      return "map";
  }
  return "null";
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found, expected);
}
std::string invalid_value(std::string_view found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found, expected);
}
std::string invalid_length(std::size_t n, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", n, expected);
}
std::string elements_in_sequence(std::size_t n) {
  return n == 1 ? "1 element in sequence" : fmt::format("{} elements in sequence", n);
}

// Range checks of the integer members; false with the message when out of range.
enum class IntKind { U32, I32 };

bool number_to_int(const Number& n, IntKind kind, std::int64_t& out, std::string& error) {
  const std::string_view name = kind == IntKind::U32 ? "u32" : "i32";
  switch (n.kind) {
    case Number::U:
      if (n.u > (kind == IntKind::U32 ? 4294967295ull : 2147483647ull)) {
        error = invalid_value(describe_number(n), name);
        return false;
      }
      out = static_cast<std::int64_t>(n.u);
      return true;
    case Number::I:
      if (kind == IntKind::U32 || n.i < -2147483648ll) {
        error = invalid_value(describe_number(n), name);
        return false;
      }
      out = n.i;
      return true;
    default:
      error = invalid_type(describe_number(n), name);
      return false;
  }
}

Number number_of(const JsonValue& v) {
  Number n;
  if (v.type() == JsonValue::Type::UInt) {
    n.u = v.as_uint();
  } else if (v.type() == JsonValue::Type::Int) {
    n.kind = Number::I;
    n.i = v.as_int();
  } else {
    n.kind = Number::F;
    n.f = v.as_double();
  }
  return n;
}

// The first failure of a reading. Messages that belong to a place in the text get their
// position when they are made (syntax) or when the record or list around them ends (record
// rules); a later failure never replaces the first.
struct Sink {
  bool failed = false;
  bool positioned = false;
  std::string message;
  bool set(std::string m) {
    if (!failed) {
      failed = true;
      message = std::move(m);
    }
    return false;
  }
};

// ---------------------------------------------------------------------------------------------
// The JSON value source: command arguments, and the collected members of an item.

enum class TreeMode {
  Value,    // a command argument outside an item
  Content,  // the members of an item, from the file or from a command argument
};

class Tree {
 public:
  Tree(Sink& sink, TreeMode mode) : e_(sink), mode_(mode) {}

  void at(const JsonValue& v) { cur_ = &v; }

  bool read_string(std::string& out) {
    if (!cur_->is_string()) return e_.set(invalid_type(describe_value(*cur_), "a string"));
    out = cur_->as_string();
    return true;
  }
  bool read_opt_string(std::optional<std::string>& out) {
    if (cur_->is_null()) {
      out.reset();
      return true;
    }
    out.emplace();
    return read_string(*out);
  }
  bool read_bool(bool& out) {
    if (!cur_->is_bool()) return e_.set(invalid_type(describe_value(*cur_), "a boolean"));
    out = cur_->as_bool();
    return true;
  }
  bool read_int(IntKind kind, std::int64_t& out) {
    if (!cur_->is_number())
      return e_.set(invalid_type(describe_value(*cur_), kind == IntKind::U32 ? "u32" : "i32"));
    std::string error;
    if (!number_to_int(number_of(*cur_), kind, out, error)) return e_.set(std::move(error));
    return true;
  }
  bool read_u32(std::uint32_t& out) {
    std::int64_t v;
    if (!read_int(IntKind::U32, v)) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
  }
  bool read_i32(std::int32_t& out) {
    std::int64_t v;
    if (!read_int(IntKind::I32, v)) return false;
    out = static_cast<std::int32_t>(v);
    return true;
  }
  bool read_f64(double& out) {
    if (!cur_->is_number()) return e_.set(invalid_type(describe_value(*cur_), "f64"));
    out = cur_->as_double();
    return true;
  }

  bool surplus(std::size_t found, std::size_t taken) {
    return e_.set(invalid_length(
        found, mode_ == TreeMode::Value ? "fewer elements in array" : elements_in_sequence(taken)));
  }

  template <class Space>
  bool read_rect(BasicRect<Space>& r) {
    const JsonValue& v = *cur_;
    if (!v.is_array()) return e_.set(invalid_type(describe_value(v), "an array of length 4"));
    const auto& el = v.elements();
    std::int32_t* parts[] = {&r.x, &r.y, &r.width, &r.height};
    for (std::size_t k = 0; k < 4; ++k) {
      if (k >= el.size()) return e_.set(invalid_length(k, "an array of length 4"));
      cur_ = &el[k];
      if (!read_i32(*parts[k])) return false;
    }
    if (el.size() > 4) return surplus(el.size(), 4);
    return true;
  }

  template <class F>
  bool read_list(F&& element) {
    const JsonValue& v = *cur_;
    if (!v.is_array()) return e_.set(invalid_type(describe_value(v), "a sequence"));
    for (const JsonValue& el : v.elements()) {
      cur_ = &el;
      if (!element()) return false;
    }
    return true;
  }

  template <class F>
  bool read_struct(const RecordSpec& s, F&& field) {
    const JsonValue& v = *cur_;
    if (v.is_array()) {
      const auto& el = v.elements();
      for (int k = 0; k < s.count; ++k) {
        if (static_cast<std::size_t>(k) < el.size()) {
          cur_ = &el[k];
          if (!field(k)) return false;
        } else if (s.fields[k].required) {
          return e_.set(invalid_length(k, s.array_text));
        }
      }
      if (el.size() > static_cast<std::size_t>(s.count)) return surplus(el.size(), s.count);
      return true;
    }
    if (v.is_object()) {
      std::uint32_t seen = 0;
      for (const auto& [key, value] : v.members()) {
        const int k = s.find(key);
        if (k < 0) continue;
        if (seen & (1u << k)) return e_.set(fmt::format("duplicate field `{}`", key));
        seen |= 1u << k;
        cur_ = &value;
        if (!field(k)) return false;
      }
      for (int k = 0; k < s.count; ++k)
        if (s.fields[k].required && !(seen & (1u << k)))
          return e_.set(fmt::format("missing field `{}`", s.fields[k].key));
      return true;
    }
    return e_.set(invalid_type(describe_value(v), s.expected));
  }

  bool read_enum(const Names& names, int& out) {
    const JsonValue& v = *cur_;
    if (v.is_string()) {
      out = names.find(v.as_string());
      if (out < 0) return e_.set(unknown_variant(v.as_string(), names));
      return true;
    }
    if (v.is_object()) {
      if (v.members().size() != 1) return e_.set(invalid_value("map", "map with a single key"));
      const auto& [key, value] = v.members().front();
      out = names.find(key);
      if (out < 0) return e_.set(unknown_variant(key, names));
      // Inside an item an empty object stands for "no value" as well as null does.
      if (value.is_null() ||
          (mode_ == TreeMode::Content && value.is_object() && value.members().empty()))
        return true;
      return e_.set(invalid_type(describe_value(value), "unit"));
    }
    return e_.set(invalid_type(describe_value(v), "string or map"));
  }

  template <class E>
  bool read_enum_as(const Names& names, E& out) {
    int k;
    if (!read_enum(names, k)) return false;
    out = static_cast<E>(k);
    return true;
  }
  bool read_shell(ShellKind& s) { return read_enum_as(kShells, s); }
  bool read_state(WindowState& s) { return read_enum_as(kStates, s); }
  bool read_order(LaunchOrder& o) { return read_enum_as(kOrders, o); }
  bool read_close(CloseAction& c) { return read_enum_as(kCloses, c); }

  bool read_item(Item& item);

  Sink& sink() { return e_; }

 private:
  Sink& e_;
  TreeMode mode_;
  const JsonValue* cur_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Records, written once for both sources.

template <class R>
bool read_placement(R& r, Placement& p) {
  return r.read_struct(kPlacement, [&](int k) {
    switch (k) {
      case 0:
        return r.read_string(p.monitor);
      case 1:
        return r.read_rect(p.rect);
      case 2:
        return r.read_state(p.state);
      case 3:
        return r.read_u32(p.z);
      case 4:
        return r.read_bool(p.topmost);
      case 5:
        return r.read_bool(p.focused);
      case 6:
        return r.read_bool(p.admin);
      default:
        return r.read_bool(p.disabled);
    }
  });
}

template <class R>
bool read_tab(R& r, TerminalTab& t) {
  return r.read_struct(kTab, [&](int k) {
    switch (k) {
      case 0:
        return r.read_shell(t.shell);
      case 1:
        return r.read_string(t.cwd);
      default:
        return r.read_string(t.command);
    }
  });
}

// Reads the current value of `t` (the item's members without its tag) as the kind's record.
bool read_item_kind(Tree& t, int tag, Item& item) {
  const RecordSpec& spec = kKinds[tag];
  Placement& p = item.placement;
  switch (static_cast<ItemKind>(tag)) {
    case ItemKind::App: {
      auto& a = item.kind.emplace<Item::App>();
      return t.read_struct(spec, [&](int k) {
        switch (k) {
          case 0:
            return t.read_string(a.exe);
          case 1:
            return t.read_string(a.args);
          case 2:
            return t.read_opt_string(a.title_match);
          default:
            return read_placement(t, p);
        }
      });
    }
    case ItemKind::File: {
      auto& f = item.kind.emplace<Item::File>();
      return t.read_struct(spec, [&](int k) {
        switch (k) {
          case 0:
            return t.read_string(f.path);
          case 1:
            return t.read_opt_string(f.title_match);
          default:
            return read_placement(t, p);
        }
      });
    }
    case ItemKind::Url: {
      auto& u = item.kind.emplace<Item::Url>();
      return t.read_struct(
          spec, [&](int k) { return k == 0 ? t.read_string(u.url) : read_placement(t, p); });
    }
    case ItemKind::Folder: {
      auto& f = item.kind.emplace<Item::Folder>();
      return t.read_struct(
          spec, [&](int k) { return k == 0 ? t.read_string(f.path) : read_placement(t, p); });
    }
    case ItemKind::Console: {
      auto& c = item.kind.emplace<Item::Console>();
      return t.read_struct(spec, [&](int k) {
        switch (k) {
          case 0:
            return t.read_shell(c.shell);
          case 1:
            return t.read_string(c.cwd);
          case 2:
            return t.read_string(c.command);
          default:
            return read_placement(t, p);
        }
      });
    }
    case ItemKind::Terminal: {
      auto& term = item.kind.emplace<Item::Terminal>();
      return t.read_struct(spec, [&](int k) {
        if (k == 0) return t.read_list([&] { return read_tab(t, term.tabs.emplace_back()); });
        return read_placement(t, p);
      });
    }
    case ItemKind::Store: {
      auto& s = item.kind.emplace<Item::Store>();
      return t.read_struct(spec, [&](int k) {
        switch (k) {
          case 0:
            return t.read_string(s.app_id);
          case 1:
            return t.read_string(s.name);
          case 2:
            return t.read_opt_string(s.title_match);
          default:
            return read_placement(t, p);
        }
      });
    }
  }
  return false;
}

template <class R>
bool read_monitor(R& r, Monitor& m) {
  return r.read_struct(kMonitor, [&](int k) {
    switch (k) {
      case 0:
        return r.read_string(m.id);
      case 1:
        return r.read_string(m.name);
      case 2:
        return r.read_bool(m.primary);
      case 3:
        return r.read_rect(m.bounds);
      case 4:
        return r.read_rect(m.work_area);
      default:
        return r.read_f64(m.scale);
    }
  });
}

template <class R>
bool read_launch(R& r, LaunchSettings& l) {
  if (!r.read_struct(kLaunch, [&](int k) {
        switch (k) {
          case 0:
            return r.read_order(l.order);
          case 1:
            return r.read_u32(l.delay_seconds);
          default:
            return r.read_bool(l.clean_launch);
        }
      }))
    return false;
  l.delay_seconds = std::min(l.delay_seconds, kMaxDelaySeconds);
  return true;
}

template <class R>
bool read_settings(R& r, Settings& s) {
  return r.read_struct(kSettings, [&](int) { return r.read_close(s.close_action); });
}

template <class R>
bool read_workspace(R& r, Workspace& w) {
  return r.read_struct(kWorkspace, [&](int k) {
    switch (k) {
      case 0:
        return r.read_string(w.id);
      case 1:
        return r.read_string(w.name);
      case 2:
        return r.read_string(w.description);
      case 3:
        return r.read_bool(w.favorite);
      case 4:
        return r.read_opt_string(w.icon);
      case 5:
        return read_launch(r, w.launch);
      case 6:
        return r.read_list([&] { return read_monitor(r, w.monitors.emplace_back()); });
      default:
        return r.read_list([&] { return r.read_item(w.items.emplace_back()); });
    }
  });
}

template <class R>
bool read_config_record(R& r, Config& c) {
  return r.read_struct(kConfig, [&](int k) {
    switch (k) {
      case 0:
        return r.read_u32(c.version);
      case 1:
        return read_settings(r, c.settings);
      default:
        return r.read_list([&] { return read_workspace(r, c.workspaces.emplace_back()); });
    }
  });
}

// An item of a command argument: the tag is taken from the value, the other members are then
// read as the kind's record with the item rules.
bool Tree::read_item(Item& item) {
  const JsonValue& v = *cur_;
  int tag = -1;
  if (v.is_object()) {
    const JsonValue* t = v.find("type");
    if (!t) return e_.set("missing field `type`");
    if (!t->is_string()) return e_.set(invalid_type(describe_value(*t), "variant identifier"));
    tag = kTags.find(t->as_string());
    if (tag < 0) return e_.set(unknown_variant(t->as_string(), kTags));
    Tree content(e_, TreeMode::Content);
    content.at(v);
    return read_item_kind(content, tag, item);
  }
  if (v.is_array()) {
    const auto& el = v.elements();
    if (el.empty()) return e_.set("missing field `type`");
    if (!el[0].is_string())
      return e_.set(invalid_type(describe_value(el[0]), "variant identifier"));
    tag = kTags.find(el[0].as_string());
    if (tag < 0) return e_.set(unknown_variant(el[0].as_string(), kTags));
    const JsonValue rest = JsonValue::array(std::vector<JsonValue>(el.begin() + 1, el.end()));
    Tree content(e_, TreeMode::Content);
    content.at(rest);
    return read_item_kind(content, tag, item);
  }
  return e_.set(invalid_type(describe_value(v), kItemExpected));
}

// ---------------------------------------------------------------------------------------------
// The text source: the workspaces file, and the parser of command argument values.

class Stream {
 public:
  Stream(std::string_view text, Sink& sink)
      : p_(reinterpret_cast<const unsigned char*>(text.data())), n_(text.size()), e_(sink) {}

  // --- positions and errors

  std::string position_text(std::size_t index) const {
    std::size_t line = 1, start = 0;
    for (std::size_t k = 0; k < index; ++k) {
      if (p_[k] == '\n') {
        ++line;
        start = k + 1;
      }
    }
    return fmt::format(" at line {} column {}", line, index - start);
  }
  bool syntax_at(std::size_t index, std::string_view m) {
    if (!e_.failed) {
      e_.failed = true;
      e_.positioned = true;
      e_.message = std::string(m) + position_text(index);
    }
    return false;
  }
  bool syntax(std::string_view m) { return syntax_at(i_, m); }
  bool syntax_peek(std::string_view m) { return syntax_at(std::min(i_ + 1, n_), m); }
  // Gives a record failure the place where the reader stands now.
  bool fix() {
    if (e_.failed && !e_.positioned) {
      e_.positioned = true;
      e_.message += position_text(i_);
    }
    return false;
  }
  bool custom(std::string m) {
    e_.set(std::move(m));
    return fix();
  }

  // --- tokens

  int peek() const { return i_ < n_ ? p_[i_] : -1; }
  int peek_ws() {
    while (i_ < n_) {
      const unsigned char c = p_[i_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return c;
      ++i_;
    }
    return -1;
  }
  bool at_end() { return peek_ws() < 0; }

  bool parse_ident(std::string_view rest) {
    for (char c : rest) {
      if (i_ >= n_) return syntax("EOF while parsing a value");
      if (p_[i_++] != static_cast<unsigned char>(c)) return syntax("expected ident");
    }
    return true;
  }

  bool enter() {
    if (--depth_ == 0) return syntax_peek("recursion limit exceeded");
    return true;
  }
  void leave() { ++depth_; }

  static bool digit(int c) { return c >= '0' && c <= '9'; }

  // A number; the reader stands after its '-' when negative. Integers that fit 64 bits stay
  // integers (-0 does not: it is a float), everything else becomes a 64-bit float.
  bool parse_number(bool positive, Number& out) {
    const std::size_t start = positive ? i_ : i_ - 1;
    bool integer = true;
    bool overflow = false;
    std::uint64_t sig = 0;
    int c = peek();
    if (c == '0') {
      ++i_;
      if (digit(peek())) return syntax_peek("invalid number");
    } else if (c >= '1' && c <= '9') {
      while (digit(c = peek())) {
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        if (!overflow && sig > (UINT64_MAX - d) / 10) overflow = true;
        if (!overflow) sig = sig * 10 + d;
        ++i_;
      }
    } else {
      if (c >= 0) ++i_;
      return syntax("invalid number");
    }
    if (peek() == '.') {
      integer = false;
      ++i_;
      if (!digit(peek())) {
        return peek() < 0 ? syntax_peek("EOF while parsing a value")
                          : syntax_peek("invalid number");
      }
      while (digit(peek())) ++i_;
    }
    if (peek() == 'e' || peek() == 'E') {
      integer = false;
      ++i_;
      if (peek() == '+' || peek() == '-') ++i_;
      if (i_ >= n_) return syntax("EOF while parsing a value");
      if (!digit(p_[i_++])) return syntax("invalid number");
      while (digit(peek())) ++i_;
    }
    if (integer && !overflow) {
      if (positive) {
        out.kind = Number::U;
        out.u = sig;
        return true;
      }
      const std::int64_t neg = static_cast<std::int64_t>(0 - sig);
      if (sig != 0 && neg < 0) {
        out.kind = Number::I;
        out.i = neg;
        return true;
      }
      // -0 and negative integers beyond 64 bits are floats.
    }
    out.kind = Number::F;
    const char* b = reinterpret_cast<const char*>(p_ + start);
    const char* e = reinterpret_cast<const char*>(p_ + i_);
    double d = 0;
    const auto r = std::from_chars(b, e, d);
    if (r.ec == std::errc::result_out_of_range) {
      // Either too large for a double or too small; strtod tells which.
      const std::string copy(b, e);
      d = std::strtod(copy.c_str(), nullptr);
      if (std::isinf(d)) return syntax("number out of range");
    }
    out.f = d;
    return true;
  }

  bool hex4(std::uint32_t& out) {
    if (n_ - i_ < 4) {
      i_ = n_;
      return syntax("EOF while parsing a string");
    }
    std::uint32_t v = 0;
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
      const unsigned char c = p_[i_ + k];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= c - '0';
      else if (c >= 'a' && c <= 'f')
        v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        v |= c - 'A' + 10;
      else
        ok = false;
    }
    i_ += 4;
    if (!ok) return syntax("invalid escape");
    out = v;
    return true;
  }

  bool parse_escape(std::string& out) {
    if (i_ >= n_) return syntax("EOF while parsing a string");
    switch (p_[i_++]) {
      case '"':
        out.push_back('"');
        return true;
      case '\\':
        out.push_back('\\');
        return true;
      case '/':
        out.push_back('/');
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'u':
        break;
      default:
        return syntax("invalid escape");
    }
    std::uint32_t n;
    if (!hex4(n)) return false;
    if (n >= 0xDC00 && n <= 0xDFFF) return syntax("lone leading surrogate in hex escape");
    if (n < 0xD800 || n > 0xDBFF) {
      append_utf8(out, n);
      return true;
    }
    for (char want : {'\\', 'u'}) {
      if (i_ >= n_) return syntax("EOF while parsing a string");
      if (p_[i_++] != static_cast<unsigned char>(want))
        return syntax("unexpected end of hex escape");
    }
    std::uint32_t n2;
    if (!hex4(n2)) return false;
    if (n2 < 0xDC00 || n2 > 0xDFFF) return syntax("lone leading surrogate in hex escape");
    append_utf8(out, (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
    return true;
  }

  // A string; the reader stands after its opening quote.
  bool parse_str(std::string& out) {
    out.clear();
    std::size_t start = i_;
    bool ascii = true;
    for (;;) {
      while (i_ < n_) {
        const unsigned char c = p_[i_];
        if (c == '"' || c == '\\' || c < 0x20) break;
        ascii &= c < 0x80;
        ++i_;
      }
      if (i_ == n_) return syntax("EOF while parsing a string");
      const unsigned char c = p_[i_];
      if (c == '"') {
        out.append(reinterpret_cast<const char*>(p_ + start), i_ - start);
        ++i_;
        if (!ascii && !is_valid_utf8(out)) return syntax("invalid unicode code point");
        return true;
      }
      if (c == '\\') {
        out.append(reinterpret_cast<const char*>(p_ + start), i_ - start);
        ++i_;
        if (!parse_escape(out)) return false;
        start = i_;
        continue;
      }
      ++i_;
      return syntax("control character (\\u0000-\\u001F) found while parsing a string");
    }
  }

  int separator_failure(std::string_view m) {
    syntax_peek(m);
    return -1;
  }

  // The separators of arrays and objects: 1 when a value or key follows, 0 at the end, -1 on
  // a failure.
  int next_element(bool& first) {
    int c = peek_ws();
    if (c == ']') return 0;
    if (c == ',' && !first) {
      ++i_;
      c = peek_ws();
    } else if (c < 0) {
      return separator_failure("EOF while parsing a list");
    } else if (first) {
      first = false;
    } else {
      return separator_failure("expected `,` or `]`");
    }
    if (c == ']') return separator_failure("trailing comma");
    if (c < 0) return separator_failure("EOF while parsing a value");
    return 1;
  }
  int next_key(bool& first) {
    int c = peek_ws();
    if (c == '}') return 0;
    if (c == ',' && !first) {
      ++i_;
      c = peek_ws();
    } else if (c < 0) {
      return separator_failure("EOF while parsing an object");
    } else if (first) {
      first = false;
    } else {
      return separator_failure("expected `,` or `}`");
    }
    if (c == '"') {
      ++i_;
      return 1;
    }
    if (c == '}') return separator_failure("trailing comma");
    if (c < 0) return separator_failure("EOF while parsing a value");
    return separator_failure("key must be a string");
  }
  bool object_colon() {
    const int c = peek_ws();
    if (c == ':') {
      ++i_;
      return true;
    }
    return syntax_peek(c < 0 ? "EOF while parsing an object" : "expected `:`");
  }
  bool end_seq() {
    const int c = peek_ws();
    if (c == ']') {
      ++i_;
      return true;
    }
    if (c == ',') {
      ++i_;
      return syntax_peek(peek_ws() == ']' ? "trailing comma" : "trailing characters");
    }
    return syntax_peek(c < 0 ? "EOF while parsing a list" : "trailing characters");
  }
  bool end_map() {
    const int c = peek_ws();
    if (c == '}') {
      ++i_;
      return true;
    }
    return syntax_peek(c == ',' ? "trailing comma"
                       : c < 0  ? "EOF while parsing an object"
                                : "trailing characters");
  }

  // The value in front of the reader has the wrong type: name it in the message. Scalars are
  // read first (a broken one fails with its own syntax message), arrays and objects are not.
  bool invalid_type_here(std::string_view expected) {
    std::string found;
    const int c = peek();
    switch (c) {
      case 'n':
        ++i_;
        if (!parse_ident("ull")) return false;
        found = "null";
        break;
      case 't':
        ++i_;
        if (!parse_ident("rue")) return false;
        found = "boolean `true`";
        break;
      case 'f':
        ++i_;
        if (!parse_ident("alse")) return false;
        found = "boolean `false`";
        break;
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': {
        Number n;
        if (c == '-') ++i_;
        if (!parse_number(c != '-', n)) return false;
        found = describe_number(n);
        break;
      }
      case '"': {
        ++i_;
        std::string s;
        if (!parse_str(s)) return false;
        found = describe_string(s);
        break;
      }
      case '[':
        found = "sequence";
        break;
      case '{':
        found = "map";
        break;
      default:
        return syntax_peek("expected value");
    }
    return custom(invalid_type(found, expected));
  }

  bool value_start(int& c) {
    c = peek_ws();
    if (c < 0) return syntax_peek("EOF while parsing a value");
    return true;
  }

  // --- the value rules

  bool read_string(std::string& out) {
    int c;
    if (!value_start(c)) return false;
    if (c != '"') return invalid_type_here("a string");
    ++i_;
    return parse_str(out);
  }
  bool read_opt_string(std::optional<std::string>& out) {
    if (peek_ws() == 'n') {
      ++i_;
      out.reset();
      return parse_ident("ull");
    }
    out.emplace();
    return read_string(*out);
  }
  bool read_bool(bool& out) {
    int c;
    if (!value_start(c)) return false;
    if (c == 't') {
      ++i_;
      out = true;
      return parse_ident("rue");
    }
    if (c == 'f') {
      ++i_;
      out = false;
      return parse_ident("alse");
    }
    return invalid_type_here("a boolean");
  }
  bool read_number(std::string_view expected, Number& n) {
    int c;
    if (!value_start(c)) return false;
    if (c == '-') {
      ++i_;
      return parse_number(false, n);
    }
    if (digit(c)) return parse_number(true, n);
    return invalid_type_here(expected);
  }
  bool read_int(IntKind kind, std::int64_t& out) {
    Number n;
    if (!read_number(kind == IntKind::U32 ? "u32" : "i32", n)) return false;
    std::string error;
    if (!number_to_int(n, kind, out, error)) return custom(std::move(error));
    return true;
  }
  bool read_u32(std::uint32_t& out) {
    std::int64_t v;
    if (!read_int(IntKind::U32, v)) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
  }
  bool read_i32(std::int32_t& out) {
    std::int64_t v;
    if (!read_int(IntKind::I32, v)) return false;
    out = static_cast<std::int32_t>(v);
    return true;
  }
  bool read_f64(double& out) {
    Number n;
    if (!read_number("f64", n)) return false;
    out = n.kind == Number::U   ? static_cast<double>(n.u)
          : n.kind == Number::I ? static_cast<double>(n.i)
                                : n.f;
    return true;
  }

  // An array whose elements `body` reads; failures inside take the place after the array.
  template <class F>
  bool in_array(std::string_view expected, F&& body) {
    int c;
    if (!value_start(c)) return false;
    if (c != '[') return invalid_type_here(expected);
    if (!enter()) return false;
    ++i_;
    const bool ok = body();
    leave();
    const bool end_ok = end_seq();
    if (!ok) return fix();
    return end_ok;
  }

  template <class Space>
  bool read_rect(BasicRect<Space>& r) {
    return in_array("an array of length 4", [&] {
      std::int32_t* parts[] = {&r.x, &r.y, &r.width, &r.height};
      bool first = true;
      for (std::size_t k = 0; k < 4; ++k) {
        const int more = next_element(first);
        if (more < 0) return false;
        if (more == 0) return e_.set(invalid_length(k, "an array of length 4"));
        if (!read_i32(*parts[k])) return false;
      }
      return true;
    });
  }

  template <class F>
  bool read_list(F&& element) {
    return in_array("a sequence", [&] {
      bool first = true;
      for (;;) {
        const int more = next_element(first);
        if (more <= 0) return more == 0;
        if (!element()) return false;
      }
    });
  }

  template <class F>
  bool read_struct(const RecordSpec& s, F&& field) {
    int c;
    if (!value_start(c)) return false;
    if (c == '[') {
      return in_array(s.expected, [&] {
        bool first = true;
        for (int k = 0; k < s.count; ++k) {
          const int more = next_element(first);
          if (more < 0) return false;
          if (more == 0) {
            if (s.fields[k].required) return e_.set(invalid_length(k, s.array_text));
            continue;
          }
          if (!field(k)) return false;
        }
        return true;
      });
    }
    if (c != '{') return invalid_type_here(s.expected);
    if (!enter()) return false;
    ++i_;
    const bool ok = [&] {
      bool first = true;
      std::uint32_t seen = 0;
      std::string key;
      for (;;) {
        const int more = next_key(first);
        if (more < 0) return false;
        if (more == 0) break;
        if (!parse_str(key)) return false;
        const int k = s.find(key);
        if (k < 0) {
          if (!object_colon() || !skip_value()) return false;
          continue;
        }
        if (seen & (1u << k)) return e_.set(fmt::format("duplicate field `{}`", key));
        seen |= 1u << k;
        if (!object_colon() || !field(k)) return false;
      }
      for (int k = 0; k < s.count; ++k)
        if (s.fields[k].required && !(seen & (1u << k)))
          return e_.set(fmt::format("missing field `{}`", s.fields[k].key));
      return true;
    }();
    leave();
    const bool end_ok = end_map();
    if (!ok) return fix();
    return end_ok;
  }

  // A variant name: a string naming one of `names`.
  bool read_variant(const Names& names, int& out, std::string_view expected) {
    int c;
    if (!value_start(c)) return false;
    if (c != '"') return invalid_type_here(expected);
    ++i_;
    std::string s;
    if (!parse_str(s)) return false;
    out = names.find(s);
    if (out < 0) return custom(unknown_variant(s, names));
    return true;
  }

  // An enumeration outside an item: "quit", or {"quit": null}.
  bool read_enum(const Names& names, int& out) {
    const int c = peek_ws();
    if (c == '"') return read_variant(names, out, "variant identifier");
    if (c < 0) return syntax_peek("EOF while parsing a value");
    if (c != '{') return syntax_peek("expected value");
    if (!enter()) return false;
    ++i_;
    if (!read_variant(names, out, "variant identifier") || !object_colon()) return false;
    int v;
    if (!value_start(v)) return false;
    if (v != 'n') return invalid_type_here("unit");
    ++i_;
    if (!parse_ident("ull")) return false;
    leave();
    const int end = peek_ws();
    if (end == '}') {
      ++i_;
      return true;
    }
    return syntax(end < 0 ? "EOF while parsing an object" : "expected value");
  }
  template <class E>
  bool read_enum_as(const Names& names, E& out) {
    int k;
    if (!read_enum(names, k)) return false;
    out = static_cast<E>(k);
    return true;
  }
  bool read_order(LaunchOrder& o) { return read_enum_as(kOrders, o); }
  bool read_close(CloseAction& c) { return read_enum_as(kCloses, c); }

  // Any value as a JsonValue. `normalize` makes objects what parse_json_value promises: keys
  // once (the last value wins) in ascending byte order.
  bool parse_value(JsonValue& out, bool normalize) {
    int c;
    if (!value_start(c)) return false;
    switch (c) {
      case 'n':
        ++i_;
        out = JsonValue();
        return parse_ident("ull");
      case 't':
        ++i_;
        out = JsonValue::boolean(true);
        return parse_ident("rue");
      case 'f':
        ++i_;
        out = JsonValue::boolean(false);
        return parse_ident("alse");
      case '"': {
        ++i_;
        std::string s;
        if (!parse_str(s)) return false;
        out = JsonValue::string(std::move(s));
        return true;
      }
      case '[': {
        if (!enter()) return false;
        ++i_;
        out = JsonValue::array();
        bool first = true;
        for (;;) {
          const int more = next_element(first);
          if (more < 0) return false;
          if (more == 0) break;
          if (!parse_value(out.elements().emplace_back(), normalize)) return false;
        }
        leave();
        return end_seq();
      }
      case '{': {
        if (!enter()) return false;
        ++i_;
        out = JsonValue::object();
        auto& members = out.members();
        bool first = true;
        for (;;) {
          const int more = next_key(first);
          if (more < 0) return false;
          if (more == 0) break;
          auto& m = members.emplace_back();
          if (!parse_str(m.first) || !object_colon() || !parse_value(m.second, normalize))
            return false;
        }
        leave();
        if (normalize) normalize_members(members);
        return end_map();
      }
      default: {
        if (c != '-' && !digit(c)) return syntax_peek("expected value");
        Number n;
        if (c == '-') ++i_;
        if (!parse_number(c != '-', n)) return false;
        out = n.kind == Number::U   ? JsonValue::uint(n.u)
              : n.kind == Number::I ? JsonValue::negative(n.i)
                                    : JsonValue::number(n.f);
        return true;
      }
    }
  }

  static void normalize_members(std::vector<JsonValue::Member>& members) {
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Of equal keys keep the last one.
    std::size_t out = 0;
    for (std::size_t k = 0; k < members.size(); ++k) {
      if (k + 1 < members.size() && members[k + 1].first == members[k].first) continue;
      if (out != k) members[out] = std::move(members[k]);
      ++out;
    }
    members.resize(out);
  }

  // An item: the tag may stand anywhere, so the other members are collected first and read as
  // the kind's record once the item is closed. Failures of that second step have no place of
  // their own yet; the list around the item gives them one.
  bool read_item(Item& item) {
    int c;
    if (!value_start(c)) return false;
    int tag = -1;
    JsonValue content;
    if (c == '[') {
      if (!enter()) return false;
      ++i_;
      const bool ok = [&] {
        bool first = true;
        int more = next_element(first);
        if (more < 0) return false;
        if (more == 0) return e_.set("missing field `type`");
        if (!read_variant(kTags, tag, "variant identifier")) return false;
        content = JsonValue::array();
        for (;;) {
          more = next_element(first);
          if (more < 0) return false;
          if (more == 0) return true;
          if (!parse_value(content.elements().emplace_back(), false)) return false;
        }
      }();
      leave();
      const bool end_ok = end_seq();
      if (!ok) return fix();
      if (!end_ok) return false;
    } else if (c == '{') {
      if (!enter()) return false;
      ++i_;
      const bool ok = [&] {
        bool first = true;
        content = JsonValue::object();
        std::string key;
        for (;;) {
          const int more = next_key(first);
          if (more < 0) return false;
          if (more == 0) break;
          if (!parse_str(key)) return false;
          if (key == "type") {
            if (tag >= 0) return e_.set("duplicate field `type`");
            if (!object_colon() || !read_variant(kTags, tag, "variant identifier")) return false;
            continue;
          }
          auto& m = content.members().emplace_back(std::move(key), JsonValue());
          key.clear();
          if (!object_colon() || !parse_value(m.second, false)) return false;
        }
        if (tag < 0) return e_.set("missing field `type`");
        return true;
      }();
      leave();
      const bool end_ok = end_map();
      if (!ok) return fix();
      if (!end_ok) return false;
    } else {
      // Any other value: read it to name it.
      JsonValue v;
      if (!parse_value(v, false)) return false;
      return custom(invalid_type(describe_value(v), kItemExpected));
    }
    Tree t(e_, TreeMode::Content);
    t.at(content);
    return read_item_kind(t, tag, item);
  }

  // Skips the value of an unknown member outside an item, whatever its depth: no recursion,
  // and nothing of it is kept.
  bool skip_value() {
    std::string frames;  // the open arrays and objects, innermost last
    for (;;) {
      int c = peek_ws();
      if (c < 0) return syntax_peek("EOF while parsing a value");
      char frame = 0;
      switch (c) {
        case 'n':
          ++i_;
          if (!parse_ident("ull")) return false;
          break;
        case 't':
          ++i_;
          if (!parse_ident("rue")) return false;
          break;
        case 'f':
          ++i_;
          if (!parse_ident("alse")) return false;
          break;
        case '"':
          ++i_;
          if (!skip_str()) return false;
          break;
        case '[':
        case '{':
          frame = static_cast<char>(c);
          ++i_;
          break;
        default:
          if (c != '-' && !digit(c)) return syntax_peek("expected value");
          if (c == '-') ++i_;
          if (!skip_number()) return false;
      }
      bool accept_comma;
      if (frame) {
        accept_comma = false;
      } else {
        if (frames.empty()) return true;
        frame = frames.back();
        frames.pop_back();
        accept_comma = true;
      }
      for (;;) {
        c = peek_ws();
        if (c == ',' && accept_comma) {
          ++i_;
          break;
        }
        if ((c == ']' && frame == '[') || (c == '}' && frame == '{')) {
          ++i_;
          if (frames.empty()) return true;
          frame = frames.back();
          frames.pop_back();
          accept_comma = true;
          continue;
        }
        if (c < 0)
          return syntax_peek(frame == '[' ? "EOF while parsing a list"
                                          : "EOF while parsing an object");
        if (accept_comma)
          return syntax_peek(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
        break;
      }
      if (frame == '{') {
        c = peek_ws();
        if (c < 0) return syntax_peek("EOF while parsing an object");
        if (c != '"') return syntax_peek("key must be a string");
        ++i_;
        if (!skip_str()) return false;
        c = peek_ws();
        if (c < 0) return syntax_peek("EOF while parsing an object");
        if (c != ':') return syntax_peek("expected `:`");
        ++i_;
      }
      frames.push_back(frame);
    }
  }

  bool skip_str() {
    for (;;) {
      while (i_ < n_ && p_[i_] != '"' && p_[i_] != '\\' && p_[i_] >= 0x20) ++i_;
      if (i_ == n_) return syntax("EOF while parsing a string");
      if (p_[i_] == '"') {
        ++i_;
        return true;
      }
      if (p_[i_] != '\\')
        return syntax("control character (\\u0000-\\u001F) found while parsing a string");
      ++i_;
      if (i_ >= n_) return syntax("EOF while parsing a string");
      switch (p_[i_++]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
          break;
        case 'u': {
          std::uint32_t v;
          if (!hex4(v)) return false;
          break;
        }
        default:
          return syntax("invalid escape");
      }
    }
  }

  bool skip_number() {
    const int c = peek();
    if (c == '0') {
      ++i_;
      if (digit(peek())) return syntax_peek("invalid number");
    } else if (c >= '1' && c <= '9') {
      while (digit(peek())) ++i_;
    } else {
      if (c >= 0) ++i_;
      return syntax("invalid number");
    }
    if (peek() == '.') {
      ++i_;
      if (!digit(peek())) return syntax_peek("invalid number");
      while (digit(peek())) ++i_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++i_;
      if (peek() == '+' || peek() == '-') ++i_;
      const int d = peek();
      if (d >= 0) ++i_;
      if (!digit(d)) return syntax("invalid number");
      while (digit(peek())) ++i_;
    }
    return true;
  }

 private:
  const unsigned char* p_;
  std::size_t n_;
  std::size_t i_ = 0;
  int depth_ = 128;
  Sink& e_;
};

}  // namespace

Result<Config> read_config(std::string_view bytes) {
  Sink sink;
  Stream s(bytes, sink);
  Config c;
  if (read_config_record(s, c) && !s.at_end()) s.syntax_peek("trailing characters");
  if (sink.failed) return fail(std::move(sink.message));
  return c;
}

Result<JsonValue> parse_json_value(std::string_view text) {
  Sink sink;
  Stream s(text, sink);
  JsonValue v;
  if (s.parse_value(v, true) && !s.at_end()) s.syntax_peek("trailing characters");
  if (sink.failed) return fail(std::move(sink.message));
  return v;
}

Result<Workspace> workspace_from_value(const JsonValue& value) {
  Sink sink;
  Tree t(sink, TreeMode::Value);
  t.at(value);
  Workspace w;
  if (!read_workspace(t, w)) return fail(std::move(sink.message));
  return w;
}

Result<Settings> settings_from_value(const JsonValue& value) {
  Sink sink;
  Tree t(sink, TreeMode::Value);
  t.at(value);
  Settings s;
  if (!read_settings(t, s)) return fail(std::move(sink.message));
  return s;
}

Result<Workspace> workspace_from_json(std::string_view text) {
  auto v = parse_json_value(text);
  if (!v) return fail(v.error().message);
  return workspace_from_value(*v);
}

Result<Settings> settings_from_json(std::string_view text) {
  auto v = parse_json_value(text);
  if (!v) return fail(v.error().message);
  return settings_from_value(*v);
}

std::string describe_unexpected(const JsonValue& v) { return describe_value(v); }

Result<std::string> string_from_value(const JsonValue& v) {
  if (!v.is_string()) return fail(invalid_type(describe_value(v), "a string"));
  return v.as_string();
}

Result<bool> bool_from_value(const JsonValue& v) {
  if (!v.is_bool()) return fail(invalid_type(describe_value(v), "a boolean"));
  return v.as_bool();
}

}  // namespace corvella
