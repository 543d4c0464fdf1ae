#pragma once
// The tray menu, top to bottom, as plain entries the platform turns into a popup menu.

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
// every "&" is doubled ("R&D" -> "R&&D").
std::string menu_label(std::string_view text);

// What a chosen menu id asks for.
struct TrayRequest {
  enum class Kind { Capture, Open, Quit, Autostart, Launch, Nothing } kind = Kind::Nothing;
  std::string workspace_id;  // for Launch: the rest after "ws:", possibly empty
  friend bool operator==(const TrayRequest&, const TrayRequest&) = default;
};
TrayRequest tray_request(std::string_view menu_id);

}  // namespace corvella::tray
