#pragma once
// The one seam between capture, refresh and restore and the live desktop.
//
// Everything here is portable: window handles are plain integers, records are plain values.
// The Windows implementation (WinDesktop, src/win/desktop) gathers these facts from the
// Win32 API; the fake (tests/support) serves them from memory with a virtual clock.
//
// Snapshots (`processes`, `explorer_windows`) are taken through a ProbeCache with the free
// functions `list_windows`, `list_processes` and `list_explorer_windows` below, never by
// calling the Desktop methods directly: the cache decides when a snapshot is fresh.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "model/coordinates.hpp"
#include "model/model.hpp"

namespace corvella {

// A top-level window handle as an integer (the HWND's bits). 0 is no window.
using WindowHandle = std::uint64_t;
inline constexpr WindowHandle kNoWindow = 0;
// The insert-after values of SetWindowPos that the stacking pass uses.
inline constexpr WindowHandle kInsertTop = 0;                           // HWND_TOP
inline constexpr WindowHandle kInsertTopmost = ~WindowHandle{0};        // HWND_TOPMOST, (HWND)-1
inline constexpr WindowHandle kInsertNotopmost = ~WindowHandle{0} - 1;  // HWND_NOTOPMOST, (HWND)-2

// One listed top-level window, in the order `list_windows` gives: z-order, top first.
struct WindowInfo {
  std::string title;       // never empty
  std::string class_name;  // the window class, compared whole and case-sensitive
  std::string exe;         // image path of the owning process; empty when unreadable
  std::string monitor;     // id of the nearest monitor; empty when unreadable
  WindowHandle hwnd = kNoWindow;
  ScreenRect rect;  // restored (normal) position
  std::uint32_t pid = 0;
  bool topmost = false;
  WindowState state = WindowState::Normal;
  friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

// One process of the snapshot, in snapshot order.
struct ProcessEntry {
  std::string exe;            // full image path; empty when the process cannot be read
  std::uint64_t created = 0;  // FILETIME ticks (100 ns since 1601); 0 when unknown
  std::uint32_t pid = 0;
  std::uint32_t parent_pid = 0;
  std::uint32_t session = 0;  // Windows session id (ProcessIdToSessionId); 0 when unknown
  friend bool operator==(const ProcessEntry&, const ProcessEntry&) = default;
};

// One folder shown by an Explorer window; a frame with several tabs gives one entry a tab.
struct ExplorerWindow {
  std::string path;
  WindowHandle hwnd = kNoWindow;
  friend bool operator==(const ExplorerWindow&, const ExplorerWindow&) = default;
};

// A process probe's failure.
struct ProbeError {
  enum class Kind : std::uint8_t { AccessDenied, Gone, Other };
  Kind kind = Kind::Other;
  std::string text;  // only for Other: "32-bit process", "NTSTATUS 0x...", a system message

  static ProbeError access_denied() { return {Kind::AccessDenied, {}}; }
  static ProbeError gone() { return {Kind::Gone, {}}; }
  static ProbeError other(std::string t) { return {Kind::Other, std::move(t)}; }
  friend bool operator==(const ProbeError&, const ProbeError&) = default;
};

// "access denied", "process is gone", or the text of Other unchanged.
std::string probe_error_text(const ProbeError& e);

inline Unexpected<ProbeError> probe_fail(ProbeError e) { return {std::move(e)}; }

template <class T>
using ProbeResult = Result<T, ProbeError>;

// A window placement's failure.
struct PlacementError {
  enum class Kind : std::uint8_t { ElevatedWindow, Other };
  Kind kind = Kind::Other;
  std::string text;  // only for Other: the system's message

  // Access denied: the window belongs to a program with higher rights than this one.
  static PlacementError elevated_window() { return {Kind::ElevatedWindow, {}}; }
  static PlacementError other(std::string t) { return {Kind::Other, std::move(t)}; }
  friend bool operator==(const PlacementError&, const PlacementError&) = default;
};

// "elevated window", or the text of Other unchanged.
std::string placement_error_text(const PlacementError& e);

inline Unexpected<PlacementError> placement_fail(PlacementError e) { return {std::move(e)}; }

using PlacementStatus = Result<void, PlacementError>;

// The rights a start asks for: `Required` goes through "runas" (an admin item); `Ordinary`
// is the desktop's own rights, also when this program runs elevated.
enum class Elevation : std::uint8_t { Ordinary, Required };

// What the elevation probe of another process found. Capture decides what each means
// (a token it may not open belongs to an elevated program; a process it cannot open does not
// count as elevated).
enum class ProcessElevation : std::uint8_t {
  Elevated,
  NotElevated,
  TokenAccessDenied,  // the process opened, its token did not (E_ACCESSDENIED)
  TokenError,         // any other failure of the token query
  NotOpened,          // OpenProcess with query rights failed
};

// Where the program of a start request lies. `Named`: `file` goes to the shell as it stands
// (a full path, a document, a URL, or a program the shell finds by its name, as wt.exe and
// pwsh.exe). The others are programs of Windows itself, started by their full path in that
// system folder: this program runs elevated, often from a folder the user can write, and a
// program of the same name there, in the current folder or on the search path must never run.
enum class ProgramFolder : std::uint8_t {
  Named,
  Windows,            // GetSystemWindowsDirectoryW: explorer.exe
  System,             // GetSystemDirectoryW: cmd.exe, wsl.exe
  WindowsPowerShell,  // System\WindowsPowerShell1.0: powershell.exe
};

// One start request: the program, document or URL for the shell, one argument string, and
// an optional working directory (absent or empty: none is passed). With a system folder,
// `file` is the program's file name in it.
struct LaunchSpec {
  std::string file;
  std::string params;
  std::optional<std::string> cwd;
  ProgramFolder folder = ProgramFolder::Named;
  friend bool operator==(const LaunchSpec&, const LaunchSpec&) = default;
};

// The system folders as Windows reports them (the Windows folder and System32).
struct SystemFolders {
  std::string windows;
  std::string system;
};

// The path that is handed to the shell for `launch`: `file` itself for a named program, else
// the file name joined to its system folder. Empty when that folder is not known.
std::string program_path(const LaunchSpec& launch, const SystemFolders& folders);

// The show commands that placement uses (the SW_* values).
enum class ShowCommand : std::uint32_t { Normal = 1, Minimized = 2, Maximized = 3 };

// A PseudoConsoleWindow's process id and its owner (the terminal window showing the tab), in
// EnumWindows order over all top-level windows, visible or not.
struct ConsoleOwner {
  std::uint32_t pid = 0;
  WindowHandle owner = kNoWindow;
  friend bool operator==(const ConsoleOwner&, const ConsoleOwner&) = default;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // --- reads ---------------------------------------------------------------------------
  // The monitors connected now, in the system's order (the primary need not be first).
  virtual std::vector<Monitor> monitors() = 0;
  // The windows a user counts as open, z-order top first; never the program's own windows.
  // Empty when no monitor is connected. Use `list_windows` (it also resets the cache).
  virtual std::vector<WindowInfo> windows() = 0;
  // Fresh snapshots; use `list_processes` / `list_explorer_windows` with a ProbeCache.
  virtual std::vector<ProcessEntry> processes() = 0;
  virtual std::vector<ExplorerWindow> explorer_windows() = 0;
  // Every PseudoConsoleWindow with an owner and a process id, in enumeration order.
  virtual std::vector<ConsoleOwner> console_owners() = 0;

  // GetForegroundWindow; kNoWindow when none.
  virtual WindowHandle foreground_window() = 0;
  // LAST_FOREGROUND: the last window of another program that came to the front; 0 for none.
  virtual WindowHandle last_foreground() = 0;

  virtual ProbeResult<std::string> process_cwd(std::uint32_t pid) = 0;
  virtual ProbeResult<std::string> process_command_line(std::uint32_t pid) = 0;
  virtual ProcessElevation process_elevation(std::uint32_t pid) = 0;
  // The AppUserModelID of a window, trimmed; none when absent or blank.
  virtual std::optional<std::string> window_app_id(WindowHandle window) = 0;
  // The display name of an installed Store app ("shell:AppsFolder\{id}"), untrimmed; none
  // when it cannot be read, is not valid text or is blank after trimming.
  virtual std::optional<std::string> store_app_name(const std::string& app_id) = 0;

  // The running program's own image path (empty when unreadable) and process id.
  virtual std::string own_exe_path() = 0;
  virtual std::uint32_t own_pid() = 0;
  // This program's Windows session id (ProcessIdToSessionId of its own process).
  virtual std::uint32_t own_session() { return 0; }
  // Whether this program runs elevated.
  virtual bool is_elevated() = 0;
  // The full path of the program registered for "http"; none when there is none.
  virtual std::optional<std::string> default_browser() = 0;
  // The full path of the program that opens files of this extension (".txt"); none when
  // there is none or it cannot be read.
  virtual std::optional<std::string> associated_program(const std::string& extension) = 0;

  // --- actions -------------------------------------------------------------------------
  // Starts through the shell with the elevation rule of the launch layer (runas for
  // Required, the desktop's own rights for Ordinary when this program is elevated), a program
  // of a system folder by its full path (`program_path`).
  virtual Status start(const LaunchSpec& launch, Elevation elevation) = 0;
  // Posts WM_CLOSE once; false when posting failed (callers ignore it).
  virtual bool close_window(WindowHandle window) = 0;
  // SetWindowPlacement with flags 0 and this show command. Access denied fails as an
  // elevated window, anything else with the system's message.
  virtual PlacementStatus set_window_placement(WindowHandle window, const WorkspaceRect& rect,
                                               ShowCommand show) = 0;
  // SetWindowPos(window, insert_after, 0,0,0,0, SWP_NOACTIVATE|SWP_NOMOVE|SWP_NOSIZE).
  // insert_after is a window, kInsertTop, kInsertTopmost or kInsertNotopmost. Failures are
  // ignored.
  virtual void stack_window(WindowHandle window, WindowHandle insert_after) = 0;
  // SetForegroundWindow; the result is ignored.
  virtual void set_foreground(WindowHandle window) = 0;

  // --- time ----------------------------------------------------------------------------
  virtual void sleep_ms(std::uint64_t ms) = 0;
  // Milliseconds on a steady clock (virtual in the fake).
  virtual std::uint64_t now_ms() = 0;
};

// The snapshots of one capture, refresh or restore. Both lists are absent when the cache is
// made and after every `list_windows`; the first ask fills a list, and it is not refreshed
// (not even when it came out empty) until the next `list_windows`. One thread only.
struct ProbeCache {
  std::optional<std::vector<ProcessEntry>> processes;
  std::optional<std::vector<ExplorerWindow>> explorer_windows;
};

// Lists the windows and makes both snapshots of the cache absent.
std::vector<WindowInfo> list_windows(Desktop& desktop, ProbeCache& cache);
// Copies of the cached snapshots, taken first when absent.
std::vector<ProcessEntry> list_processes(Desktop& desktop, ProbeCache& cache);
std::vector<ExplorerWindow> list_explorer_windows(Desktop& desktop, ProbeCache& cache);

// The foreground window for capture and refresh: LAST_FOREGROUND, else GetForegroundWindow.
WindowHandle remembered_foreground(Desktop& desktop);

}  // namespace corvella
