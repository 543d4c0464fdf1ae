/*
 * Simulates a desktop in memory: reads answer from the public lists and maps, while actions append
 * to the log and may then change those lists. Effects that take time, such as a window opening
 * after a start or vanishing after a close, go into one event queue driven by a virtual clock.
 * Sleeping moves the clock and fires what falls due, so code that polls sees changes without real
 * waiting.
 */
#include "support/fake_desktop.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>

namespace corvella {

// GoogleTest finds these printers by argument-dependent lookup, so they must stay in the namespace
// of the records they print.
void PrintTo(const WindowInfo& w, std::ostream* os) {
  *os << fmt::format(
      "{{hwnd {} pid {} \"{}\" class \"{}\" exe \"{}\" monitor \"{}\" rect {} {} {} {} "
      "topmost {} state {}}}",
      w.hwnd, w.pid, w.title, w.class_name, w.exe, w.monitor, w.rect.x, w.rect.y, w.rect.width,
      w.rect.height, w.topmost, static_cast<int>(w.state));
}
void PrintTo(const ProcessEntry& p, std::ostream* os) {
  *os << fmt::format("{{pid {} parent {} created {} exe \"{}\"}}", p.pid, p.parent_pid, p.created,
                     p.exe);
}
void PrintTo(const ExplorerWindow& e, std::ostream* os) {
  *os << fmt::format("{{hwnd {} path \"{}\"}}", e.hwnd, e.path);
}
void PrintTo(const ProbeError& e, std::ostream* os) {
  *os << fmt::format("{{ProbeError {} \"{}\"}}", static_cast<int>(e.kind), e.text);
}
// An absent cwd prints as none without quotes, which keeps it apart from an empty one.
void PrintTo(const LaunchSpec& s, std::ostream* os) {
  *os << fmt::format("{{file \"{}\" params \"{}\" cwd {} folder {}}}", s.file, s.params,
                     s.cwd ? "\"" + *s.cwd + "\"" : std::string("none"),
                     static_cast<int>(s.folder));
}

}  // namespace corvella

namespace corvella::testing {

namespace {

std::string handle_text(WindowHandle h) {
  if (h == kInsertTopmost) return "topmost";
  if (h == kInsertNotopmost) return "notopmost";
  if (h == kInsertTop) return "top";
  return fmt::format("{}", h);
}

}  // namespace

void FakeDesktop::at(std::uint64_t at_ms, std::function<void(FakeDesktop&)> event) {
  events_.push_back({at_ms, next_seq_++, std::move(event)});
  run_due_events();
}

void FakeDesktop::run_due_events() {
  for (;;) {
    auto due = std::min_element(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
      // Equal times fall back to the order of scheduling, so runs are repeatable.
      return a.at_ms != b.at_ms ? a.at_ms < b.at_ms : a.seq < b.seq;
    });
    if (due == events_.end() || due->at_ms > clock_ms_) return;
    // The event leaves the queue before it runs, since it may call at(), which can reallocate
    // events_ and starts a nested pass that would otherwise run the same event again. The search
    // begins anew each time for the same reason.
    auto run = std::move(due->run);
    events_.erase(due);
    run(*this);
  }
}

void FakeDesktop::advance(std::uint64_t ms) {
  const std::uint64_t target = clock_ms_ + ms;
  for (;;) {
    auto next = std::min_element(events_.begin(), events_.end(),
                                 [](const Event& a, const Event& b) { return a.at_ms < b.at_ms; });
    if (next == events_.end() || next->at_ms > target) break;
    // The clock stops at the time of each event, so what the event schedules or logs starts from
    // there: from 100, advance(50) with events at 120 and 150 stops at both. The max keeps an
    // overdue event from turning the clock back here.
    clock_ms_ = std::max(clock_ms_, next->at_ms);
    run_due_events();
  }
  clock_ms_ = target;
  run_due_events();
}

void FakeDesktop::record(std::string line) {
  log.push_back(std::move(line));
  log_ms.push_back(clock_ms_);
}

void FakeDesktop::remove_window(WindowHandle h) {
  std::erase_if(window_list, [h](const WindowInfo& w) { return w.hwnd == h; });
  // A closed Explorer window leaves both lists; its process stays in process_list.
  std::erase_if(explorer_list, [h](const ExplorerWindow& e) { return e.hwnd == h; });
}

const WindowInfo* FakeDesktop::find_window(WindowHandle h) const {
  auto it = std::find_if(window_list.begin(), window_list.end(),
                         [h](const WindowInfo& w) { return w.hwnd == h; });
  // The pointer goes into window_list, so it must not be kept across a change of that list.
  return it == window_list.end() ? nullptr : &*it;
}

std::vector<WindowInfo> FakeDesktop::windows() {
  // Counted before the monitor check, so an empty answer counts as a listing too.
  ++window_listings;
  // As on Windows: with no monitor nothing is enumerated.
  if (monitor_list.empty()) return {};
  return window_list;
}

std::vector<ProcessEntry> FakeDesktop::processes() {
  ++process_snapshots;
  return process_list;
}

std::vector<ExplorerWindow> FakeDesktop::explorer_windows() {
  ++explorer_snapshots;
  return explorer_list;
}

ProbeResult<std::string> FakeDesktop::process_cwd(std::uint32_t p) {
  auto it = cwds.find(p);
  if (it == cwds.end()) return probe_fail(ProbeError::gone());
  return it->second;
}

ProbeResult<std::string> FakeDesktop::process_command_line(std::uint32_t p) {
  auto it = command_lines.find(p);
  if (it == command_lines.end()) return probe_fail(ProbeError::gone());
  return it->second;
}

ProcessElevation FakeDesktop::process_elevation(std::uint32_t p) {
  auto it = elevations.find(p);
  return it == elevations.end() ? ProcessElevation::NotElevated : it->second;
}

std::optional<std::string> FakeDesktop::window_app_id(WindowHandle window) {
  auto it = app_ids.find(window);
  if (it == app_ids.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FakeDesktop::store_app_name(const std::string& app_id) {
  auto it = store_names.find(app_id);
  if (it == store_names.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FakeDesktop::associated_program(const std::string& extension) {
  association_queries.push_back(extension);
  auto it = file_programs.find(extension);
  if (it == file_programs.end()) return std::nullopt;
  return it->second;
}

Status FakeDesktop::start(const LaunchSpec& launch, Elevation elevation) {
  const std::string program = program_path(launch, system_folders);
  // Logged before the scripts are looked at, so a start that fails is in the log as well.
  record(fmt::format("start {} | {} | {} admin={}", program, launch.params,
                     launch.cwd ? *launch.cwd : "-", elevation == Elevation::Required ? 1 : 0));
  auto it = std::find_if(start_scripts_.begin(), start_scripts_.end(),
                         [&](const StartScript& s) { return s.file.empty() || s.file == program; });
  // A start that no script matches succeeds and changes nothing but the log.
  if (it == start_scripts_.end()) return {};
  // Taking the script out, even one that fails, lets the next start of the same program meet the
  // next script.
  StartScript script = std::move(*it);
  start_scripts_.erase(it);
  if (script.error) return fail(*script.error);
  // With no delay the window is there before start returns; at clock 1000 a delay of 250 makes it
  // appear at 1250.
  at(clock_ms_ + script.window_after_ms, [script = std::move(script)](FakeDesktop& d) {
    if (script.process) d.process_list.push_back(*script.process);
    if (script.window) d.add_window(*script.window);
    for (const auto& e : script.explorer) d.explorer_list.push_back(e);
  });
  return {};
}

// The result tells whether the close message was posted, not whether the window goes away: a
// window that ignores it still gives true. A failing post is checked first and wins if a window is
// in both sets.
bool FakeDesktop::close_window(WindowHandle window) {
  record(fmt::format("close {}", window));
  if (close_post_fails.contains(window)) return false;
  if (ignores_close.contains(window)) return true;
  auto late = close_after_ms.find(window);
  std::uint64_t after = late == close_after_ms.end() ? 0 : late->second;
  at(clock_ms_ + after, [window](FakeDesktop& d) { d.remove_window(window); });
  return true;
}

PlacementStatus FakeDesktop::set_window_placement(WindowHandle window, const WorkspaceRect& rect,
                                                  ShowCommand show) {
  record(fmt::format("placement {} {} {} {} {} show={}", window, rect.left, rect.top, rect.right,
                     rect.bottom, static_cast<std::uint32_t>(show)));
  // A scripted error leaves the window as it was and comes before the check for an unknown handle.
  if (auto err = placement_errors.find(window); err != placement_errors.end()) {
    return placement_fail(err->second);
  }
  auto it = std::find_if(window_list.begin(), window_list.end(),
                         [window](const WindowInfo& w) { return w.hwnd == window; });
  if (it == window_list.end()) {
    return placement_fail(PlacementError::other("Invalid window handle."));
  }
  // The rectangle arrives in workspace coordinates while window_list holds screen ones, so the
  // shift of the work area is applied.
  it->rect = to_screen_rect(rect, work_area_shift(monitor_list));
  it->state = show == ShowCommand::Maximized   ? WindowState::Maximized
              : show == ShowCommand::Minimized ? WindowState::Minimized
                                               : WindowState::Normal;
  return {};
}

void FakeDesktop::stack_window(WindowHandle window, WindowHandle insert_after) {
  record(fmt::format("stack {} after={}", window, handle_text(insert_after)));
  auto it = std::find_if(window_list.begin(), window_list.end(),
                         [window](const WindowInfo& w) { return w.hwnd == window; });
  if (it == window_list.end() || window == insert_after) return;
  // The window is taken out before its new place is looked up, because the erase would invalidate
  // a position found earlier.
  WindowInfo moved = std::move(*it);
  window_list.erase(it);
  std::vector<WindowInfo>::iterator pos;
  if (insert_after == kInsertTopmost) {
    moved.topmost = true;
    pos = window_list.begin();
  } else if (insert_after == kInsertNotopmost) {
    // Leaves the topmost band: to the top of the windows that are not topmost.
    moved.topmost = false;
    pos = std::find_if(window_list.begin(), window_list.end(),
                       [](const WindowInfo& w) { return !w.topmost; });
  } else if (insert_after == kInsertTop) {
    // The top of its band: below every topmost window unless it is topmost itself.
    pos = moved.topmost ? window_list.begin()
                        : std::find_if(window_list.begin(), window_list.end(),
                                       [](const WindowInfo& w) { return !w.topmost; });
  } else {
    // Placing after a given window keeps the topmost flag as it was. With A, B, C from the top,
    // stacking C after A gives A, C, B; an unknown insert_after yields end(), so the window goes
    // to the bottom.
    pos = std::find_if(window_list.begin(), window_list.end(),
                       [insert_after](const WindowInfo& w) { return w.hwnd == insert_after; });
    if (pos != window_list.end()) ++pos;
  }
  window_list.insert(pos, std::move(moved));
}

void FakeDesktop::set_foreground(WindowHandle window) {
  record(fmt::format("foreground {}", window));
  // The request is logged even for an unknown window, but foreground then keeps its value.
  if (find_window(window)) foreground = window;
}

void FakeDesktop::sleep_ms(std::uint64_t ms) {
  sleeps.push_back(ms);
  advance(ms);
}

}  // namespace corvella::testing
