/*
 * Decides which open window an item can take over, and whether one given window fits an item. The
 * first goes through match_existing_window, which takes the first fitting window and passes over
 * claimed ones, except where one window can serve several items. It reads the claims but does not
 * add to them, so the caller has to record each result before asking for the next item. The second
 * goes through match_new_window, which knows no claims. Both find a console's shell with
 * console_shell, and the process and Explorer listings come through the caller's cache.
 */
#include "capture/matching.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace corvella {
namespace {

bool title_has(std::string_view title, std::string_view text) {
  return title.find(text) != std::string_view::npos;
}

bool title_passes(std::string_view title, const std::optional<std::string>& title_match) {
  return !title_match || title_has(title, *title_match);
}

const ProcessEntry* find_process(const std::vector<ProcessEntry>& processes, std::uint32_t pid) {
  for (const ProcessEntry& p : processes)
    if (p.pid == pid) return &p;
  return nullptr;
}

bool is_terminal(const WindowInfo& window) {
  return equals_ascii_ci(file_name(window.exe), kTerminalExe);
}

// Console windows come first, because there the shell can be tied to one exact window. Failing
// that, a matching shell without a console window proves only that some terminal hosts it, and a
// terminal window is then chosen by the claims.
std::optional<WindowHandle> match_console(const Item::Console& item,
                                          const std::vector<WindowInfo>& windows, Desktop& desktop,
                                          ProbeCache& cache, const ClaimedWindows& claimed) {
  std::vector<ProcessEntry> processes = list_processes(desktop, cache);
  for (const WindowInfo& w : windows) {
    if (claimed.all.contains(w.hwnd)) continue;
    if (auto shell = console_shell(w, processes);
        shell && console_matches(item.shell, item.cwd, shell->process, desktop))
      return w.hwnd;
  }
  bool hosted = false;
  for (const ShellProcess& s : terminal_hosted_shells(windows, processes, desktop)) {
    if (console_matches(item.shell, item.cwd, s.process, desktop)) {
      hosted = true;
      break;
    }
  }
  if (!hosted) return std::nullopt;
  // Any terminal window will do: which tab runs the shell cannot be seen from outside.
  for (const WindowInfo& w : windows)
    if (is_terminal(w) && !claimed.all.contains(w.hwnd)) return w.hwnd;
  // One terminal can hold the shells of several console items, so a terminal in claimed.console
  // may be given out again. With two matching cmd tabs in one window, the first item takes it in
  // the loop above and the second finds it here. A terminal that is only in claimed.all stays
  // barred.
  for (const WindowInfo& w : windows)
    if (is_terminal(w) && claimed.console.contains(w.hwnd)) return w.hwnd;
  return std::nullopt;
}

}  // namespace

// Both separators count. A path that ends in one gives an empty name, which callers have to check
// for.
std::string_view file_name(std::string_view path) {
  std::size_t at = path.find_last_of("\\/");
  return at == std::string_view::npos ? path : path.substr(at + 1);
}

// Only the last extension goes: report.tar.gz gives report.tar. A name whose only dot comes first,
// such as .profile, is kept whole, so the stem is not empty unless the name is.
std::string_view file_stem(std::string_view name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::optional<ShellKind> shell_kind(std::string_view image_path) {
  std::string_view name = file_name(image_path);
  if (equals_ascii_ci(name, "cmd.exe")) return ShellKind::Cmd;
  if (equals_ascii_ci(name, "powershell.exe")) return ShellKind::PowerShell;
  if (equals_ascii_ci(name, "pwsh.exe")) return ShellKind::Pwsh;
  if (equals_ascii_ci(name, "wsl.exe")) return ShellKind::Wsl;
  return std::nullopt;
}

// Tries the window's own process, then its parent, then its children, and the first shell found
// wins. The parent step covers a window owned by conhost.exe: owner 50 with parent 40, a cmd.exe,
// gives process 40 and Cmd.
std::optional<ShellProcess> console_shell(const WindowInfo& window,
                                          const std::vector<ProcessEntry>& processes) {
  if (window.class_name != kConsoleWindowClass) return std::nullopt;
  for (const ProcessEntry& p : processes)
    if (p.pid == window.pid)
      if (auto kind = shell_kind(p.exe)) return ShellProcess{p, *kind};
  if (const ProcessEntry* own = find_process(processes, window.pid)) {
    for (const ProcessEntry& p : processes)
      if (p.pid == own->parent_pid)
        if (auto kind = shell_kind(p.exe)) return ShellProcess{p, *kind};
  }
  for (const ProcessEntry& p : processes)
    if (p.parent_pid == window.pid)
      if (auto kind = shell_kind(p.exe)) return ShellProcess{p, *kind};
  return std::nullopt;
}

// The kind is compared first, so the directory is read just for shells of the right kind. A
// directory that cannot be read is no match.
bool console_matches(ShellKind shell, std::string_view cwd, const ProcessEntry& process,
                     Desktop& desktop) {
  auto kind = shell_kind(process.exe);
  if (!kind || *kind != shell) return false;
  auto dir = desktop.process_cwd(process.pid);
  return dir.ok() && equals_ascii_ci(*dir, cwd);
}

std::vector<ShellProcess> terminal_hosted_shells(const std::vector<WindowInfo>& windows,
                                                 const std::vector<ProcessEntry>& processes,
                                                 std::string_view own_exe_path,
                                                 std::uint32_t own_session) {
  // Shells that already have a console window of their own are collected first, since they cannot
  // be terminal tabs as well.
  std::unordered_set<std::uint32_t> with_console;
  for (const WindowInfo& w : windows)
    if (auto s = console_shell(w, processes)) with_console.insert(s->process.pid);
  std::string_view own_name = file_name(own_exe_path);

  std::vector<ShellProcess> out;
  for (const ProcessEntry& p : processes) {
    auto kind = shell_kind(p.exe);
    if (!kind || with_console.contains(p.pid)) continue;
    const ProcessEntry* parent = find_process(processes, p.parent_pid);
    bool hosting;
    if (!parent) {
      // With the parent gone, nothing names the host. The session check keeps out shells of other
      // sessions, such as those left by services.
      hosting = p.session == own_session;
    } else {
      std::string_view name = file_name(parent->exe);
      // A shell under any other parent, an editor for instance, is not counted. The test for an
      // empty own_name matters because a parent's path can be empty too, and two empty names would
      // compare equal.
      hosting = equals_ascii_ci(name, kTerminalExe) || equals_ascii_ci(name, "explorer.exe") ||
                (!own_name.empty() && equals_ascii_ci(name, own_name));
    }
    if (hosting) out.push_back({p, *kind});
  }
  return out;
}

std::vector<ShellProcess> terminal_hosted_shells(const std::vector<WindowInfo>& windows,
                                                 const std::vector<ProcessEntry>& processes,
                                                 Desktop& desktop) {
  return terminal_hosted_shells(windows, processes, desktop.own_exe_path(), desktop.own_session());
}

std::optional<WindowHandle> match_app_window(std::string_view exe,
                                             const std::optional<std::string>& title_match,
                                             const std::vector<WindowInfo>& windows,
                                             const ClaimedWindows& claimed) {
  // Elevated windows are listed with an empty path, and an empty exe would match them all.
  if (exe.empty()) return std::nullopt;
  for (const WindowInfo& w : windows)
    if (!claimed.all.contains(w.hwnd) && equals_ascii_ci(w.exe, exe) &&
        title_passes(w.title, title_match))
      return w.hwnd;
  return std::nullopt;
}

bool match_store_window(const WindowInfo& window, std::string_view app_id,
                        const std::optional<std::string>& title_match, Desktop& desktop) {
  if (window.class_name != kStoreFrameClass || !title_passes(window.title, title_match))
    return false;
  auto id = desktop.window_app_id(window.hwnd);
  return id && equals_ascii_ci(*id, app_id);
}

std::optional<WindowHandle> match_existing_window(const Item& item,
                                                  const std::vector<WindowInfo>& windows,
                                                  Desktop& desktop, ProbeCache& cache,
                                                  const ClaimedWindows& claimed) {
  if (const auto* app = std::get_if<Item::App>(&item.kind))
    return match_app_window(app->exe, app->title_match, windows, claimed);

  if (const auto* file = std::get_if<Item::File>(&item.kind)) {
    // An empty name is in every title: it would hand the item the top window of any program.
    std::string_view name = file_name(file->path);
    if (name.empty()) return std::nullopt;
    for (const WindowInfo& w : windows) {
      if (!title_has(w.title, name)) continue;
      // The titled window only names the program; the result may be another window of it. If the
      // top window showing the file is claimed, a free window of the same program that passes the
      // title match is returned.
      if (!w.exe.empty()) return match_app_window(w.exe, file->title_match, windows, claimed);
      // An elevated program's path cannot be read: no other window can be told to be of the
      // same program, but one whose title names the file shows it. Taking it over spares a
      // second copy of the document; placing it then reports the elevated window.
      for (const WindowInfo& e : windows)
        if (e.exe.empty() && !claimed.all.contains(e.hwnd) && title_has(e.title, name) &&
            title_passes(e.title, file->title_match))
          return e.hwnd;
      return std::nullopt;
    }
    return std::nullopt;
  }

  if (const auto* folder = std::get_if<Item::Folder>(&item.kind)) {
    // Only frames among the listed windows: a frame on another virtual desktop is cloaked and
    // not listed, and one opened since the listing is not in it either.
    std::unordered_set<WindowHandle> listed;
    for (const WindowInfo& w : windows) listed.insert(w.hwnd);
    std::optional<WindowHandle> first;
    for (const ExplorerWindow& e : list_explorer_windows(desktop, cache)) {
      if (!listed.contains(e.hwnd) || !equals_ascii_ci(e.path, folder->path)) continue;
      if (!claimed.all.contains(e.hwnd)) return e.hwnd;
      // A claimed frame is kept as a last resort, because one frame can show several folders in
      // tabs. After the item for C:\a has claimed the frame, the item for its tab C:\c still finds
      // it here.
      if (!first) first = e.hwnd;
    }
    return first;
  }

  if (const auto* console = std::get_if<Item::Console>(&item.kind))
    return match_console(*console, windows, desktop, cache, claimed);

  if (const auto* store = std::get_if<Item::Store>(&item.kind)) {
    for (const WindowInfo& w : windows)
      if (!claimed.all.contains(w.hwnd) &&
          match_store_window(w, store->app_id, store->title_match, desktop))
        return w.hwnd;
    return std::nullopt;
  }
  return std::nullopt;  // url and terminal items never take over an open window
}

bool match_new_window(const Item& item, const WindowInfo& window,
                      const std::optional<std::string>& browser, Desktop& desktop,
                      ProbeCache& cache) {
  switch (item.type()) {
    case ItemKind::App: {
      const auto& app = std::get<Item::App>(item.kind);
      return !app.exe.empty() && equals_ascii_ci(window.exe, app.exe) &&
             title_passes(window.title, app.title_match);
    }
    case ItemKind::File: {
      // The stem is enough here, since a program may leave the extension out of its title:
      // report.txt also fits a window titled report.
      std::string_view stem = file_stem(file_name(std::get<Item::File>(item.kind).path));
      return !stem.empty() && title_has(window.title, stem);
    }
    case ItemKind::Url:
      return browser && !browser->empty() && equals_ascii_ci(window.exe, *browser);
    case ItemKind::Folder: {
      const auto& folder = std::get<Item::Folder>(item.kind);
      for (const ExplorerWindow& e : list_explorer_windows(desktop, cache))
        if (e.hwnd == window.hwnd && equals_ascii_ci(e.path, folder.path)) return true;
      return false;
    }
    case ItemKind::Console: {
      // A new console may open inside a terminal, whose shell cannot be seen from the window, so
      // any terminal window is accepted. For a console window only the shell kind is compared, not
      // the directory.
      if (is_terminal(window)) return true;
      auto shell = console_shell(window, list_processes(desktop, cache));
      return shell && shell->kind == std::get<Item::Console>(item.kind).shell;
    }
    case ItemKind::Terminal:
      return is_terminal(window);
    case ItemKind::Store: {
      const auto& store = std::get<Item::Store>(item.kind);
      return match_store_window(window, store.app_id, store.title_match, desktop);
    }
  }
  return false;
}

}  // namespace corvella
