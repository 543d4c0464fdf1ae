/*
 * Answers the queries about the desktop and acts on its windows through the Windows API, mostly by
 * passing straight to free functions, with handles converted by to_hwnd and to_handle on the way.
 * Placement has the longest path: set_window_placement tries SetWindowPlacement, and goes on to
 * place_by_position only when that fails without an error code on a window of another process. The
 * last foreground window comes from the shared LAST_FOREGROUND, not from a field.
 */
#include "win/desktop/win_desktop.hpp"

// clang-format off
#include <windows.h>
#include <shobjidl.h>
// clang-format on

#include "base/text.hpp"
#include "desktop/window_rules.hpp"
#include "win/base/error.hpp"
#include "win/base/module_path.hpp"
#include "win/base/owners.hpp"
#include "win/base/text.hpp"
#include "win/env/env.hpp"
#include "win/launch/shell_execute.hpp"
#include "win/process/probes.hpp"
#include "win/windows/monitors.hpp"
#include "win/windows/windows.hpp"

namespace corvella::win {

namespace {

// A pid of 0 means that the handle names no window, so a gone window gets an error instead of the
// second attempt.
bool other_process(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid != 0 && pid != GetCurrentProcessId();
}

// Wine's SetWindowPlacement refuses windows of other processes (FALSE, last error 0), while
// ShowWindow and SetWindowPos cross processes there: the same placement through those. On
// Windows the first call succeeds and this is never reached.
PlacementStatus place_by_position(HWND hwnd, const WorkspaceRect& r, ShowCommand show) {
  // SetWindowPos takes screen coordinates and a size, while `r` holds workspace edges. With a
  // shift of dx 0, dy 40, the edges 50, 60, 850, 660 become x 50, y 100, width 800, height 600.
  const ScreenRect s = to_screen_rect(r, work_area_shift(enum_monitors()));
  // Restored first, so that the rectangle lands on the normal window and not on its minimised or
  // maximised form.
  if (IsIconic(hwnd) || IsZoomed(hwnd)) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  if (!SetWindowPos(hwnd, nullptr, s.x, s.y, s.width, s.height, SWP_NOZORDER | SWP_NOACTIVATE)) {
    const WinError e = last_error();
    return placement_fail(e.code == ERROR_ACCESS_DENIED ? PlacementError::elevated_window()
                                                        : PlacementError::other(e.message));
  }
  // The show state comes after the move: the rectangle just set is then the one the window returns
  // to when restored.
  if (show == ShowCommand::Maximized) ShowWindow(hwnd, SW_MAXIMIZE);
  if (show == ShowCommand::Minimized) ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
  return {};
}

}  // namespace

std::vector<Monitor> WinDesktop::monitors() { return enum_monitors(); }
std::vector<WindowInfo> WinDesktop::windows() { return list_windows(); }
std::vector<ProcessEntry> WinDesktop::processes() { return snapshot_processes(); }
std::vector<ExplorerWindow> WinDesktop::explorer_windows() { return snapshot_explorer_windows(); }
std::vector<ConsoleOwner> WinDesktop::console_owners() { return win::console_owners(); }

WindowHandle WinDesktop::foreground_window() { return to_handle(GetForegroundWindow()); }
// Relaxed order is enough for a single handle value that no other data depends on.
WindowHandle WinDesktop::last_foreground() {
  return LAST_FOREGROUND.load(std::memory_order_relaxed);
}

ProbeResult<std::string> WinDesktop::process_cwd(std::uint32_t pid) {
  return win::process_cwd(pid);
}
ProbeResult<std::string> WinDesktop::process_command_line(std::uint32_t pid) {
  return win::process_command_line(pid);
}
ProcessElevation WinDesktop::process_elevation(std::uint32_t pid) {
  return win::process_elevation(pid);
}
std::optional<std::string> WinDesktop::window_app_id(WindowHandle window) {
  return win::window_app_id(to_hwnd(window));
}

// Looks the id up in the shell's AppsFolder, which needs COM initialised on the calling thread. An
// unknown id, a missing name, broken UTF-16 and a name of white space alone all give nullopt.
std::optional<std::string> WinDesktop::store_app_name(const std::string& app_id) {
  const std::wstring parsing = L"shell:AppsFolder\\" + to_wide(app_id);
  com_ptr<IShellItem> item;
  if (FAILED(
          SHCreateItemFromParsingName(parsing.c_str(), nullptr, IID_IShellItem, item.put_void()))) {
    return std::nullopt;
  }
  wchar_t* name = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_NORMALDISPLAY, &name)) || !name) return std::nullopt;
  // The shell allocates the name and the caller frees it; the guard covers each return below.
  scope_exit free_name([&] { CoTaskMemFree(name); });
  const std::u16string_view units = as_u16(name);
  if (!is_valid_utf16(units)) return std::nullopt;
  std::string text = utf16_to_utf8(units);
  if (trim_white_space(text).empty()) return std::nullopt;
  return text;
}

std::string WinDesktop::own_exe_path() {
  const auto path = module_path();
  return path ? to_utf8(*path) : std::string();
}

std::uint32_t WinDesktop::own_pid() { return GetCurrentProcessId(); }

std::uint32_t WinDesktop::own_session() {
  DWORD session = 0;
  return ProcessIdToSessionId(GetCurrentProcessId(), &session) ? session : 0;
}

// A failed query counts as not elevated.
bool WinDesktop::is_elevated() { return own_process_elevated().value_or(false); }

std::optional<std::string> WinDesktop::default_browser() { return win::default_browser(); }
std::optional<std::string> WinDesktop::associated_program(const std::string& extension) {
  return win::associated_program(extension);
}

Status WinDesktop::start(const LaunchSpec& launch, Elevation elevation) {
  return start_spec(launch, elevation);
}

// True means only that the message was queued: the window closes later, or not at all if its
// program ignores WM_CLOSE.
bool WinDesktop::close_window(WindowHandle window) {
  return PostMessageW(to_hwnd(window), WM_CLOSE, 0, 0) != 0;
}

PlacementStatus WinDesktop::set_window_placement(WindowHandle window, const WorkspaceRect& rect,
                                                 ShowCommand show) {
  const HWND hwnd = to_hwnd(window);
  WINDOWPLACEMENT wp{};
  // SetWindowPlacement fails unless the length is set.
  wp.length = sizeof wp;  // 44
  wp.flags = 0;
  wp.showCmd = static_cast<UINT>(show);
  wp.ptMinPosition = {0, 0};
  wp.ptMaxPosition = {0, 0};
  wp.rcNormalPosition = {rect.left, rect.top, rect.right, rect.bottom};
  SetLastError(0);  // Wine's refusal below leaves the code untouched: start from none
  if (SetWindowPlacement(hwnd, &wp)) return {};
  const DWORD code = GetLastError();
  // Code 0 on a window of this process or on a gone one falls through to the general error.
  if (code == 0 && other_process(hwnd)) return place_by_position(hwnd, rect, show);
  if (code == ERROR_ACCESS_DENIED) return placement_fail(PlacementError::elevated_window());
  return placement_fail(PlacementError::other(error_from_code(code).message));
}

void WinDesktop::stack_window(WindowHandle window, WindowHandle insert_after) {
  // kInsertTop, kInsertTopmost and kInsertNotopmost carry the bits of HWND_TOP (0),
  // HWND_TOPMOST (-1) and HWND_NOTOPMOST (-2).
  SetWindowPos(to_hwnd(window), to_hwnd(insert_after), 0, 0, 0, 0,
               SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void WinDesktop::set_foreground(WindowHandle window) { SetForegroundWindow(to_hwnd(window)); }

void WinDesktop::sleep_ms(std::uint64_t ms) { Sleep(static_cast<DWORD>(ms)); }

// The 64-bit count does not wrap after 49.7 days as the 32-bit one does.
std::uint64_t WinDesktop::now_ms() { return GetTickCount64(); }

}  // namespace corvella::win
