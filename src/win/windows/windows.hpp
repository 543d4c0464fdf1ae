#pragma once
// The per-window step of the window listing: reads one window's facts with the Win32 API
// and hands them to the rules of desktop/window_rules.hpp.

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "desktop/desktop.hpp"
#include "desktop/window_rules.hpp"
#include "win/windows/monitors.hpp"

namespace corvella::win {

inline WindowHandle to_handle(HWND hwnd) {
  return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(hwnd));
}
inline HWND to_hwnd(WindowHandle h) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(h));
}

// EnumWindows callback: appends the handle to the std::vector<HWND> at data; continues.
BOOL CALLBACK collect_hwnd(HWND hwnd, LPARAM data);

// Every top-level window in z-order, top first; a failing EnumWindows keeps what it gave.
std::vector<HWND> top_level_windows();

// Image paths and command lines of one listing by process id: a program with many windows
// is opened once per listing, not once per window.
using ImagePaths = std::map<DWORD, std::string>;
using CommandLines = std::map<DWORD, std::optional<std::string>>;

// One window as listed, or none when a filter skips it. With `image_paths` and
// `command_lines`, what was read of a process already seen in this listing is reused.
std::optional<WindowInfo> window_info(HWND hwnd, const OwnProcesses& own, WorkAreaShift shift,
                                      MonitorIds& monitors, ImagePaths* image_paths = nullptr,
                                      CommandLines* command_lines = nullptr);

// The whole listing over given monitors (so a caller that already has them does not ask
// twice), without the windows of this process and of the page's browser (own_processes);
// `monitors` receives the per-call monitor ids.
std::vector<WindowInfo> list_windows(const std::vector<Monitor>& current, MonitorIds& monitors);
// The listing with its own enum_monitors.
std::vector<WindowInfo> list_windows();

// The class name of a window: GetClassNameW into 256 units, the count returned.
std::u16string class_name_units(HWND hwnd);

}  // namespace corvella::win
