#pragma once
// The page's window: an installed Chromium-family browser in app mode with a profile folder
// of the program's own, or the program named by CORVELLA_SHOW_PAGE_WITH, which gets the page
// address and the window's size and place. Either runs with the user's ordinary rights, also
// when this program is elevated (lib/page_start.hpp). The browser's windows are found again
// by its profile folder on its command line, which survives the browser handing a start to a
// running instance of that profile, or relaunching itself.

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app_shell/page_start.hpp"
#include "app_shell/shell.hpp"
#include "win/base/error.hpp"
#include "win/base/owners.hpp"

namespace corvella::win {

// The program to show the page with: CORVELLA_SHOW_PAGE_WITH, else Edge, else Chrome (App
// Paths registration, then the usual install folders). Empty when there is none. Where they
// come from, an ordinary process of the user can write, which is why the page's program is
// never started with this program's elevated rights.
struct PageShower {
  std::wstring program;
  bool is_browser = false;  // false: a launcher that takes the address and the placement
};
PageShower find_page_shower();

// The arguments that show `address` (UTF-8), after the program name.
std::wstring page_arguments(const PageShower& shower, const std::string& address,
                            const std::wstring& profile,
                            const std::optional<app_shell::WindowPlacement>& placement);
// The whole command line: the quoted program, then page_arguments.
std::wstring page_command_line(const PageShower& shower, const std::string& address,
                               const std::wstring& profile,
                               const std::optional<app_shell::WindowPlacement>& placement);

// A start of the page's program: the road that started it, and why the roads before it were
// passed over ("" when none was).
struct PageStarted {
  app_shell::PageStartRoad road;
  std::string passed_over;
};

// Starts `program` with `arguments` by the roads of lib/page_start.hpp for this process's
// elevation; the error names every road that was tried.
WinResult<PageStarted> start_page_program(const std::wstring& program,
                                          const std::wstring& arguments);

class PageWindow {
 public:
  explicit PageWindow(std::wstring profile_folder) : profile_(std::move(profile_folder)) {}

  void set_placement(const app_shell::WindowPlacement& p) { placement_ = p; }
  // With a page open: brings the browser's window to the front, restored. Without one: starts
  // the browser, unless one was started moments ago and its page has not connected yet.
  // Answers the start, or none when nothing was started.
  WinResult<std::optional<PageStarted>> show(const std::string& address, bool page_open);
  // The started browser's page has connected: a later show may start it again at once.
  void page_connected() { started_.reset(); }

  // The visible top-level windows of the page's browser, topmost first.
  std::vector<HWND> windows() const;
  // Asks each of them to close; answers how many were asked.
  std::size_t close_windows() const;

 private:
  std::wstring profile_;
  std::optional<app_shell::WindowPlacement> placement_;
  std::optional<std::chrono::steady_clock::time_point> started_;
};

// %LOCALAPPDATA%\Corvella\Page: the browser profile of the page's window.
std::wstring page_profile_folder();

// This program's page window, with page_profile_folder() as its profile: the listings and the
// foreground record leave that browser's windows out from then on.
PageWindow own_page_window();

}  // namespace corvella::win
