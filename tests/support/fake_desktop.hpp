#pragma once
// An in-memory desktop for the tests of capture, refresh and restore.
//
// The test fills the public members (they are what the reads answer), scripts events, runs
// the code under test and compares `log`. Time is virtual: it moves only by `sleep_ms` (and
// `advance`), and scripted events fire when the clock reaches them, in time order.
//
// Log lines (one per action, in call order; `log_ms` holds the clock at each):
//   "start {program path} | {params} | {cwd or -} admin={0|1}" (a system program with its
//   folder of `system_folders`)
//   "close {hwnd}"
//   "placement {hwnd} {left} {top} {right} {bottom} show={1|2|3}"
//   "stack {hwnd} after={top|topmost|notopmost|hwnd}"
//   "foreground {hwnd}"
// Sleeps are not logged; they go to `sleeps`.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/desktop.hpp"

namespace corvella {
// Readable failure messages for the records in GoogleTest.
void PrintTo(const WindowInfo& w, std::ostream* os);
void PrintTo(const ProcessEntry& p, std::ostream* os);
void PrintTo(const ExplorerWindow& e, std::ostream* os);
void PrintTo(const ProbeError& e, std::ostream* os);
void PrintTo(const LaunchSpec& s, std::ostream* os);
}  // namespace corvella

namespace corvella::testing {

class FakeDesktop : public Desktop {
 public:
  // What a start does. Starts are matched in the order scripted; each script is used once.
  struct StartScript {
    std::string file;                           // matched against the program path; empty: any
    std::optional<std::string> error = {};      // the start fails with this text
    std::uint64_t window_after_ms = 0;          // delay before the window appears
    std::optional<WindowInfo> window = {};      // appears on top of the z-order
    std::optional<ProcessEntry> process = {};   // joins the process list with the window
    std::vector<ExplorerWindow> explorer = {};  // join the Explorer list with the window
  };

  // --- what the reads answer -----------------------------------------------------------
  std::vector<Monitor> monitor_list;
  std::vector<WindowInfo> window_list;  // z-order, top first; already filtered
  std::vector<ProcessEntry> process_list;
  std::vector<ExplorerWindow> explorer_list;
  std::vector<ConsoleOwner> console_owner_list;
  WindowHandle foreground = kNoWindow;
  WindowHandle last_foreground_window = kNoWindow;
  std::map<std::uint32_t, ProbeResult<std::string>> cwds;           // missing: Gone
  std::map<std::uint32_t, ProbeResult<std::string>> command_lines;  // missing: Gone
  std::map<std::uint32_t, ProcessElevation> elevations;             // missing: NotElevated
  std::map<WindowHandle, std::string> app_ids;
  std::map<std::string, std::string> store_names;
  std::string exe_path = "C:\\Program Files\\Corvella\\corvella.exe";
  std::uint32_t pid = 4242;
  std::uint32_t session = 0;  // own_session(); ProcessEntry::session defaults to the same
  bool elevated = false;
  std::optional<std::string> browser;
  std::map<std::string, std::string> file_programs;  // by extension as asked (".txt")
  std::vector<std::string> association_queries;      // every associated_program asked
  SystemFolders system_folders{R"(C:\Windows)", R"(C:\Windows\System32)"};

  // --- scripted behaviour --------------------------------------------------------------
  std::set<WindowHandle> ignores_close;                     // WM_CLOSE does nothing
  std::map<WindowHandle, std::uint64_t> close_after_ms;     // closes this long after WM_CLOSE
  std::set<WindowHandle> close_post_fails;                  // PostMessageW fails
  std::map<WindowHandle, PlacementError> placement_errors;  // SetWindowPlacement fails so
  void script_start(StartScript script) { start_scripts_.push_back(std::move(script)); }
  // Runs `event` when the virtual clock reaches `at_ms` (at once if it has passed).
  void at(std::uint64_t at_ms, std::function<void(FakeDesktop&)> event);

  // --- what happened -------------------------------------------------------------------
  std::vector<std::string> log;
  std::vector<std::uint64_t> log_ms;
  std::vector<std::uint64_t> sleeps;
  int window_listings = 0;
  int process_snapshots = 0;
  int explorer_snapshots = 0;

  // Test helpers.
  void add_window(WindowInfo w) { window_list.insert(window_list.begin(), std::move(w)); }
  void remove_window(WindowHandle h);
  const WindowInfo* find_window(WindowHandle h) const;
  void advance(std::uint64_t ms);

  // --- Desktop -------------------------------------------------------------------------
  std::vector<Monitor> monitors() override { return monitor_list; }
  std::vector<WindowInfo> windows() override;
  std::vector<ProcessEntry> processes() override;
  std::vector<ExplorerWindow> explorer_windows() override;
  std::vector<ConsoleOwner> console_owners() override { return console_owner_list; }
  WindowHandle foreground_window() override { return foreground; }
  WindowHandle last_foreground() override { return last_foreground_window; }
  ProbeResult<std::string> process_cwd(std::uint32_t p) override;
  ProbeResult<std::string> process_command_line(std::uint32_t p) override;
  ProcessElevation process_elevation(std::uint32_t p) override;
  std::optional<std::string> window_app_id(WindowHandle window) override;
  std::optional<std::string> store_app_name(const std::string& app_id) override;
  std::string own_exe_path() override { return exe_path; }
  std::uint32_t own_pid() override { return pid; }
  std::uint32_t own_session() override { return session; }
  bool is_elevated() override { return elevated; }
  std::optional<std::string> default_browser() override { return browser; }
  std::optional<std::string> associated_program(const std::string& extension) override;
  Status start(const LaunchSpec& launch, Elevation elevation) override;
  bool close_window(WindowHandle window) override;
  PlacementStatus set_window_placement(WindowHandle window, const WorkspaceRect& rect,
                                       ShowCommand show) override;
  void stack_window(WindowHandle window, WindowHandle insert_after) override;
  void set_foreground(WindowHandle window) override;
  void sleep_ms(std::uint64_t ms) override;
  std::uint64_t now_ms() override { return clock_ms_; }

 private:
  struct Event {
    std::uint64_t at_ms;
    std::uint64_t seq;
    std::function<void(FakeDesktop&)> run;
  };
  void record(std::string line);
  void run_due_events();

  std::uint64_t clock_ms_ = 0;
  std::uint64_t next_seq_ = 0;
  std::vector<Event> events_;
  std::vector<StartScript> start_scripts_;
};

}  // namespace corvella::testing
