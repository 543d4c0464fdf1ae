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
//   std::string monitor_id(const WorkspaceRect& r);  id of MonitorFromRect(r, NEAREST)
//   std::string image_path(std::uint32_t pid);       exe of the process, empty when unreadable
//   WindowHandle handle();

#include <array>
#include <atomic>
#include <cstdint>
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

// The primary monitor's work-area offset: the shift from workspace coordinates (what
// rcNormalPosition holds) to the screen.
struct WorkAreaShift {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
};
WorkAreaShift work_area_shift(const Monitor& primary);
// The primary monitor of a list: the first with `primary` set, else the first; none if empty.
const Monitor* primary_monitor(const std::vector<Monitor>& monitors);
WorkspaceRect shift_rect(const WorkspaceRect& r, WorkAreaShift s);
Rect to_rect(const WorkspaceRect& r);

bool is_shell_class(std::u16string_view class_name);

// The processes whose windows count as the program's own: its own process and the browser
// it started to show its page (0: none started). Converts from the own pid alone.
struct OwnProcesses {
  OwnProcesses(std::uint32_t self, std::uint32_t page = 0) : self(self), page(page) {}
  std::uint32_t self;
  std::uint32_t page;
  bool contains(std::uint32_t pid) const { return pid == self || (page != 0 && pid == page); }
};

// The process id of the browser that shows the page, 0 before the first one starts. Written
// on the main thread when it starts, read by listings and the foreground hook on any thread.
// The program keeps that process's handle open, so the id is not reused while it is set.
extern std::atomic<std::uint32_t> PAGE_PROCESS_ID;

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
  if (own.contains(pid)) return std::nullopt;
  const std::optional<WindowPlacementFacts> placement = f.placement();
  if (!placement) return std::nullopt;

  WindowInfo w;
  w.title = std::move(title);
  w.class_name = utf16_to_utf8(class_cut);
  const WorkspaceRect shifted = shift_rect(placement->normal_position, shift);
  w.rect = to_rect(shifted);
  w.monitor = f.monitor_id(shifted);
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
// page's browser), is a tool window or has one of the ignored classes (compared whole,
// case-sensitive). Returns whether it stored.
bool record_foreground(WindowHandle window, std::uint32_t pid, OwnProcesses own,
                       std::uint64_t ex_style, std::u16string_view class_name);

}  // namespace corvella
