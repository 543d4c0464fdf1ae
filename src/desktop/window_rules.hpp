#pragma once
// The rules of the window listing, over facts the Windows layer reads.
//
// `window_info` is written against a "facts source": an object with the methods below, each
// of which reads one fact of one window (the Win32 source calls one API each; the tests use a
// plain record). The tests run in a fixed order and the first that fails skips the window, so
// the facts after it are never read: that keeps the listing cheap over the many hidden
// windows of a desktop.
//
//   bool visible();                                  IsWindowVisible
//   std::optional<std::uint32_t> cloaked();          DWMWA_CLOAKED; none when the call failed
//   std::uint64_t ex_style();                        GWL_EXSTYLE
//   bool has_owner();                                GetWindow(GW_OWNER) != null
//   std::int32_t title_length();                     GetWindowTextLengthW
//   std::u16string title(std::int32_t length);       GetWindowTextW into length + 1 units
//   std::u16string class_name();                     GetClassNameW units returned
//   std::uint32_t pid();                             GetWindowThreadProcessId, 0 on failure
//   std::optional<WindowPlacementFacts> placement(); GetWindowPlacement; none on failure
//   std::string monitor_id(const ScreenRect& r);     id of MonitorFromRect(r, NEAREST)
//   std::string image_path(std::uint32_t pid);       exe of the process, empty when unreadable
//   std::optional<std::string> command_line(std::uint32_t pid);   none when unreadable; asked
//                                                    only while a page profile is set
//   WindowHandle handle();

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "desktop/desktop.hpp"

namespace corvella {

inline constexpr std::uint64_t kWsExTopmost = 0x8;
inline constexpr std::uint64_t kWsExToolWindow = 0x80;

// Window classes of the desktop and the taskbars, never listed.
inline constexpr std::array<std::u16string_view, 5> kShellClasses = {
    u"Progman", u"WorkerW", u"Shell_TrayWnd", u"Shell_SecondaryTrayWnd",
    u"Windows.UI.Core.CoreWindow"};
// Classes a foreground change to which is not recorded (taskbars and their overflow).
inline constexpr std::array<std::u16string_view, 4> kIgnoredForegroundClasses = {
    u"Shell_TrayWnd", u"Shell_SecondaryTrayWnd", u"TopLevelWindowForOverflowXamlIsland",
    u"NotifyIconOverflowWindow"};

struct WindowPlacementFacts {
  std::uint32_t show_cmd = 0;
  WorkspaceRect normal_position;  // rcNormalPosition, workspace coordinates
};

// The GetWindowPlacement show command as a state: 2, 6, 7 minimized, 3 maximized, every
// other value (0 and 8 and above included) normal.
WindowState state_from_show_cmd(std::uint32_t show_cmd);

bool is_shell_class(std::u16string_view class_name);

// Whether a command line names `profile_folder` as its browser profile: an argument
// --user-data-dir=FOLDER (Chromium also takes one dash or a slash, and the name in any case),
// before a bare "--" that ends the options, whose folder is the same path after ASCII
// case folding, with / read as \ and trailing separators dropped.
bool names_profile_folder(std::string_view command_line, std::string_view profile_folder);

// The processes whose windows count as the program's own: its own process, and the browser
// that shows its page. A Chromium-family browser hands a start over to a running instance of
// the same profile, and relaunches itself when started elevated, so the page's browser is
// known by what survives that: its command line names the page's profile folder. Converts
// from the own pid alone (no page browser to recognise).
struct OwnProcesses {
  OwnProcesses(std::uint32_t self, std::string page_profile = {})
      : self(self), page_profile(std::move(page_profile)) {}
  std::uint32_t self;
  std::string page_profile;  // empty: none
  // `command_line_of(pid)` answers the command line of that process, or none when it cannot
  // be read; it is asked only about processes other than the own one.
  template <class CommandLineOf>
  bool contains(std::uint32_t pid, CommandLineOf&& command_line_of) const {
    if (pid == self) return true;
    if (page_profile.empty() || pid == 0) return false;
    const std::optional<std::string> line = command_line_of(pid);
    return line && names_profile_folder(*line, page_profile);
  }
};

// The profile folder of the page's browser (UTF-8), set once at start; empty before, and in
// tests that set none. Any thread.
void set_page_profile(std::string folder);
std::string page_profile();
// This program's own processes as seen now: `self` and the page's profile.
inline OwnProcesses own_processes(std::uint32_t self) { return OwnProcesses(self, page_profile()); }

template <class Facts>
std::optional<WindowInfo> window_info(Facts& f, OwnProcesses own, WorkAreaShift shift) {
  if (!f.visible()) return std::nullopt;
  if (auto cloaked = f.cloaked(); cloaked && *cloaked != 0) return std::nullopt;
  const std::uint64_t ex_style = f.ex_style();
  if (ex_style & kWsExToolWindow) return std::nullopt;
  if (f.has_owner()) return std::nullopt;
  const std::int32_t length = f.title_length();
  if (length < 1) return std::nullopt;
  std::string title = utf16_to_utf8(f.title(length));
  if (title.empty()) return std::nullopt;
  const std::u16string class_units = f.class_name();
  const std::u16string_view class_cut =
      std::u16string_view(class_units).substr(0, class_units.find(u'\0'));
  if (is_shell_class(class_cut)) return std::nullopt;
  const std::uint32_t pid = f.pid();
  if (own.contains(pid, [&f](std::uint32_t p) { return f.command_line(p); })) return std::nullopt;
  const std::optional<WindowPlacementFacts> placement = f.placement();
  if (!placement) return std::nullopt;

  WindowInfo w;
  w.title = std::move(title);
  w.class_name = utf16_to_utf8(class_cut);
  w.rect = to_screen_rect(placement->normal_position, shift);
  w.monitor = f.monitor_id(w.rect);
  w.exe = f.image_path(pid);
  w.hwnd = f.handle();
  w.pid = pid;
  w.topmost = (ex_style & kWsExTopmost) != 0;
  w.state = state_from_show_cmd(placement->show_cmd);
  return w;
}

// One index of the shell's window collection, over a facts source with:
//   std::optional<WindowHandle> frame();                          get_HWND; none on failure
//   std::optional<std::u16string> location_url();                 get_LocationURL
//   std::optional<std::u16string> path_from_url(std::u16string_view url);  PathCreateFromUrlW
// (the source answers none for an index whose item or browser interface is missing). Only
// file: addresses give an entry: browser windows and shell places have no folder path.
template <class Facts>
std::optional<ExplorerWindow> explorer_entry(Facts& f) {
  const std::optional<WindowHandle> frame = f.frame();
  if (!frame) return std::nullopt;
  const std::optional<std::u16string> url = f.location_url();
  if (!url) return std::nullopt;
  if (!starts_with_ascii_ci(utf16_to_utf8(*url), "file:")) return std::nullopt;
  const std::optional<std::u16string> path = f.path_from_url(*url);
  if (!path) return std::nullopt;
  return ExplorerWindow{utf16_to_utf8_until_nul(*path), *frame};
}

// LAST_FOREGROUND: the last window of another program that came to the foreground; 0 until
// one is recorded. Written on the main thread, read by capture and refresh threads.
extern std::atomic<WindowHandle> LAST_FOREGROUND;

// Stores `window` in LAST_FOREGROUND unless it is null, belongs to this program (or to the
// page's browser, whose command line `command_line_of` reads), is a tool window or has one
// of the ignored classes (compared whole, case-sensitive). Returns whether it stored.
using CommandLineOf = std::function<std::optional<std::string>(std::uint32_t pid)>;
bool record_foreground(WindowHandle window, std::uint32_t pid, const OwnProcesses& own,
                       std::uint64_t ex_style, std::u16string_view class_name,
                       const CommandLineOf& command_line_of);

}  // namespace corvella
