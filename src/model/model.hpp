#pragma once
// The workspace model: every record the program keeps, as plain values.
//
// Representation of Item: the part every kind shares (its Placement) is a plain member, the
// kind-specific members live in a std::variant of one record per kind (Item::App,
// Item::File, ...). Use std::get_if / std::visit on `item.kind`, `item.type()` for the tag, and
// `item.title_match()` for the optional title text of the kinds that have one.
//
// Members are in declaration order: the order every writer uses and the order of the elements
// of a record's array form. Defaults are the values a reader takes for an absent member.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvella {

enum class ShellKind : std::uint8_t { Cmd, PowerShell, Pwsh, Wsl };
enum class WindowState : std::uint8_t { Normal, Maximized, Minimized };
enum class LaunchOrder : std::uint8_t { Together, OneByOne };
enum class CloseAction : std::uint8_t { Tray, Quit };

// The JSON strings of the enumerations ("cmd", "oneByOne", ...).
std::string_view to_string(ShellKind v);
std::string_view to_string(WindowState v);
std::string_view to_string(LaunchOrder v);
std::string_view to_string(CloseAction v);

// x, y, width, height in physical pixels; in JSON an array of exactly four integers. The
// coordinate space is part of the type, so a rectangle of one space never passes for one of
// the other (coordinates.hpp converts between them).
template <class Space>
struct BasicRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const BasicRect&, const BasicRect&) = default;
};
struct ScreenSpace;   // the virtual screen: monitor bounds, work areas, listed windows
struct MonitorSpace;  // relative to the origin of a monitor's bounds: saved placements
using ScreenRect = BasicRect<ScreenSpace>;
using MonitorRect = BasicRect<MonitorSpace>;

struct Settings {
  CloseAction close_action = CloseAction::Tray;  // "closeAction"
  friend bool operator==(const Settings&, const Settings&) = default;
};

// The longest pause between two starts; every reading cuts delay_seconds to it.
inline constexpr std::uint32_t kMaxDelaySeconds = 30;

struct LaunchSettings {
  LaunchOrder order = LaunchOrder::Together;
  std::uint32_t delay_seconds = 0;  // "delaySeconds", never above kMaxDelaySeconds in memory
  bool clean_launch = false;        // "cleanLaunch"
  bool is_default() const { return *this == LaunchSettings{}; }
  friend bool operator==(const LaunchSettings&, const LaunchSettings&) = default;
};

struct Monitor {
  std::string id;    // stable monitor id
  std::string name;  // friendly name
  bool primary = false;
  ScreenRect bounds;
  ScreenRect work_area;  // "workArea"
  double scale = 1.0;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

struct Placement {
  std::string monitor;  // id of one of the workspace's monitors
  MonitorRect rect;     // relative to the bounds origin of the monitor named above
  WindowState state = WindowState::Normal;
  std::uint32_t z = 0;  // stacking position, 0 is the top window
  bool topmost = false;
  bool focused = false;
  bool admin = false;     // start elevated
  bool disabled = false;  // left out of launches
  friend bool operator==(const Placement&, const Placement&) = default;
};

struct TerminalTab {
  ShellKind shell = ShellKind::Cmd;
  std::string cwd;
  std::string command;
  friend bool operator==(const TerminalTab&, const TerminalTab&) = default;
};

// The tag of an item, in the order of the variant below.
enum class ItemKind : std::uint8_t { App, File, Url, Folder, Console, Terminal, Store };
std::string_view to_string(ItemKind v);  // "app", "file", ...

struct Item {
  struct App {
    std::string exe;                         // program path
    std::string args;                        // the whole argument text as one string
    std::optional<std::string> title_match;  // "titleMatch"
    friend bool operator==(const App&, const App&) = default;
  };
  struct File {
    std::string path;
    std::optional<std::string> title_match;
    friend bool operator==(const File&, const File&) = default;
  };
  struct Url {
    std::string url;
    friend bool operator==(const Url&, const Url&) = default;
  };
  struct Folder {
    std::string path;
    friend bool operator==(const Folder&, const Folder&) = default;
  };
  struct Console {
    ShellKind shell = ShellKind::Cmd;
    std::string cwd;
    std::string command;
    friend bool operator==(const Console&, const Console&) = default;
  };
  struct Terminal {
    std::vector<TerminalTab> tabs;
    friend bool operator==(const Terminal&, const Terminal&) = default;
  };
  struct Store {
    std::string app_id;  // "appId": the AppUserModelID
    std::string name;
    std::optional<std::string> title_match;
    friend bool operator==(const Store&, const Store&) = default;
  };
  using Kind = std::variant<App, File, Url, Folder, Console, Terminal, Store>;

  Kind kind;
  Placement placement;  // written last, after the kind's own members

  ItemKind type() const { return static_cast<ItemKind>(kind.index()); }
  // The title text of App, File and Store; null for the other kinds and for none.
  const std::optional<std::string>* title_match() const;
  std::optional<std::string>* title_match();

  friend bool operator==(const Item&, const Item&) = default;
};

struct Workspace {
  std::string id;
  std::string name;
  std::string description;          // written only when not empty
  bool favorite = false;            // written only when true
  std::optional<std::string> icon;  // written only when present
  LaunchSettings launch;            // written only when not the defaults
  std::vector<Monitor> monitors;
  std::vector<Item> items;
  friend bool operator==(const Workspace&, const Workspace&) = default;
};

struct Config {
  std::uint32_t version = 1;  // not interpreted; written back unchanged
  Settings settings;          // written only when closeAction is quit
  std::vector<Workspace> workspaces;
  friend bool operator==(const Config&, const Config&) = default;
};

// Deep copies: records are plain values, so a copy shares nothing with its source.
inline Workspace copy_workspace(const Workspace& w) { return w; }
inline Item copy_item(const Item& i) { return i; }

}  // namespace corvella
