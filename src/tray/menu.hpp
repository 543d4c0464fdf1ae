#pragma once
// The tray menu, top to bottom, as plain entries the platform turns into a popup menu.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.hpp"

namespace corvella::tray {

enum class EntryKind { Item, Check, Separator };

struct MenuEntry {
  EntryKind kind = EntryKind::Item;
  std::string id;    // empty for a separator
  std::string text;  // as the user reads it; the platform escapes it with menu_label
  bool enabled = true;
  bool checked = false;
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// The whole name lower-cased by the Unicode default (full) lower-case mapping, with the
// final-sigma rule; independent of the user's locale.
std::string unicode_lower(std::string_view utf8);

// Favourites first; then the lower-cased names as UTF-8 bytes, a proper prefix first.
bool tray_menu_less(const Workspace& a, const Workspace& b);

// The entries of the menu: one "ws:{id}" entry a workspace in tray_menu_less order (stable),
// or the disabled "No workspaces yet"; then capture, open, the start-with-Windows check item
// and quit, with their separators.
std::vector<MenuEntry> tray_menu_entries(std::span<const Workspace> workspaces, bool autostart);

// A menu text shown as written: the menu would take "&" as the mark of an access key, so
// every "&" is doubled ("R&D" -> "R&&D"), and a TAB as the start of the accelerator column,
// so it shows as a space.
std::string menu_label(std::string_view text);

// The command numbers of a built menu: entry n (from 1) of the entries that are not
// separators has the number n.
class CommandMenu {
 public:
  explicit CommandMenu(const std::vector<MenuEntry>& entries);
  virtual ~CommandMenu() = default;
  // The id of the entry with this number; nothing for 0 (no choice) or a number it lacks.
  std::optional<std::string> id_of(unsigned command) const;
  std::size_t commands() const { return ids_.size(); }

 private:
  std::vector<std::string> ids_;
};

// The menu on the tray icon, replaced as a whole by every rebuild. The menu's modal loop
// dispatches the thread's other messages, page commands among them, and those may rebuild the
// menu while it is open: the menu being shown is kept, with its numbers, until its loop has
// returned, so the number chosen names an entry of the menu that the user saw.
class MenuSlot {
 public:
  void set(std::shared_ptr<const CommandMenu> menu) { current_ = std::move(menu); }
  bool empty() const { return current_ == nullptr; }
  // Shows the current menu with `track`, which answers the number chosen (0 for none), and
  // answers the id of that entry of the menu shown.
  std::optional<std::string> show(const std::function<unsigned(const CommandMenu&)>& track);

 private:
  std::shared_ptr<const CommandMenu> current_;
};

// What a chosen menu id asks for.
struct TrayRequest {
  enum class Kind { Capture, Open, Quit, Autostart, Launch, Nothing } kind = Kind::Nothing;
  std::string workspace_id;  // for Launch: the rest after "ws:", possibly empty
  friend bool operator==(const TrayRequest&, const TrayRequest&) = default;
};
TrayRequest tray_request(std::string_view menu_id);

}  // namespace corvella::tray
