#pragma once
// The tray icon: Shell_NotifyIconW with a popup menu on either click, and balloons that
// Windows 10 and 11 show as desktop notifications. Main thread only.

#include <windows.h>
// Needs the types of windows.h.
#include <shellapi.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tray/menu.hpp"
#include "win/base/error.hpp"
#include "win/base/owners.hpp"
#include "win/platform/main_loop.hpp"

namespace corvella::win {

class TrayIcon {
 public:
  // `on_choice` gets the id of each chosen entry.
  TrayIcon(MainLoop& loop, std::function<void(const std::string&)> on_choice);
  ~TrayIcon();

  // Adds the icon, with the menu set last.
  WinStatus create(HICON icon, const std::wstring& tooltip);
  bool exists() const { return added_; }
  void remove();
  // Builds the popup menu of `entries` and makes it the icon's menu; when it cannot be built,
  // the icon keeps the menu it has. A menu that is open stays alive, and is what the choice
  // is read from, until it closes.
  WinStatus set_menu(const std::vector<tray::MenuEntry>& entries);
  // Shows a balloon, or keeps it until the icon exists.
  void balloon(const std::string& title, const std::string& body);
  // Opens the menu at the cursor, as a click on the icon does.
  void open_menu();

 private:
  NOTIFYICONDATAW data(UINT flags) const;
  bool add();
  void show_balloon(const std::string& title, const std::string& body);

  MainLoop& loop_;
  std::function<void(const std::string&)> on_choice_;
  tray::MenuSlot menus_;
  HICON icon_ = nullptr;
  std::wstring tooltip_;
  bool wanted_ = false;  // created and not removed: every new taskbar gets it again
  bool added_ = false;
  std::deque<std::pair<std::string, std::string>> pending_;
  UINT taskbar_created_ = 0;
};

}  // namespace corvella::win
