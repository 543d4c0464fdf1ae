/*
 * Forwards the Desktop interface to the free functions of this namespace and to direct Win32
 * calls, and gives fixed empty answers for the listings and names it does not look up. It keeps no
 * state, so each query sees the desktop as it is at that moment. Placement is the one operation
 * with two paths: SetWindowPlacement first, then place_by_position if that refuses another
 * process's window without an error code.
 */
#pragma once
// A Desktop over the real Win32 calls for the restore tests: the probe's window and monitor
// listings, the shell starts of win/shell, and the placement, stacking, focus and close calls
// the restore makes. Header-only; only the Windows tests use it.

#include <windows.h>

#include <chrono>
#include <thread>

#include "desktop/desktop.hpp"
#include "win/process/probes.hpp"
#include "win/shell/shell_execute.hpp"
#include "win/windows/monitors.hpp"
#include "win/windows/windows.hpp"

namespace corvella::win {

class LiveDesktop : public Desktop {
 public:
  std::vector<Monitor> monitors() override { return enum_monitors(); }
  std::vector<WindowInfo> windows() override { return list_windows(); }
  std::vector<ProcessEntry> processes() override { return {}; }
  std::vector<ExplorerWindow> explorer_windows() override { return {}; }
  std::vector<ConsoleOwner> console_owners() override { return {}; }
  WindowHandle foreground_window() override { return to_handle(GetForegroundWindow()); }
  WindowHandle last_foreground() override { return kNoWindow; }
  ProbeResult<std::string> process_cwd(std::uint32_t pid) override {
    // The win:: prefix is needed: the bare name would find this member and call itself without
    // end.
    return win::process_cwd(pid);
  }
  ProbeResult<std::string> process_command_line(std::uint32_t pid) override {
    return win::process_command_line(pid);
  }
  ProcessElevation process_elevation(std::uint32_t pid) override {
    return win::process_elevation(pid);
  }
  std::optional<std::string> window_app_id(WindowHandle w) override {
    return win::window_app_id(to_hwnd(w));
  }
  std::optional<std::string> store_app_name(const std::string&) override { return std::nullopt; }
  std::string own_exe_path() override { return {}; }
  std::uint32_t own_pid() override { return GetCurrentProcessId(); }
  // A token that cannot be read counts as not elevated.
  bool is_elevated() override { return own_process_elevated().value_or(false); }
  std::optional<std::string> default_browser() override { return win::default_browser(); }

  Status start(const LaunchSpec& spec, bool admin) override { return start_spec(spec, admin); }
  bool close_window(WindowHandle w) override {
    // True means the message was queued, not that the window closed; the program may still ignore
    // it.
    return PostMessageW(to_hwnd(w), WM_CLOSE, 0, 0) != 0;
  }
  Status set_window_placement(WindowHandle w, const WorkspaceRect& r, ShowCommand show) override {
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    p.showCmd = static_cast<UINT>(show);
    p.rcNormalPosition = {r.left, r.top, r.right, r.bottom};
    // Cleared so that a zero read after a failure comes from this call and not from an earlier
    // one; the fallback below depends on it.
    SetLastError(0);
    if (SetWindowPlacement(to_hwnd(w), &p)) return {};
    const DWORD e = GetLastError();
    if (e == 0 && other_process(to_hwnd(w))) return place_by_position(to_hwnd(w), r, show);
    if (e == ERROR_ACCESS_DENIED) return fail("elevated window");
    return fail("SetWindowPlacement failed (os error " + std::to_string(e) + ")");
  }
  // Wine's SetWindowPlacement refuses windows of other processes (FALSE, last error 0); the
  // same result through ShowWindow and SetWindowPos, which do cross processes there.
  static bool other_process(HWND h) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    return pid != 0 && pid != GetCurrentProcessId();
  }
  // Workspace coordinates start at the work area, SetWindowPos takes screen ones. With a 40 pixel
  // taskbar on top of the primary monitor, dy is 40 and a top of 100 becomes 140.
  static Status place_by_position(HWND h, const WorkspaceRect& r, ShowCommand show) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
    const int dx = mi.rcWork.left - mi.rcMonitor.left;
    const int dy = mi.rcWork.top - mi.rcMonitor.top;
    // Restored first, so that the new rectangle applies to the normal state and not to the
    // maximized or minimized one.
    if (IsIconic(h) || IsZoomed(h)) ShowWindow(h, SW_SHOWNOACTIVATE);
    if (!SetWindowPos(h, nullptr, r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top,
                      SWP_NOZORDER | SWP_NOACTIVATE)) {
      return fail("SetWindowPos failed (os error " + std::to_string(GetLastError()) + ")");
    }
    // Done after the move, so the rectangle just set is the one the window later returns to.
    if (show == ShowCommand::Maximized) ShowWindow(h, SW_MAXIMIZE);
    if (show == ShowCommand::Minimized) ShowWindow(h, SW_SHOWMINNOACTIVE);
    return {};
  }

  void stack_window(WindowHandle w, WindowHandle after) override {
    // Puts w directly below after; the flags make the zero position and size ignored.
    SetWindowPos(to_hwnd(w), to_hwnd(after), 0, 0, 0, 0,
                 SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  }
  // Windows may refuse the change, and that is not reported; foreground_window tells the outcome.
  void set_foreground(WindowHandle w) override { SetForegroundWindow(to_hwnd(w)); }
  void sleep_ms(std::uint64_t ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  // Milliseconds since system start, useful for differences only.
  std::uint64_t now_ms() override { return GetTickCount64(); }
};

}  // namespace corvella::win
