/*
 * Holds the window rules that need no Windows call: recognising the page's browser by its command
 * line, mapping show commands, and choosing which foreground window to remember.
 * names_profile_folder splits the line with split_command_line and compares folders in a common
 * form. Two values are shared between threads: the profile folder under a mutex and
 * LAST_FOREGROUND as an atomic.
 */
#include "desktop/window_rules.hpp"

#include <algorithm>
#include <mutex>

#include "desktop/quote.hpp"

namespace corvella {

std::atomic<WindowHandle> LAST_FOREGROUND{kNoWindow};

namespace {

std::mutex g_page_profile_mutex;
std::string g_page_profile;

// A folder path made comparable: / as \, without trailing separators.
std::string comparable_folder(std::string_view path) {
  // "C:/x/" becomes "C:\x". A path of separators alone keeps one backslash, so it does not turn
  // into the empty path.
  std::string out(path);
  std::replace(out.begin(), out.end(), '/', '\\');
  while (out.size() > 1 && out.back() == '\\') out.pop_back();
  return out;
}

}  // namespace

void set_page_profile(std::string folder) {
  std::lock_guard lock(g_page_profile_mutex);
  g_page_profile = std::move(folder);
}

std::string page_profile() {
  // The caller gets a copy made under the lock, so a later set_page_profile cannot change it.
  std::lock_guard lock(g_page_profile_mutex);
  return g_page_profile;
}

bool names_profile_folder(std::string_view command_line, std::string_view profile_folder) {
  const std::string wanted = comparable_folder(profile_folder);
  // An empty folder would otherwise match a bare --user-data-dir= on any command line.
  if (wanted.empty()) return false;
  const std::vector<std::string> args = split_command_line(command_line);
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (a == "--") break;  // what follows are not options
    if (a.starts_with("--")) {
      a.remove_prefix(2);
    } else if (a.starts_with('-') || a.starts_with('/')) {
      a.remove_prefix(1);
    } else {
      continue;
    }
    const auto eq = a.find('=');
    if (eq == std::string_view::npos || !equals_ascii_ci(a.substr(0, eq), "user-data-dir"))
      continue;
    // A different folder does not end the search, so one match among repeated switches is enough.
    if (equals_ascii_ci(comparable_folder(a.substr(eq + 1)), wanted)) return true;
  }
  return false;
}

WindowState state_from_show_cmd(std::uint32_t show_cmd) {
  switch (show_cmd) {
    case 2:
    case 6:
    case 7:
      return WindowState::Minimized;
    case 3:
      return WindowState::Maximized;
    default:
      return WindowState::Normal;
  }
}

bool is_shell_class(std::u16string_view class_name) {
  return std::find(kShellClasses.begin(), kShellClasses.end(), class_name) != kShellClasses.end();
}

bool record_foreground(WindowHandle window, std::uint32_t pid, const OwnProcesses& own,
                       std::uint64_t ex_style, std::u16string_view class_name,
                       const CommandLineOf& command_line_of) {
  if (window == kNoWindow || (ex_style & kWsExToolWindow)) return false;
  if (std::find(kIgnoredForegroundClasses.begin(), kIgnoredForegroundClasses.end(), class_name) !=
      kIgnoredForegroundClasses.end()) {
    return false;
  }
  // Asked last because it may have to read another process's command line.
  if (own.contains(pid, command_line_of)) return false;
  // Relaxed order is enough because the handle is a lone value and no other data is published with
  // it.
  LAST_FOREGROUND.store(window, std::memory_order_relaxed);
  return true;
}

}  // namespace corvella
