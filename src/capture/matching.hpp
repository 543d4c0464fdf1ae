#pragma once
// Which open window belongs to which workspace item, and the shell tests that capture uses to
// recognise consoles and the shells that Windows Terminal hosts.
//
// Comparisons everywhere: class names whole and case-sensitive; paths, file names, folders,
// directories and app ids with equal length after ASCII lower-casing (A to Z only); a title
// is searched for another text as a case-sensitive byte substring (empty text is in every
// title). The rules only read: ClaimedWindows is the caller's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "desktop/desktop.hpp"
#include "model/model.hpp"

namespace corvella {

inline constexpr std::string_view kConsoleWindowClass = "ConsoleWindowClass";
inline constexpr std::string_view kStoreFrameClass = "ApplicationFrameWindow";
inline constexpr std::string_view kTerminalExe = "WindowsTerminal.exe";

// The windows a restore or refresh has already given to items. The caller adds every window
// it accepts to `all`, and a console item's window to `console` too.
struct ClaimedWindows {
  std::unordered_set<WindowHandle> all;
  std::unordered_set<WindowHandle> console;

  void claim(WindowHandle window, ItemKind kind) {
    all.insert(window);
    if (kind == ItemKind::Console) console.insert(window);
  }
};

// A shell process with its kind.
struct ShellProcess {
  ProcessEntry process;
  ShellKind kind = ShellKind::Cmd;
  friend bool operator==(const ShellProcess&, const ShellProcess&) = default;
};

// The part after the last "\" or "/"; the whole text without either; empty after a final one.
std::string_view file_name(std::string_view path);
// cmd.exe, powershell.exe, pwsh.exe, wsl.exe (any ASCII case); none for anything else.
std::optional<ShellKind> shell_kind(std::string_view image_path);
// The shell behind a classic console window: its own process, its parent, or its first child.
std::optional<ShellProcess> console_shell(const WindowInfo& window,
                                          const std::vector<ProcessEntry>& processes);
// Whether `process` is a shell of kind `shell` whose current directory is `cwd`.
bool console_matches(ShellKind shell, std::string_view cwd, const ProcessEntry& process,
                     Desktop& desktop);
// Shells without a console window of their own whose parent is Windows Terminal, Explorer or
// this program, or has ended. A shell whose parent has ended counts only when it runs in this
// program's own session (`own_session`), so that an orphan of another logon is never taken.
std::vector<ShellProcess> terminal_hosted_shells(const std::vector<WindowInfo>& windows,
                                                 const std::vector<ProcessEntry>& processes,
                                                 std::string_view own_exe_path,
                                                 std::uint32_t own_session);
// The same with the program's own path and session read from the desktop.
std::vector<ShellProcess> terminal_hosted_shells(const std::vector<WindowInfo>& windows,
                                                 const std::vector<ProcessEntry>& processes,
                                                 Desktop& desktop);

// The first unclaimed window of program `exe` whose title holds `title_match` (when present).
// An empty `exe` matches nothing.
std::optional<WindowHandle> match_app_window(std::string_view exe,
                                             const std::optional<std::string>& title_match,
                                             const std::vector<WindowInfo>& windows,
                                             const ClaimedWindows& claimed);
// A Store frame of `app_id`; the app id is read only after the class and title passed.
bool match_store_window(const WindowInfo& window, std::string_view app_id,
                        const std::optional<std::string>& title_match, Desktop& desktop);

// The open window that `item` may take over; none for url and terminal items. A file item
// whose path has no file name matches nothing; one whose file is named first by a window of
// unreadable program path (an elevated program) takes such a window that names the file. A
// folder item takes only an Explorer frame that is among `windows`.
std::optional<WindowHandle> match_existing_window(const Item& item,
                                                  const std::vector<WindowInfo>& windows,
                                                  Desktop& desktop, ProbeCache& cache,
                                                  const ClaimedWindows& claimed);
// Whether a newly appeared window is `item`'s window. `browser` is the default browser's
// path. An empty program path, file stem or browser path matches nothing.
bool match_new_window(const Item& item, const WindowInfo& window,
                      const std::optional<std::string>& browser, Desktop& desktop,
                      ProbeCache& cache);

// The file stem for new-window titles: the name before its last "." unless that "." starts it.
std::string_view file_stem(std::string_view name);

}  // namespace corvella
