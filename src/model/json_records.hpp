/*
 * Fills a Config from JSON by walking its nested records, with one set of readers for each source
 * that meets the concepts below. Control descends from read_config_record through the workspaces
 * to launch settings, monitors and items; a reader hands read_struct a member table and a lambda,
 * and the source calls the lambda back with the member it stands in front of. Items take a detour:
 * read_workspace calls the source's read_item, and read_item_members applies once the tag is
 * known. The state shared between the steps is the source's position and its first failure, so a
 * false result goes straight up and leaves the target partly filled.
 */
#pragma once
// The records of the model's JSON forms, written once for both sources: each record's member
// table (the member a switch reads, its key, whether it is required; in declaration order,
// which is the order of the record's array form), the names of the enumerations and item tags,
// what a source must offer (RecordSource), and the reader of each record.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/json_read_messages.hpp"
#include "model/model.hpp"

namespace corvella::reader {

// ---------------------------------------------------------------------------------------------
// Member tables

enum class Presence : std::uint8_t { Required, Optional };

// One row of a member table. It ties the JSON key to the enumerator that the readers switch on, so
// the spelling of a key can change without touching any reader.
template <class Member>
struct Field {
  Member member;
  std::string_view key;
  Presence presence;
  bool required() const { return presence == Presence::Required; }
};

// A record: its name in messages and its member table. The table's size gives the counts.
template <class Member>
struct Record {
  // The array is taken by reference so that N is deduced from the table itself. The span stores
  // only a pointer and a length, so a table must outlive its record; the tables below are
  // namespace-scope constants and last for the whole program.
  template <std::size_t N>
  constexpr Record(std::string_view name, const Field<Member> (&table)[N])
      : expected(name), fields(table) {
    // Indexes run from 0 to N - 1, so a table of 32 rows still has a bit for its last index, 31.
    // The check fails at compile time for the table that is too long; the longest ones here have 8
    // rows.
    static_assert(N <= 32, "the sources mark the members they have seen in 32 bits");
  }

  std::string_view expected;  // how messages name the record: "struct Placement"
  std::span<const Field<Member>> fields;

  // The member's index in `fields`, or -1 for a key the record does not have.
  int find(std::string_view key) const {
    // Keys must match exactly, including case, and the first matching row wins. In kLaunchRecord
    // "delaySeconds" fails against "order" at 0 and matches at 1, while "delay" matches nothing
    // and gives -1.
    for (std::size_t k = 0; k < fields.size(); ++k)
      if (fields[k].key == key) return static_cast<int>(k);
    return -1;
  }
  // What the array form expects when a required member is missing from it.
  std::string with_elements() const { return record_with_elements(expected, fields.size()); }
};

enum class ConfigMember : std::uint8_t { Version, Settings, Workspaces };
// In the array form a value is known by its position alone: element 0 is the version, 1 the
// settings, 2 the workspaces. Moving a row therefore changes what an array means, even though
// objects would still read the same.
inline constexpr Field<ConfigMember> kConfigFields[] = {
    {ConfigMember::Version, "version", Presence::Required},
    {ConfigMember::Settings, "settings", Presence::Optional},
    {ConfigMember::Workspaces, "workspaces", Presence::Required}};
inline constexpr Record<ConfigMember> kConfigRecord{"struct Config", kConfigFields};

enum class SettingsMember : std::uint8_t { CloseAction };
// RecordSource uses this record to test read_struct, so it stands in the concept for all the
// others. A source whose read_struct cannot take another record's type passes the concept and
// fails only when that record's reader is instantiated.
inline constexpr Field<SettingsMember> kSettingsFields[] = {
    {SettingsMember::CloseAction, "closeAction", Presence::Optional}};
inline constexpr Record<SettingsMember> kSettingsRecord{"struct Settings", kSettingsFields};

enum class WorkspaceMember : std::uint8_t {
  Id,
  Name,
  Description,
  Favorite,
  Icon,
  Launch,
  Monitors,
  Items
};
// The four optional members hold indexes 2 to 5, ahead of the required monitors and items at 6 and
// 7. An object can simply leave them out, but an array cannot drop one without shifting the
// required values behind it.
inline constexpr Field<WorkspaceMember> kWorkspaceFields[] = {
    {WorkspaceMember::Id, "id", Presence::Required},
    {WorkspaceMember::Name, "name", Presence::Required},
    {WorkspaceMember::Description, "description", Presence::Optional},
    {WorkspaceMember::Favorite, "favorite", Presence::Optional},
    {WorkspaceMember::Icon, "icon", Presence::Optional},
    {WorkspaceMember::Launch, "launch", Presence::Optional},
    {WorkspaceMember::Monitors, "monitors", Presence::Required},
    {WorkspaceMember::Items, "items", Presence::Required}};
inline constexpr Record<WorkspaceMember> kWorkspaceRecord{"struct Workspace", kWorkspaceFields};

enum class LaunchMember : std::uint8_t { Order, DelaySeconds, CleanLaunch };
// No member is required, so a launch record without any of these keys satisfies the table and
// leaves the LaunchSettings values as they were.
inline constexpr Field<LaunchMember> kLaunchFields[] = {
    {LaunchMember::Order, "order", Presence::Optional},
    {LaunchMember::DelaySeconds, "delaySeconds", Presence::Optional},
    {LaunchMember::CleanLaunch, "cleanLaunch", Presence::Optional}};
inline constexpr Record<LaunchMember> kLaunchRecord{"struct LaunchSettings", kLaunchFields};

enum class MonitorMember : std::uint8_t { Id, Name, Primary, Bounds, WorkArea, Scale };
inline constexpr Field<MonitorMember> kMonitorFields[] = {
    {MonitorMember::Id, "id", Presence::Required},
    {MonitorMember::Name, "name", Presence::Required},
    {MonitorMember::Primary, "primary", Presence::Required},
    {MonitorMember::Bounds, "bounds", Presence::Required},
    {MonitorMember::WorkArea, "workArea", Presence::Required},
    {MonitorMember::Scale, "scale", Presence::Required}};
inline constexpr Record<MonitorMember> kMonitorRecord{"struct Monitor", kMonitorFields};

enum class PlacementMember : std::uint8_t {
  Monitor,
  Rect,
  State,
  Z,
  Topmost,
  Focused,
  Admin,
  Disabled
};
// The optional members come last, at 6 and 7, so the first six elements of an array already hold
// everything required. with_elements still reports the full table size, 8, and not the 6 required
// members.
inline constexpr Field<PlacementMember> kPlacementFields[] = {
    {PlacementMember::Monitor, "monitor", Presence::Required},
    {PlacementMember::Rect, "rect", Presence::Required},
    {PlacementMember::State, "state", Presence::Required},
    {PlacementMember::Z, "z", Presence::Required},
    {PlacementMember::Topmost, "topmost", Presence::Required},
    {PlacementMember::Focused, "focused", Presence::Required},
    {PlacementMember::Admin, "admin", Presence::Optional},
    {PlacementMember::Disabled, "disabled", Presence::Optional}};
inline constexpr Record<PlacementMember> kPlacementRecord{"struct Placement", kPlacementFields};

enum class TabMember : std::uint8_t { Shell, Cwd, Command };
inline constexpr Field<TabMember> kTabFields[] = {
    {TabMember::Shell, "shell", Presence::Required},
    {TabMember::Cwd, "cwd", Presence::Required},
    {TabMember::Command, "command", Presence::Required}};
inline constexpr Record<TabMember> kTabRecord{"struct TerminalTab", kTabFields};

// The kinds of item: their members without the `type` tag.

enum class AppMember : std::uint8_t { Exe, Args, TitleMatch, Placement };
// The tag has no row in this or the other item tables: kAppRecord.find("type") gives -1. The kind
// must be settled before read_item_members is called, because the member tables cannot supply it.
inline constexpr Field<AppMember> kAppFields[] = {
    {AppMember::Exe, "exe", Presence::Required},
    {AppMember::Args, "args", Presence::Required},
    {AppMember::TitleMatch, "titleMatch", Presence::Optional},
    {AppMember::Placement, "placement", Presence::Required}};
inline constexpr Record<AppMember> kAppRecord{"struct variant Item::App", kAppFields};

enum class FileMember : std::uint8_t { Path, TitleMatch, Placement };
inline constexpr Field<FileMember> kFileFields[] = {
    {FileMember::Path, "path", Presence::Required},
    {FileMember::TitleMatch, "titleMatch", Presence::Optional},
    {FileMember::Placement, "placement", Presence::Required}};
inline constexpr Record<FileMember> kFileRecord{"struct variant Item::File", kFileFields};

enum class UrlMember : std::uint8_t { Url, Placement };
// read_item_members tells these two members apart with a single comparison instead of a switch. A
// third row here would be read as a placement until that choice is extended; the same holds for
// the folder and terminal tables.
inline constexpr Field<UrlMember> kUrlFields[] = {
    {UrlMember::Url, "url", Presence::Required},
    {UrlMember::Placement, "placement", Presence::Required}};
inline constexpr Record<UrlMember> kUrlRecord{"struct variant Item::Url", kUrlFields};

enum class FolderMember : std::uint8_t { Path, Placement };
inline constexpr Field<FolderMember> kFolderFields[] = {
    {FolderMember::Path, "path", Presence::Required},
    {FolderMember::Placement, "placement", Presence::Required}};
inline constexpr Record<FolderMember> kFolderRecord{"struct variant Item::Folder", kFolderFields};

enum class ConsoleMember : std::uint8_t { Shell, Cwd, Command, Placement };
// The first three keys are those of a terminal tab, in the same order; the placement follows at
// index 3, since a console is an item of its own while a tab has no placement.
inline constexpr Field<ConsoleMember> kConsoleFields[] = {
    {ConsoleMember::Shell, "shell", Presence::Required},
    {ConsoleMember::Cwd, "cwd", Presence::Required},
    {ConsoleMember::Command, "command", Presence::Required},
    {ConsoleMember::Placement, "placement", Presence::Required}};
inline constexpr Record<ConsoleMember> kConsoleRecord{"struct variant Item::Console",
                                                      kConsoleFields};

enum class TerminalMember : std::uint8_t { Tabs, Placement };
inline constexpr Field<TerminalMember> kTerminalFields[] = {
    {TerminalMember::Tabs, "tabs", Presence::Required},
    {TerminalMember::Placement, "placement", Presence::Required}};
inline constexpr Record<TerminalMember> kTerminalRecord{"struct variant Item::Terminal",
                                                        kTerminalFields};

enum class StoreMember : std::uint8_t { AppId, Name, TitleMatch, Placement };
inline constexpr Field<StoreMember> kStoreFields[] = {
    {StoreMember::AppId, "appId", Presence::Required},
    {StoreMember::Name, "name", Presence::Required},
    {StoreMember::TitleMatch, "titleMatch", Presence::Optional},
    {StoreMember::Placement, "placement", Presence::Required}};
inline constexpr Record<StoreMember> kStoreRecord{"struct variant Item::Store", kStoreFields};

inline constexpr std::string_view kItemExpected = "internally tagged enum Item";

// ---------------------------------------------------------------------------------------------
// Names, in the order of their enumeration's values

inline constexpr std::string_view kShellNames[] = {"cmd", "powershell", "pwsh", "wsl"};
inline constexpr std::string_view kStateNames[] = {"normal", "maximized", "minimized"};
inline constexpr std::string_view kOrderNames[] = {"together", "oneByOne"};
inline constexpr std::string_view kCloseNames[] = {"tray", "quit"};
// Position carries the meaning: "url" at index 2 stands for the ItemKind with value 2. A new kind
// needs its tag at the matching position, a member table and a case in read_item_members.
inline constexpr std::string_view kTagNames[] = {"app",     "file",     "url",  "folder",
                                                 "console", "terminal", "store"};
inline constexpr VariantNames kShells{kShellNames};
inline constexpr VariantNames kStates{kStateNames};
inline constexpr VariantNames kOrders{kOrderNames};
inline constexpr VariantNames kCloses{kCloseNames};
inline constexpr VariantNames kTags{kTagNames};

// ---------------------------------------------------------------------------------------------
// What a source offers

// A source stands in front of one value. Each read_* reads that value into its argument; on a
// failure it records the first message (FirstFailure) and answers false, and the reading
// stops. read_list calls `element()` once for each element, with the source in front of it;
// read_struct takes an object or an array of the members in declaration order and calls
// `member(id)` for each member present, with the source in front of its value.
template <class S>
concept RecordSource = requires(S& source, std::string& text,
                                std::optional<std::string>& optional_text, bool& flag,
                                std::uint32_t& u32, double& f64, ScreenRect& screen_rect,
                                LaunchOrder& order, CloseAction& close_action, Item& item,
                                bool (&element)(), bool (&member)(SettingsMember)) {
  { source.read_string(text) } -> std::same_as<bool>;
  { source.read_opt_string(optional_text) } -> std::same_as<bool>;
  { source.read_bool(flag) } -> std::same_as<bool>;
  { source.read_u32(u32) } -> std::same_as<bool>;
  { source.read_f64(f64) } -> std::same_as<bool>;
  { source.read_rect(screen_rect) } -> std::same_as<bool>;
  { source.read_order(order) } -> std::same_as<bool>;
  { source.read_close(close_action) } -> std::same_as<bool>;
  { source.read_item(item) } -> std::same_as<bool>;
  { source.read_list(element) } -> std::same_as<bool>;
  { source.read_struct(kSettingsRecord, member) } -> std::same_as<bool>;
};

// The members of an item are only ever read from a value (an item's tag may stand anywhere,
// so they are collected first); only they hold shells, window states and rectangles relative
// to a monitor.
template <class S>
concept ItemMemberSource = RecordSource<S> &&
    requires(S& source, ShellKind& shell, WindowState& state, MonitorRect& monitor_rect) {
  { source.read_rect(monitor_rect) } -> std::same_as<bool>;
  { source.read_shell(shell) } -> std::same_as<bool>;
  { source.read_state(state) } -> std::same_as<bool>;
};

// ---------------------------------------------------------------------------------------------
// The records

template <ItemMemberSource S>
bool read_placement(S& source, Placement& p) {
  // Writes into p directly and touches only the members that are present, so admin and disabled
  // keep the values p had on entry when their keys are absent. After a failure p may hold some new
  // values and some old ones.
  return source.read_struct(kPlacementRecord, [&](PlacementMember member) {
    switch (member) {
      case PlacementMember::Monitor:
        return source.read_string(p.monitor);
      case PlacementMember::Rect:
        // The argument's type selects the overload: a rectangle relative to a monitor needs the
        // read_rect that ItemMemberSource adds to the one for ScreenRect.
        return source.read_rect(p.rect);
      case PlacementMember::State:
        return source.read_state(p.state);
      case PlacementMember::Z:
        return source.read_u32(p.z);
      case PlacementMember::Topmost:
        return source.read_bool(p.topmost);
      case PlacementMember::Focused:
        return source.read_bool(p.focused);
      case PlacementMember::Admin:
        return source.read_bool(p.admin);
      case PlacementMember::Disabled:
        return source.read_bool(p.disabled);
    }
    // Each enumerator returns from the switch, so this is reached only by a value outside the
    // enumeration. Leaving out a default case lets compilers that check switches over enumerations
    // warn when a new member has no case. The other readers follow the same pattern.
    return false;
  });
}

// Runs once for each element of a terminal's tab list, on a tab that has just been appended. It
// needs an ItemMemberSource because of read_shell, which a plain RecordSource does not have to
// offer.
template <ItemMemberSource S>
bool read_tab(S& source, TerminalTab& t) {
  return source.read_struct(kTabRecord, [&](TabMember member) {
    switch (member) {
      case TabMember::Shell:
        return source.read_shell(t.shell);
      case TabMember::Cwd:
        return source.read_string(t.cwd);
      case TabMember::Command:
        return source.read_string(t.command);
    }
    return false;
  });
}

// Reads the value in front of `source` (the item's members without its tag) as the record of
// the kind that the tag named.
template <ItemMemberSource S>
bool read_item_members(S& source, ItemKind kind, Item& item) {
  // The placement belongs to the item and not to the kind's own struct, so all seven cases fill
  // the same object and replacing the kind does not disturb it.
  Placement& p = item.placement;
  switch (kind) {
    case ItemKind::App: {
      // The alternative is created before anything is read, so the members start from their
      // defaults and nothing from an earlier kind remains. The reference is captured by the lambda
      // and holds only as long as item.kind is not given another alternative, so nothing called
      // from the lambda may do that.
      auto& a = item.kind.emplace<Item::App>();
      return source.read_struct(kAppRecord, [&](AppMember member) {
        switch (member) {
          case AppMember::Exe:
            return source.read_string(a.exe);
          case AppMember::Args:
            return source.read_string(a.args);
          case AppMember::TitleMatch:
            return source.read_opt_string(a.title_match);
          case AppMember::Placement:
            // A nested read_struct on the same source, started while the outer one is still
            // running. A source must therefore keep its state per level and return to the outer
            // record afterwards. A false result from the inner record ends the outer one too, with
            // the message already recorded.
            return read_placement(source, p);
        }
        return false;
      });
    }
    case ItemKind::File: {
      auto& f = item.kind.emplace<Item::File>();
      return source.read_struct(kFileRecord, [&](FileMember member) {
        switch (member) {
          case FileMember::Path:
            return source.read_string(f.path);
          case FileMember::TitleMatch:
            return source.read_opt_string(f.title_match);
          case FileMember::Placement:
            return read_placement(source, p);
        }
        return false;
      });
    }
    case ItemKind::Url: {
      auto& u = item.kind.emplace<Item::Url>();
      return source.read_struct(kUrlRecord, [&](UrlMember member) {
        // Both branches give a bool, so the inner reader's result is passed on unchanged. Anything
        // that is not Url counts as the placement, which is right as long as the table has exactly
        // these two rows.
        return member == UrlMember::Url ? source.read_string(u.url) : read_placement(source, p);
      });
    }
    case ItemKind::Folder: {
      auto& f = item.kind.emplace<Item::Folder>();
      return source.read_struct(kFolderRecord, [&](FolderMember member) {
        return member == FolderMember::Path ? source.read_string(f.path)
                                            : read_placement(source, p);
      });
    }
    case ItemKind::Console: {
      auto& c = item.kind.emplace<Item::Console>();
      return source.read_struct(kConsoleRecord, [&](ConsoleMember member) {
        switch (member) {
          case ConsoleMember::Shell:
            return source.read_shell(c.shell);
          case ConsoleMember::Cwd:
            return source.read_string(c.cwd);
          case ConsoleMember::Command:
            return source.read_string(c.command);
          case ConsoleMember::Placement:
            return read_placement(source, p);
        }
        return false;
      });
    }
    case ItemKind::Terminal: {
      auto& term = item.kind.emplace<Item::Terminal>();
      return source.read_struct(kTerminalRecord, [&](TerminalMember member) {
        // Three levels run on one source here: the item's record, the list, and each tab's record.
        // Every element first appends an empty tab and then fills it through the returned
        // reference, which stays valid because nothing else is appended until read_tab returns. An
        // empty list leaves tabs empty and is not refused here.
        if (member == TerminalMember::Tabs)
          return source.read_list([&] { return read_tab(source, term.tabs.emplace_back()); });
        return read_placement(source, p);
      });
    }
    case ItemKind::Store: {
      auto& s = item.kind.emplace<Item::Store>();
      return source.read_struct(kStoreRecord, [&](StoreMember member) {
        switch (member) {
          case StoreMember::AppId:
            return source.read_string(s.app_id);
          case StoreMember::Name:
            return source.read_string(s.name);
          case StoreMember::TitleMatch:
            return source.read_opt_string(s.title_match);
          case StoreMember::Placement:
            return read_placement(source, p);
        }
        return false;
      });
    }
  }
  // Reached only for a kind outside the seven cases. The item is then left untouched, and no
  // message is recorded by this function.
  return false;
}

// A plain RecordSource is enough, as a monitor holds no shells, window states or monitor-relative
// rectangles. Monitors can thus be read straight from the source, without being collected first as
// item members are.
template <RecordSource S>
bool read_monitor(S& source, Monitor& m) {
  return source.read_struct(kMonitorRecord, [&](MonitorMember member) {
    switch (member) {
      case MonitorMember::Id:
        return source.read_string(m.id);
      case MonitorMember::Name:
        return source.read_string(m.name);
      case MonitorMember::Primary:
        return source.read_bool(m.primary);
      case MonitorMember::Bounds:
        return source.read_rect(m.bounds);
      case MonitorMember::WorkArea:
        return source.read_rect(m.work_area);
      case MonitorMember::Scale:
        return source.read_f64(m.scale);
    }
    return false;
  });
}

// delaySeconds is cut to kMaxDelaySeconds.
template <RecordSource S>
bool read_launch(S& source, LaunchSettings& l) {
  // The lambda only stores the raw number; the limit is applied after the whole record has been
  // read. On a failure the function leaves before that, so delay_seconds may still be above the
  // limit.
  if (!source.read_struct(kLaunchRecord, [&](LaunchMember member) {
        switch (member) {
          case LaunchMember::Order:
            return source.read_order(l.order);
          case LaunchMember::DelaySeconds:
            return source.read_u32(l.delay_seconds);
          case LaunchMember::CleanLaunch:
            return source.read_bool(l.clean_launch);
        }
        return false;
      }))
    return false;
  // A delay over the limit is lowered without a message and the read still succeeds; a delay at or
  // below it is unchanged. std::min deduces one type for both arguments, so kMaxDelaySeconds has
  // to keep the same type as delay_seconds.
  l.delay_seconds = std::min(l.delay_seconds, kMaxDelaySeconds);
  return true;
}

// The one member is optional, so settings without it leave close_action at the value the caller's
// object already had.
template <RecordSource S>
bool read_settings(S& source, Settings& s) {
  return source.read_struct(kSettingsRecord, [&](SettingsMember member) {
    switch (member) {
      case SettingsMember::CloseAction:
        return source.read_close(s.close_action);
    }
    return false;
  });
}

// Expects a freshly made workspace: the lists are appended to and never cleared, and absent
// optional members keep what w already holds. The members of an object may come in any order, so
// no case relies on another having been read.
template <RecordSource S>
bool read_workspace(S& source, Workspace& w) {
  return source.read_struct(kWorkspaceRecord, [&](WorkspaceMember member) {
    switch (member) {
      case WorkspaceMember::Id:
        return source.read_string(w.id);
      case WorkspaceMember::Name:
        return source.read_string(w.name);
      case WorkspaceMember::Description:
        // Optional in the table but a plain string in the model, so a missing description looks
        // the same as one equal to the default. The icon goes through read_opt_string instead,
        // which can keep "no icon" apart from an empty text.
        return source.read_string(w.description);
      case WorkspaceMember::Favorite:
        return source.read_bool(w.favorite);
      case WorkspaceMember::Icon:
        return source.read_opt_string(w.icon);
      case WorkspaceMember::Launch:
        return read_launch(source, w.launch);
      case WorkspaceMember::Monitors:
        // The key is required, yet an empty list satisfies it: the lambda is then never called and
        // no monitor is added. If an element fails, the half-read monitor stays at the end of the
        // list.
        return source.read_list([&] { return read_monitor(source, w.monitors.emplace_back()); });
      case WorkspaceMember::Items:
        // The only record handed back to the source. Its tag may follow the other members, so the
        // source has to find the kind first and can then use read_item_members on what it has
        // collected.
        return source.read_list([&] { return source.read_item(w.items.emplace_back()); });
    }
    return false;
  });
}

// The outermost record. Pass a new Config, since workspaces are appended to those already in c,
// and use the result only when this returns true; after a failure c keeps whatever was read up to
// that point.
template <RecordSource S>
bool read_config_record(S& source, Config& c) {
  return source.read_struct(kConfigRecord, [&](ConfigMember member) {
    switch (member) {
      case ConfigMember::Version:
        // The number is stored as it stands and not compared with anything here. The workspaces
        // may precede it in an object, so their reading cannot depend on the version.
        return source.read_u32(c.version);
      case ConfigMember::Settings:
        return read_settings(source, c.settings);
      case ConfigMember::Workspaces:
        // The reference from emplace_back is used for the whole of read_workspace, including its
        // nested lists. Those grow the new workspace's own containers and not c.workspaces, so the
        // reference stays valid until the next element.
        return source.read_list(
            [&] { return read_workspace(source, c.workspaces.emplace_back()); });
    }
    return false;
  });
}

}  // namespace corvella::reader
