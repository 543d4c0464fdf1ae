#pragma once
// The page's window: an installed Chromium-family browser in app mode with a profile folder
// of the program's own, or the program named by CORVELLA_SHOW_PAGE_WITH, which gets the page
// address as its one argument.

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "lib/shell.hpp"
#include "win/base/error.hpp"
#include "win/base/owners.hpp"

namespace corvella::win {

// The browser to show the page with: CORVELLA_SHOW_PAGE_WITH, else Edge, else Chrome (App
// Paths registration, then the usual install folders). Empty when there is none.
struct PageShower {
  std::wstring program;
  bool is_browser = false;  // false: a launcher that takes only the address
};
PageShower find_page_shower();

// The command line that shows `address` (UTF-8).
std::wstring page_command_line(const PageShower& shower, const std::string& address,
                               const std::wstring& profile,
                               const std::optional<shell::WindowPlacement>& placement);

class PageWindow {
 public:
  explicit PageWindow(std::wstring profile_folder) : profile_(std::move(profile_folder)) {}

  void set_placement(const shell::WindowPlacement& p) { placement_ = p; }
  // With a page open: brings the browser's window to the front. Without one: starts the
  // browser, unless one was started moments ago and its page has not connected yet.
  WinStatus show(const std::string& address, bool page_open);
  DWORD process_id() const { return process_id_; }
  // The started browser's page has connected: a later show may start it again at once.
  void page_connected() { started_.reset(); }

 private:
  std::wstring profile_;
  std::optional<shell::WindowPlacement> placement_;
  unique_handle process_;
  DWORD process_id_ = 0;
  std::optional<std::chrono::steady_clock::time_point> started_;
};

// %LOCALAPPDATA%\Corvella\Page: the browser profile of the page's window.
std::wstring page_profile_folder();

}  // namespace corvella::win
