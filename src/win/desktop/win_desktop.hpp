/*
 * Gives the rest of the program the live desktop behind the Desktop interface, with no fields, so
 * separate instances see the same system. Handles and pids from the list queries feed the calls on
 * one window or process. A window can close in between: close_window and set_window_placement tell
 * of it in their result, stack_window and set_foreground return nothing.
 */
#pragma once
// The Desktop interface on the real Windows API: the probes of win/windows, win/process and
// win/env, the starts of win/launch, and the window actions of restore.

#include "desktop/desktop.hpp"

namespace corvella::win {

class WinDesktop final : public Desktop {
 public:
  std::vector<Monitor> monitors() override;
  std::vector<WindowInfo> windows() override;
  std::vector<ProcessEntry> processes() override;
  std::vector<ExplorerWindow> explorer_windows() override;
  std::vector<ConsoleOwner> console_owners() override;
  WindowHandle foreground_window() override;
  WindowHandle last_foreground() override;
  ProbeResult<std::string> process_cwd(std::uint32_t pid) override;
  ProbeResult<std::string> process_command_line(std::uint32_t pid) override;
  ProcessElevation process_elevation(std::uint32_t pid) override;
  std::optional<std::string> window_app_id(WindowHandle window) override;
  std::optional<std::string> store_app_name(const std::string& app_id) override;
  std::string own_exe_path() override;
  std::uint32_t own_pid() override;
  std::uint32_t own_session() override;
  bool is_elevated() override;
  std::optional<std::string> default_browser() override;
  std::optional<std::string> associated_program(const std::string& extension) override;
  Status start(const LaunchSpec& launch, Elevation elevation) override;
  bool close_window(WindowHandle window) override;
  // `rect` holds left, top, right and bottom in workspace coordinates, not a position and size.
  PlacementStatus set_window_placement(WindowHandle window, const WorkspaceRect& rect,
                                       ShowCommand show) override;
  // `insert_after` is the window to end up above this one, or a kInsert constant.
  void stack_window(WindowHandle window, WindowHandle insert_after) override;
  void set_foreground(WindowHandle window) override;
  void sleep_ms(std::uint64_t ms) override;
  std::uint64_t now_ms() override;
};

}  // namespace corvella::win
