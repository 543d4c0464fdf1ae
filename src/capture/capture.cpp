/*
 * Takes a snapshot of the desktop as a list of items to restore. Capture::run first reads the
 * monitors, windows, foreground window, processes and console owners, then sorts each window by
 * kind into Store app, folder, terminal, console or plain program. Each kind has its own method,
 * and what cannot be captured is recorded as skipped. Terminals and consoles both go through
 * probe_console, which finds a shell's directory and command. Programs with several windows are
 * marked last, since that needs the full list of items.
 */
#include "capture/capture.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "base/text.hpp"
#include "capture/matching.hpp"
#include "capture/shell_source.hpp"
#include "wsl/strings.hpp"

namespace corvella {
namespace {

// An unknown id falls back to primary_or_first. The result points into the given vector, which
// must not change while the pointer is in use.
const Monitor* choose_monitor(const std::vector<Monitor>& monitors, std::string_view id) {
  for (const Monitor& m : monitors)
    if (m.id == id) return &m;
  return primary_or_first(monitors);
}

bool admin_flag(Desktop& desktop, std::uint32_t pid) {
  switch (desktop.process_elevation(pid)) {
    case ProcessElevation::Elevated:
    case ProcessElevation::TokenAccessDenied:  // only an elevated program's token is closed to us
      return true;
    case ProcessElevation::NotElevated:
    // A failure that does not prove elevation counts as not elevated.
    case ProcessElevation::TokenError:
    case ProcessElevation::NotOpened:
      return false;
  }
  return false;
}

// One capture's working state.
class Capture {
 public:
  Capture(Desktop& desktop, WslRunner& runner) : desktop_(desktop), host_(desktop, runner) {}

  CaptureResult run() {
    result_.monitors = desktop_.monitors();
    std::vector<WindowInfo> windows = list_windows(desktop_, cache_);
    foreground_ = remembered_foreground(desktop_);
    processes_ = list_processes(desktop_, cache_);
    // Must be filled before the windows are walked, because capture_terminal picks a window's tabs
    // by it.
    for (const ConsoleOwner& c : desktop_.console_owners()) console_owner_[c.pid] = c.owner;

    for (const WindowInfo& w : windows) capture_window(w, windows);
    mark_duplicates();
    // Moves the result out, so a Capture is good for one run; capture_desktop makes a new one for
    // each call.
    return std::move(result_);
  }

 private:
  void note(std::string text) { result_.skipped.push_back(std::move(text)); }

  void capture_window(const WindowInfo& w, const std::vector<WindowInfo>& windows) {
    // A window without a program path is treated as belonging to an elevated program: it is noted
    // by title, and needs_admin tells the caller that a capture with more rights could get
    // further.
    if (w.exe.empty()) {
      note(fmt::format("Elevated window skipped: {}", w.title));
      result_.needs_admin = true;
      return;
    }
    std::optional<std::string> app_id;
    if (w.class_name == kStoreFrameClass) {
      app_id = desktop_.window_app_id(w.hwnd);
      if (!app_id) {
        result_.store_skipped.push_back(w.title);
        return;
      }
    }
    const Monitor* monitor = choose_monitor(result_.monitors, w.monitor);
    if (!monitor) {
      note(fmt::format("No monitor found: {}", w.title));
      return;
    }
    Placement placement;
    placement.monitor = monitor->id;
    placement.rect = to_monitor_rect(w.rect, *monitor);
    placement.state = w.state;
    placement.z = z_;
    placement.topmost = w.topmost;
    placement.focused = w.hwnd == foreground_;
    placement.admin = admin_of(w.pid);

    std::size_t before = result_.items.size();
    // The first match wins, and capture_app takes whatever no earlier test has claimed.
    if (app_id) {
      capture_store(w, *app_id, placement);
    } else if (w.class_name == "CabinetWClass") {
      capture_folders(w, placement);
    } else if (equals_ascii_ci(file_name(w.exe), kTerminalExe)) {
      capture_terminal(w, windows, placement);
    } else if (auto shell = console_shell(w, processes_)) {
      capture_console(w, *shell, placement);
    } else {
      capture_app(w, placement);
    }
    // Counts windows that gave at least one item. Skipped windows leave no gap, and all folders of
    // one Explorer frame share one z: a frame with three folders gets 0 three times and the next
    // window gets 1.
    if (result_.items.size() > before) ++z_;
  }

  void capture_store(const WindowInfo& w, const std::string& app_id, Placement placement) {
    std::string name = desktop_.store_app_name(app_id).value_or(w.title);
    placement.admin = false;  // Store apps start through the shell, never elevated
    add(Item::Store{app_id, std::move(name), std::nullopt}, placement);
  }

  void capture_folders(const WindowInfo& w, const Placement& placement) {
    bool any = false;
    // Taken at the first Explorer frame: the shell's window collection is slow to build (and
    // slower still to fail), and a desktop without Explorer frames never needs it.
    if (!explorer_) explorer_ = list_explorer_windows(desktop_, cache_);
    for (const ExplorerWindow& e : *explorer_) {
      // One frame can have several entries, and each becomes a folder item with the same
      // placement.
      if (e.hwnd != w.hwnd) continue;
      add(Item::Folder{e.path}, placement);
      any = true;
    }
    if (!any) note(fmt::format("Explorer window with no folder path: {}", w.title));
  }

  void capture_terminal(const WindowInfo& w, const std::vector<WindowInfo>& windows,
                        const Placement& placement) {
    std::vector<ShellProcess> candidates;
    for (const ProcessEntry& p : processes_) {
      auto owner = console_owner_.find(p.pid);
      // Only shells whose console belongs to this very window become its tabs, so two terminal
      // windows do not get each other's shells.
      if (owner == console_owner_.end() || owner->second != w.hwnd) continue;
      if (auto kind = shell_kind(p.exe)) candidates.push_back({p, *kind});
    }
    // Shells without a pseudo-console window of their own go to the first terminal window.
    if (!first_terminal_done_) {
      // A shell with a known owner is left out here: it was either added above or belongs to
      // another window.
      for (ShellProcess& s : terminal_hosted_shells(windows, processes_, desktop_))
        if (!console_owner_.contains(s.process.pid)) candidates.push_back(std::move(s));
    }
    // Creation order is the order in which the tabs were opened.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const ShellProcess& a, const ShellProcess& b) {
                       return a.process.created < b.process.created;
                     });
    Item::Terminal terminal;
    for (const ShellProcess& s : candidates) {
      auto tab = probe_console(s.process.created, s.process.pid, s.kind, processes_, wsl_, desktop_,
                               host_);
      if (tab.ok()) {
        terminal.tabs.push_back(std::move(tab).value());
      } else {
        note(fmt::format("Terminal tab skipped ({}): {}", probe_error_text(tab.error()), w.title));
        if (tab.error().kind == ProbeError::Kind::AccessDenied) result_.needs_admin = true;
      }
    }
    // Added even when no tab could be read, so the window and its placement are kept.
    add(std::move(terminal), placement);
    first_terminal_done_ = true;
  }

  void capture_console(const WindowInfo& w, const ShellProcess& shell, const Placement& placement) {
    auto tab = probe_console(shell.process.created, shell.process.pid, shell.kind, processes_, wsl_,
                             desktop_, host_);
    if (!tab.ok()) {
      note(fmt::format("Console skipped ({}): {}", probe_error_text(tab.error()), w.title));
      if (tab.error().kind == ProbeError::Kind::AccessDenied) result_.needs_admin = true;
      return;
    }
    TerminalTab t = std::move(tab).value();
    // The shell comes from the tab, not from the parameter: when a shell runs WSL as its child,
    // probe_console can answer with the tab of that child.
    add(Item::Console{t.shell, std::move(t.cwd), std::move(t.command)}, placement);
  }

  void capture_app(const WindowInfo& w, const Placement& placement) {
    std::string args = args_of(w.pid);
    // Must come before add: the current size is the index the new item is about to get. An index
    // stays valid while items grows, where a pointer could dangle.
    app_titles_.push_back({result_.items.size(), w.title});
    add(Item::App{w.exe, std::move(args), std::nullopt}, placement);
  }

  // A program's windows share one process: its elevation and command line are read once.
  bool admin_of(std::uint32_t pid) {
    auto [it, fresh] = admin_by_pid_.try_emplace(pid, false);
    if (fresh) it->second = admin_flag(desktop_, pid);
    return it->second;
  }
  const std::string& args_of(std::uint32_t pid) {
    auto [it, fresh] = args_by_pid_.try_emplace(pid);
    // A failed read leaves the empty string in the map, so it is not tried again for the program's
    // other windows.
    if (fresh) {
      auto line = desktop_.process_command_line(pid);
      if (line.ok()) it->second = command_args(*line);
    }
    return it->second;
  }

  void add(Item::Kind kind, const Placement& placement) {
    result_.items.push_back(Item{std::move(kind), placement});
  }

  // Several windows of one program can only be told apart by their titles on restore.
  void mark_duplicates() {
    // The first pass counts paths without regard to ASCII case, so C:\A.exe and c:\a.EXE count as
    // 2 and both get their titles. A program with one window keeps title_match unset.
    std::unordered_map<std::string, int> count;
    for (const auto& [index, title] : app_titles_)
      ++count[ascii_lower(std::get<Item::App>(result_.items[index].kind).exe)];
    for (const auto& [index, title] : app_titles_) {
      auto& app = std::get<Item::App>(result_.items[index].kind);
      if (count[ascii_lower(app.exe)] > 1) app.title_match = title;
    }
  }

  Desktop& desktop_;
  DesktopWslHost host_;
  ProbeCache cache_;
  WslProbeCache wsl_;
  CaptureResult result_;
  WindowHandle foreground_ = kNoWindow;
  std::vector<ProcessEntry> processes_;
  // Unset until the first Explorer frame. An empty list counts as looked up and is not built
  // again.
  std::optional<std::vector<ExplorerWindow>> explorer_;
  std::unordered_map<std::uint32_t, WindowHandle> console_owner_;
  std::uint32_t z_ = 0;
  bool first_terminal_done_ = false;
  std::vector<std::pair<std::size_t, std::string>> app_titles_;
  std::unordered_map<std::uint32_t, bool> admin_by_pid_;
  std::unordered_map<std::uint32_t, std::string> args_by_pid_;
};

}  // namespace

// The reason for a failure is dropped; the caller just learns that there is no command line.
std::optional<std::string> DesktopWslHost::command_line(std::uint32_t pid) {
  auto line = desktop_.process_command_line(pid);
  if (!line.ok()) return std::nullopt;
  return std::move(line).value();
}

std::optional<std::string> DesktopWslHost::run_probe(const std::optional<std::string>& distro,
                                                     std::string_view script) {
  return runner_.run(distro, script);
}

std::uint64_t DesktopWslHost::system_time() { return runner_.system_time(); }

CaptureResult capture_desktop(Desktop& desktop, WslRunner& wsl) {
  return Capture(desktop, wsl).run();
}

// conhost.exe and OpenConsole.exe host the console itself, so as children of a shell they are not
// what the shell is running.
bool is_console_child(std::uint32_t parent_pid, const ProcessEntry& process) {
  if (process.parent_pid != parent_pid) return false;
  std::string_view name = file_name(process.exe);
  return !equals_ascii_ci(name, "conhost.exe") && !equals_ascii_ci(name, "OpenConsole.exe");
}

// Tries the most telling source first: a WSL probe, then the directory and command of the newest
// child, then the shell's own directory with no command. It fails only when the last directory it
// can ask for cannot be read.
ProbeResult<TerminalTab> probe_console(std::uint64_t created, std::uint32_t pid, ShellKind shell,
                                       const std::vector<ProcessEntry>& processes,
                                       WslProbeCache& wsl, Desktop& desktop, WslHost& host) {
  // The newest child. Process ids are reused, so a "child" that is older than its host is
  // the orphan of an earlier process with the same id, not something the console runs.
  const ProcessEntry* child = nullptr;
  for (const ProcessEntry& p : processes) {
    if (!is_console_child(pid, p)) continue;
    // With a host created at 100 and children at 90, 120 and 150, the one at 90 is dropped and 150
    // is chosen. A time of 0 on either side rules the child out, since its age cannot be compared.
    if (created == 0 || p.created == 0 || p.created < created) continue;
    if (!child || p.created >= child->created) child = &p;
  }

  if (shell == ShellKind::Wsl) {
    // Without an answer from the probe, the tab falls back to the directory of the Windows process
    // and has no command.
    if (auto tab = probe_wsl(wsl, created, pid, host)) return *tab;
    auto cwd = desktop.process_cwd(pid);
    if (!cwd.ok()) return probe_fail(cwd.error());
    return TerminalTab{ShellKind::Wsl, std::move(cwd).value(), ""};
  }

  if (child) {
    if (shell_kind(child->exe) == ShellKind::Wsl)
      if (auto tab = probe_wsl(wsl, child->created, child->pid, host)) return *tab;
    auto cwd = desktop.process_cwd(child->pid);
    if (!cwd.ok()) {
      // The child's directory may be unreadable while the shell's is not, so the shell's stands in
      // and the child's command is still used.
      cwd = desktop.process_cwd(pid);
      if (!cwd.ok()) return probe_fail(cwd.error());
    }
    auto line = desktop.process_command_line(child->pid);
    std::string command = line.ok() ? shell_source(shell, *line) : std::string();
    return TerminalTab{shell, std::move(cwd).value(), std::move(command)};
  }

  auto cwd = desktop.process_cwd(pid);
  if (!cwd.ok()) return probe_fail(cwd.error());
  return TerminalTab{shell, std::move(cwd).value(), ""};
}

// Drops the program from a command line and returns the rest unchanged: "C:\a b\x.exe" -n "1 2"
// gives -n "1 2". Quotes around the program protect the space in its path. An empty line, a
// program alone or a quote that is never closed gives an empty string.
std::string command_args(std::string_view line) {
  std::size_t at = 0;
  while (std::size_t n = text::white_space_at(line, at)) at += n;
  if (at == line.size()) return {};
  if (line[at] == '"') {
    std::size_t close = line.find('"', at + 1);
    if (close == std::string_view::npos) return {};
    at = close + 1;
  } else {
    while (at < line.size() && text::white_space_at(line, at) == 0) ++at;
    if (at == line.size()) return {};
  }
  while (std::size_t n = text::white_space_at(line, at)) at += n;
  return std::string(line.substr(at));
}

}  // namespace corvella
