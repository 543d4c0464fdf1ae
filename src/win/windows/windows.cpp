/*
 * Lists the desktop's windows by wrapping each handle in a facts object that the shared window
 * rules question, and keeping the windows they accept. The listing without arguments enumerates
 * the monitors once, seeds the id map with their handles and passes both on. The other overload
 * derives the work area shift and the own processes before its loop, then walks the handles in the
 * order EnumWindows gave them. The two process caches live for one listing, so a process id reused
 * later cannot bring back an old path.
 */
#include "win/windows/windows.hpp"

#include <dwmapi.h>

#include <string>

#include "win/base/owners.hpp"
#include "win/base/text.hpp"
#include "win/process/probes.hpp"

namespace corvella::win {

// Three UINTs (12 bytes), two POINTs (16) and one RECT (16) make 44.
static_assert(sizeof(WINDOWPLACEMENT) == 44);

namespace {

// One window's facts, each read when the rules ask for it.
class Win32WindowFacts {
 public:
  // Either cache may be null, and then each call reads the process afresh. The monitor map is held
  // by reference and must outlive this object.
  Win32WindowFacts(HWND hwnd, MonitorIds& monitors, ImagePaths* image_paths,
                   CommandLines* command_lines)
      : hwnd_(hwnd),
        monitors_(monitors),
        image_paths_(image_paths),
        command_lines_(command_lines) {}

  bool visible() { return IsWindowVisible(hwnd_) != 0; }
  std::optional<std::uint32_t> cloaked() {
    DWORD value = 0;
    if (FAILED(DwmGetWindowAttribute(hwnd_, DWMWA_CLOAKED, &value, sizeof value))) {
      return std::nullopt;  // E_NOTIMPL under Wine: not cloaked
    }
    return value;
  }
  std::uint64_t ex_style() {
    return static_cast<std::uint64_t>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  }
  bool has_owner() { return GetWindow(hwnd_, GW_OWNER) != nullptr; }
  std::int32_t title_length() { return GetWindowTextLengthW(hwnd_); }
  std::u16string title(std::int32_t length) {
    // One unit more than the length, for the terminator. A title that grew since title_length() is
    // cut to `length` units.
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int n = GetWindowTextW(hwnd_, buffer.data(), length + 1);
    return std::u16string(as_u16(std::wstring_view(buffer.data(), n > 0 ? n : 0)));
  }
  std::u16string class_name() { return class_name_units(hwnd_); }
  std::uint32_t pid() {
    DWORD pid = 0;
    return GetWindowThreadProcessId(hwnd_, &pid) ? pid : 0;
  }
  std::optional<WindowPlacementFacts> placement() {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;  // 44
    if (!GetWindowPlacement(hwnd_, &wp)) return std::nullopt;
    const RECT& r = wp.rcNormalPosition;
    // These are edges in workspace coordinates, not screen coordinates, which is why the rules
    // also need a WorkAreaShift.
    return WindowPlacementFacts{wp.showCmd, {r.left, r.top, r.right, r.bottom}};
  }
  std::string monitor_id(const ScreenRect& r) {
    if (monitors_.only) return monitors_.id_of(monitors_.only);
    // The far edges are added in 64 bits and then saturated: x 2147483000 with width 1000 would
    // overflow a 32-bit sum.
    const RECT rect{r.x, r.y, saturate_to_i32(std::int64_t{r.x} + r.width),
                    saturate_to_i32(std::int64_t{r.y} + r.height)};
    return monitors_.id_of(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST));
  }
  std::string image_path(std::uint32_t pid) {
    if (image_paths_) {
      if (auto it = image_paths_->find(pid); it != image_paths_->end()) return it->second;
    }
    unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    std::string path = process ? process_image_path(process.get()) : std::string();
    // The empty path of a process that could not be opened is kept too, so it is not tried again
    // for its next window.
    if (image_paths_) image_paths_->emplace(pid, path);
    return path;
  }
  std::optional<std::string> command_line(std::uint32_t pid) {
    if (command_lines_) {
      if (auto it = command_lines_->find(pid); it != command_lines_->end()) return it->second;
    }
    std::optional<std::string> line = any_command_line(pid);
    if (command_lines_) command_lines_->emplace(pid, line);
    return line;
  }
  WindowHandle handle() { return to_handle(hwnd_); }

 private:
  HWND hwnd_;
  MonitorIds& monitors_;
  ImagePaths* image_paths_;
  CommandLines* command_lines_;
};

}  // namespace

BOOL CALLBACK collect_hwnd(HWND hwnd, LPARAM data) {
  reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
  return TRUE;
}

std::vector<HWND> top_level_windows() {
  std::vector<HWND> handles;
  handles.reserve(256);
  // EnumWindows returns only after its last callback, so passing the address of a local vector is
  // sound.
  EnumWindows(collect_hwnd, reinterpret_cast<LPARAM>(&handles));
  return handles;
}

std::u16string class_name_units(HWND hwnd) {
  wchar_t buffer[256];
  const int n = GetClassNameW(hwnd, buffer, 256);
  return std::u16string(as_u16(std::wstring_view(buffer, n > 0 ? std::min(n, 256) : 0)));
}

std::optional<WindowInfo> window_info(HWND hwnd, const OwnProcesses& own, WorkAreaShift shift,
                                      MonitorIds& monitors, ImagePaths* image_paths,
                                      CommandLines* command_lines) {
  Win32WindowFacts facts(hwnd, monitors, image_paths, command_lines);
  return corvella::window_info(facts, own, shift);
}

std::vector<WindowInfo> list_windows(const std::vector<Monitor>& current, MonitorIds& monitors) {
  const Monitor* primary = primary_or_first(current);
  // Without a monitor there is no work area to shift by, so nothing is listed.
  if (!primary) return {};
  const WorkAreaShift shift = work_area_shift(*primary);
  const OwnProcesses own = own_processes(GetCurrentProcessId());
  ImagePaths image_paths;
  CommandLines command_lines;
  std::vector<WindowInfo> out;
  for (HWND hwnd : top_level_windows()) {
    if (auto w = window_info(hwnd, own, shift, monitors, &image_paths, &command_lines)) {
      out.push_back(std::move(*w));
    }
  }
  return out;
}

std::vector<WindowInfo> list_windows() {
  // The monitors just read name their handles too: the per-call map starts with them, so
  // the listing asks no display configuration of its own.
  MonitorHandles current = enum_monitor_handles();
  MonitorIds monitors;
  for (std::size_t i = 0; i < current.handles.size(); ++i) {
    monitors.ids.emplace(current.handles[i], current.monitors[i].id);
  }
  // Both counts must be 1: with two monitors reported and one left out, a window on the missing
  // one must still go through MonitorFromRect.
  if (current.reported == 1 && current.handles.size() == 1) monitors.only = current.handles[0];
  return list_windows(current.monitors, monitors);
}

}  // namespace corvella::win
