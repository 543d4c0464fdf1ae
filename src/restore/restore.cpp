#include "restore/restore.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/text.hpp"
#include "capture/matching.hpp"
#include "restore/launch_spec.hpp"

namespace corvella {
namespace {

using HandleSet = std::unordered_set<WindowHandle>;

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

Elevation asked_elevation(const Item& item) {
  return item.placement.admin ? Elevation::Required : Elevation::Ordinary;
}

// Programs whose windows the clean launch never closes through the app and file rules: the
// shell, the consoles and terminals, the Store frame host.
constexpr std::array<std::string_view, 9> kNeverClose = {
    "WindowsTerminal.exe", "explorer.exe", "conhost.exe", "OpenConsole.exe",         "cmd.exe",
    "powershell.exe",      "pwsh.exe",     "wsl.exe",     "ApplicationFrameHost.exe"};

// The extension of a file name as Windows reads it: from its last "." on (".txt", also the
// whole of ".profile"); empty without a "." or when the name ends with it.
std::string_view file_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
  return name.substr(dot);
}

bool never_close(std::string_view exe) {
  const std::string_view name = file_name(exe);
  return std::any_of(kNeverClose.begin(), kNeverClose.end(),
                     [&](std::string_view n) { return equals_ascii_ci(n, name); });
}

struct WorkingItem {
  const Item* item;
  std::optional<WindowHandle> window;
  bool launched = false;
  bool placed = false;
};

class Restore {
 public:
  Restore(Desktop& desktop, const Workspace& workspace, ProbeCache& cache,
          const RestoreOptions& options)
      : desktop_(desktop),
        workspace_(workspace),
        cache_(cache),
        options_(options),
        poll_ms_(std::max<std::uint64_t>(options.poll_ms, 1)) {}

  LaunchSummary run() {
    for (const Item& item : workspace_.items) {
      if (!item.placement.disabled) items_.push_back(WorkingItem{&item, std::nullopt});
    }
    // Monitors first: with none connected nothing may be closed, started or placed.
    monitors_ = desktop_.monitors();
    const Monitor* fallback = primary_or_first(monitors_);
    if (fallback == nullptr) {
      summary_.failed.push_back("No monitors found");
      return std::move(summary_);
    }
    if (options_.launch.clean_launch) clean_launch();
    note_missing_monitors();

    snapshot_ = list_windows(desktop_, cache_);
    for (const WindowInfo& w : snapshot_) pre_existing_.insert(w.hwnd);

    const PlacementContext context{workspace_.monitors, monitors_, *fallback};
    context_ = &context;
    if (options_.launch.order == LaunchOrder::OneByOne) {
      one_by_one();
    } else {
      together();
    }
    for (WorkingItem& w : items_) {
      if (w.window && !w.placed) {
        place_window(desktop_, context, *w.item, *w.window, w.launched, summary_);
        w.placed = true;
      }
    }
    restack();
    focus();
    return std::move(summary_);
  }

 private:
  std::string name(const WorkingItem& w) const { return item_display_name(*w.item); }

  void claim(WorkingItem& w, WindowHandle h) {
    claimed_.claim(h, w.item->type());
    w.window = h;
  }

  // The program that opens files of this name's extension, asked once per extension and
  // launch; none without an extension or an association.
  const std::optional<std::string>& file_program(std::string_view name) {
    const std::string extension = ascii_lower(file_extension(name));
    auto [it, added] = file_programs_.try_emplace(extension);
    if (added && !extension.empty()) it->second = desktop_.associated_program(extension);
    return it->second;
  }

  std::vector<WindowHandle> windows_to_close(const Item& item,
                                             const std::vector<const WindowInfo*>& closable,
                                             const std::vector<ExplorerWindow>& explorer,
                                             const std::unordered_map<WindowHandle, int>& tabs) {
    std::vector<WindowHandle> out;
    if (!has_matchable_name(item)) return out;
    if (const auto* app = std::get_if<Item::App>(&item.kind)) {
      for (const WindowInfo* w : closable) {
        if (equals_ascii_ci(w->exe, app->exe)) out.push_back(w->hwnd);
      }
    } else if (const auto* file = std::get_if<Item::File>(&item.kind)) {
      // Only the windows of the program that opens the file: a mail titled "Re: notes.txt" or
      // a browser tab holds the name too, and closing it could lose its user's work. Without
      // a known program nothing is closed; a second window of the document is the lesser harm.
      const std::string_view name = file_name(file->path);
      const std::optional<std::string>& program = file_program(name);
      if (!program || program->empty()) return out;
      for (const WindowInfo* w : closable) {
        if (!equals_ascii_ci(w->exe, *program) || !contains(w->title, name)) continue;
        if (file->title_match && !contains(w->title, *file->title_match)) continue;
        out.push_back(w->hwnd);
      }
    } else if (const auto* folder = std::get_if<Item::Folder>(&item.kind)) {
      // Only frames the user can see (listed); a frame that shows several tabs is never closed
      // for one of them.
      for (const ExplorerWindow& e : explorer) {
        const auto count = tabs.find(e.hwnd);
        if (count != tabs.end() && count->second == 1 && equals_ascii_ci(e.path, folder->path)) {
          out.push_back(e.hwnd);
        }
      }
    }
    return out;
  }

  void clean_launch() {
    const std::optional<std::string> browser = desktop_.default_browser();
    const std::vector<WindowInfo> windows = list_windows(desktop_, cache_);
    std::vector<const WindowInfo*> closable;
    HandleSet listed;
    for (const WindowInfo& w : windows) {
      listed.insert(w.hwnd);
      if (browser && equals_ascii_ci(w.exe, *browser)) continue;
      if (never_close(w.exe)) continue;
      closable.push_back(&w);
    }
    // The tabs of each listed frame. An entry whose frame is not listed (on another virtual
    // desktop, cloaked, or opened since the listing) is not counted and never closed.
    const std::vector<ExplorerWindow> explorer = list_explorer_windows(desktop_, cache_);
    std::unordered_map<WindowHandle, int> tabs;
    for (const ExplorerWindow& e : explorer) {
      if (listed.contains(e.hwnd)) ++tabs[e.hwnd];
    }

    struct Entry {
      std::size_t item;
      std::vector<WindowHandle> windows;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      auto handles = windows_to_close(*items_[i].item, closable, explorer, tabs);
      if (!handles.empty()) entries.push_back({i, std::move(handles)});
    }
    // A window whose close request could not be posted (an elevated window, for an unelevated
    // run) is not waited for: it stays open, and its items say so without the close timeout.
    HandleSet closing;
    HandleSet not_asked;
    HandleSet asked;
    for (const Entry& e : entries) {
      for (WindowHandle h : e.windows) {
        if (!asked.insert(h).second) continue;
        if (desktop_.close_window(h)) {
          closing.insert(h);
        } else {
          not_asked.insert(h);
        }
      }
    }
    if (!closing.empty()) {
      // At least one look, however short the time-out.
      std::uint64_t elapsed = 0;
      do {
        desktop_.sleep_ms(poll_ms_);
        HandleSet now;
        for (const WindowInfo& w : list_windows(desktop_, cache_)) now.insert(w.hwnd);
        std::erase_if(closing, [&](WindowHandle h) { return !now.contains(h); });
        elapsed += poll_ms_;
      } while (!closing.empty() && elapsed < options_.close_timeout_ms);
    }
    if (closing.empty() && not_asked.empty()) return;
    std::vector<bool> stays(items_.size(), false);
    for (const Entry& e : entries) {
      const bool open = std::any_of(e.windows.begin(), e.windows.end(), [&](WindowHandle h) {
        return closing.contains(h) || not_asked.contains(h);
      });
      if (open && !stays[e.item]) {
        stays[e.item] = true;
        summary_.skipped.push_back(
            fmt::format("{}: still open after asking it to close", name(items_[e.item])));
      }
    }
    std::vector<WorkingItem> kept;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (!stays[i]) kept.push_back(items_[i]);
    }
    items_ = std::move(kept);
  }

  void note_missing_monitors() {
    for (const Monitor& saved : workspace_.monitors) {
      const bool connected = std::any_of(monitors_.begin(), monitors_.end(), [&](const Monitor& m) {
        return m.id == saved.id || m.bounds == saved.bounds;
      });
      if (connected) continue;
      const auto count = std::count_if(items_.begin(), items_.end(), [&](const WorkingItem& w) {
        return w.item->placement.monitor == saved.id;
      });
      if (count > 0) {
        summary_.monitor_notes.push_back(
            fmt::format("Monitor '{}' not connected: {} {} moved to primary", saved.name, count,
                        count == 1 ? "window" : "windows"));
      }
    }
  }

  std::optional<WindowHandle> match_existing(const WorkingItem& w) {
    if (!has_matchable_name(*w.item)) return std::nullopt;
    return match_existing_window(*w.item, snapshot_, desktop_, cache_, claimed_);
  }

  // The first window of this look that is new since the snapshot, unclaimed, and the item's.
  std::optional<WindowHandle> find_new_window(const WorkingItem& w,
                                              const std::vector<WindowInfo>& windows,
                                              const std::optional<std::string>& browser) {
    if (!has_matchable_name(*w.item)) return std::nullopt;
    for (const WindowInfo& win : windows) {
      if (pre_existing_.contains(win.hwnd) || claimed_.all.contains(win.hwnd)) continue;
      if (match_new_window(*w.item, win, browser, desktop_, cache_)) return win.hwnd;
    }
    return std::nullopt;
  }

  // The address to open for a url item, or a failed line and none.
  std::optional<std::string> checked_url(const WorkingItem& w) {
    const auto& url = std::get<Item::Url>(w.item->kind).url;
    std::optional<std::string> address = web_address(url);
    if (!address) summary_.failed.push_back(fmt::format("{}: not a web address", name(w)));
    return address;
  }

  // False, with a failed line, for a folder item whose path would reach Explorer as a switch.
  bool startable_folder(const WorkingItem& w) {
    const auto* folder = std::get_if<Item::Folder>(&w.item->kind);
    if (folder == nullptr || is_folder_path(folder->path)) return true;
    summary_.failed.push_back(fmt::format("{}: not a folder path", name(w)));
    return false;
  }

  void one_by_one() {
    bool browser_looked_up = false;
    std::optional<std::string> browser;
    bool started_before = false;
    for (WorkingItem& w : items_) {
      if (auto h = match_existing(w)) {
        claim(w, *h);
        continue;
      }
      std::vector<LaunchSpec> launches;
      Elevation elevation = asked_elevation(*w.item);
      if (!startable_folder(w)) continue;
      if (w.item->type() == ItemKind::Url) {
        elevation = Elevation::Ordinary;
        const auto address = checked_url(w);
        if (!address) continue;
        if (!browser_looked_up) {
          browser = desktop_.default_browser();
          browser_looked_up = true;
        }
        if (!browser) {
          summary_.failed.push_back(fmt::format("{}: no default browser", name(w)));
          continue;
        }
        launches = browser_launch_specs(*browser, {*address});
      } else {
        launches.push_back(*launch_spec(*w.item));
      }
      if (started_before && options_.launch.delay_seconds > 0) {
        desktop_.sleep_ms(std::uint64_t{options_.launch.delay_seconds} * 1000);
      }
      bool all_started = true;
      for (const LaunchSpec& launch : launches) {
        Status s = desktop_.start(launch, elevation);
        if (!s) {
          summary_.failed.push_back(fmt::format("{}: {}", name(w), s.error().message));
          all_started = false;
          break;
        }
      }
      if (!all_started) continue;
      w.launched = true;
      started_before = true;
      for (std::uint64_t elapsed = 0;; elapsed += poll_ms_) {
        if (elapsed >= options_.launch_timeout_ms) {
          summary_.failed.push_back(fmt::format("{} timed out", name(w)));
          break;
        }
        desktop_.sleep_ms(poll_ms_);
        const std::vector<WindowInfo> windows = list_windows(desktop_, cache_);
        if (auto h = find_new_window(w, windows, browser)) {
          claim(w, *h);
          place_window(desktop_, *context_, *w.item, *h, true, summary_);
          w.placed = true;
          break;
        }
      }
    }
  }

  void together() {
    std::vector<std::size_t> batch;  // url items, with their checked addresses
    std::vector<std::string> urls;
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      WorkingItem& w = items_[i];
      if (auto h = match_existing(w)) {
        claim(w, *h);
      } else if (w.item->type() == ItemKind::Url) {
        if (auto address = checked_url(w)) {
          batch.push_back(i);
          urls.push_back(std::move(*address));
        }
      } else if (startable_folder(w)) {
        Status s = desktop_.start(*launch_spec(*w.item), asked_elevation(*w.item));
        if (s) {
          w.launched = true;
          pending.push_back(i);
        } else {
          summary_.failed.push_back(fmt::format("{}: {}", name(w), s.error().message));
        }
      }
    }
    std::optional<std::string> browser;
    if (!batch.empty()) {
      browser = desktop_.default_browser();
      std::optional<std::string> error;
      if (!browser) {
        error = "no default browser";
      } else {
        for (const LaunchSpec& launch : browser_launch_specs(*browser, urls)) {
          Status s = desktop_.start(launch, Elevation::Ordinary);
          if (!s && !error) error = s.error().message;
        }
      }
      for (std::size_t i : batch) {
        if (error) {
          summary_.failed.push_back(fmt::format("{}: {}", name(items_[i]), *error));
        } else {
          items_[i].launched = true;
          pending.push_back(i);
        }
      }
    }
    std::optional<WindowHandle> shared_browser_window;
    // At least one look when something was started, however short the time-out.
    for (std::uint64_t elapsed = 0;
         !pending.empty() && (elapsed == 0 || elapsed < options_.launch_timeout_ms);
         elapsed += poll_ms_) {
      desktop_.sleep_ms(poll_ms_);
      const std::vector<WindowInfo> windows = list_windows(desktop_, cache_);
      std::erase_if(pending, [&](std::size_t i) {
        WorkingItem& w = items_[i];
        const bool is_url = w.item->type() == ItemKind::Url;
        if (is_url && shared_browser_window) {
          w.window = *shared_browser_window;
          return true;
        }
        auto h = find_new_window(w, windows, browser);
        if (!h) return false;
        claim(w, *h);
        if (is_url) shared_browser_window = *h;
        return true;
      });
    }
    for (std::size_t i : pending) {
      summary_.failed.push_back(fmt::format("{} timed out", name(items_[i])));
    }
  }

  void restack() {
    struct StackEntry {
      WindowHandle hwnd;
      std::uint32_t z;
      bool topmost;
    };
    std::vector<StackEntry> entries;
    for (const WorkingItem& w : items_) {
      if (w.window) entries.push_back({*w.window, w.item->placement.z, w.item->placement.topmost});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const StackEntry& a, const StackEntry& b) { return a.z > b.z; });
    // Each window keeps its last entry in sorted order: its smallest z.
    std::vector<StackEntry> kept;
    std::unordered_map<WindowHandle, std::size_t> last;
    for (std::size_t i = 0; i < entries.size(); ++i) last[entries[i].hwnd] = i;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (last[entries[i].hwnd] == i) kept.push_back(entries[i]);
    }
    // From z 0 downwards, each window goes below the previous one of its band. The first window
    // that is not topmost goes in with HWND_NOTOPMOST, so a window saved as not topmost loses an
    // always-on-top it has now (HWND_TOP would leave it in the topmost band), and then with
    // HWND_TOP: HWND_NOTOPMOST does not move a window that is not topmost, which would leave the
    // workspace below the windows that happen to be on top now.
    std::optional<WindowHandle> prev_topmost;
    std::optional<WindowHandle> prev_normal;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
      auto& prev = it->topmost ? prev_topmost : prev_normal;
      if (prev) {
        desktop_.stack_window(it->hwnd, *prev);
      } else if (it->topmost) {
        desktop_.stack_window(it->hwnd, kInsertTopmost);
      } else {
        desktop_.stack_window(it->hwnd, kInsertNotopmost);
        desktop_.stack_window(it->hwnd, kInsertTop);
      }
      prev = it->hwnd;
    }
  }

  void focus() {
    for (const WorkingItem& w : items_) {
      if (w.window && w.item->placement.focused) {
        desktop_.set_foreground(*w.window);
        return;
      }
    }
  }

  Desktop& desktop_;
  const Workspace& workspace_;
  ProbeCache& cache_;
  const RestoreOptions& options_;
  const std::uint64_t poll_ms_;
  LaunchSummary summary_;
  std::vector<WorkingItem> items_;
  std::vector<Monitor> monitors_;
  std::vector<WindowInfo> snapshot_;
  HandleSet pre_existing_;
  ClaimedWindows claimed_;
  std::unordered_map<std::string, std::optional<std::string>> file_programs_;
  const PlacementContext* context_ = nullptr;
};

}  // namespace

bool has_matchable_name(const Item& item) {
  if (const auto* app = std::get_if<Item::App>(&item.kind)) return !app->exe.empty();
  if (const auto* file = std::get_if<Item::File>(&item.kind)) return !file_name(file->path).empty();
  if (const auto* folder = std::get_if<Item::Folder>(&item.kind)) return !folder->path.empty();
  return true;
}

LaunchSummary restore_workspace(Desktop& desktop, const Workspace& workspace, ProbeCache& cache,
                                const RestoreOptions& options) {
  return Restore(desktop, workspace, cache, options).run();
}

void place_window(Desktop& desktop, const PlacementContext& context, const Item& item,
                  WindowHandle window, bool launched, LaunchSummary& summary) {
  const Placement& p = item.placement;
  const PlacementTarget target = choose_target(context, p.monitor);
  const ScreenRect screen = map_rect(p.rect, target.saved_scale, *target.monitor, target.mode);
  const WorkspaceRect rect = to_workspace_rect(screen, work_area_shift(context.fallback));
  const ShowCommands show = show_commands(p.state);
  PlacementStatus result = desktop.set_window_placement(window, rect, show.first);
  if (result) result = desktop.set_window_placement(window, rect, show.second);
  if (result) {
    ++summary.placed;
    if (launched) ++summary.launched;
  } else if (result.error().kind == PlacementError::Kind::ElevatedWindow) {
    summary.skipped.push_back(fmt::format("{}: elevated window skipped", item_display_name(item)));
  } else {
    summary.failed.push_back(
        fmt::format("{}: {}", item_display_name(item), placement_error_text(result.error())));
  }
}

}  // namespace corvella
