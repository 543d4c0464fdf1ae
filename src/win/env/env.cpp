/*
 * Gathers fresh facts about processes, Explorer windows, pseudo-console owners and the foreground
 * window through Win32 and COM calls. The three listings share no state, and they leave out or
 * half-fill an entry the system refuses, so one failed call does not spoil the rest. Explorer
 * facts go through BrowserFacts to explorer_entry, which applies the rule. Foreground events reach
 * record_foreground through the same function that install_foreground_hook calls once itself.
 */
#include "win/env/env.hpp"

#include <shlwapi.h>
#include <tlhelp32.h>

#include <string>

#include "base/text.hpp"
#include "desktop/window_rules.hpp"
#include "win/base/owners.hpp"
#include "win/base/text.hpp"
#include "win/process/probes.hpp"
#include "win/windows/windows.hpp"

namespace corvella::win {

// The size of the 64-bit layout; a 32-bit build, where the heap field takes 4 bytes, stops here.
static_assert(sizeof(PROCESSENTRY32W) == 568);

std::vector<ProcessEntry> snapshot_processes() {
  std::vector<ProcessEntry> out;
  unique_hfile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return out;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless dwSize is set beforehand.
  entry.dwSize = sizeof entry;  // 568
  if (!Process32FirstW(snapshot.get(), &entry)) return out;
  do {
    ProcessEntry p;
    p.pid = entry.th32ProcessID;
    p.parent_pid = entry.th32ParentProcessID;
    // A process that cannot be opened stays in the list with its ids; exe and created keep their
    // defaults.
    unique_handle process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (process) {
      p.exe = process_image_path(process.get());
      FILETIME created{}, exited{}, kernel{}, user{};
      if (GetProcessTimes(process.get(), &created, &exited, &kernel, &user)) {
        // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and
        // low 2 give 0x100000002.
        p.created = (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
      }
    }
    DWORD session = 0;
    if (ProcessIdToSessionId(entry.th32ProcessID, &session)) p.session = session;
    out.push_back(std::move(p));
  } while (Process32NextW(snapshot.get(), &entry));
  return out;
}

namespace {

// The facts of one Explorer browser object for the rule in desktop/window_rules.hpp.
class BrowserFacts {
 public:
  // Borrows the pointer, so the caller's com_ptr must outlive this object.
  explicit BrowserFacts(IWebBrowser2* browser) : browser_(browser) {}
  std::optional<WindowHandle> frame() {
    SHANDLE_PTR hwnd = 0;
    if (FAILED(browser_->get_HWND(&hwnd))) return std::nullopt;
    return static_cast<WindowHandle>(static_cast<std::uintptr_t>(hwnd));
  }
  std::optional<std::u16string> location_url() {
    unique_bstr url;
    if (FAILED(browser_->get_LocationURL(url.put())) || !url) return std::nullopt;
    return std::u16string(as_u16(std::wstring_view(url.get(), SysStringLen(url.get()))));
  }
  std::optional<std::u16string> path_from_url(std::u16string_view url) {
    // The view need not end in a NUL, which PathCreateFromUrlW needs, so it is copied.
    const std::wstring text(reinterpret_cast<const wchar_t*>(url.data()), url.size());
    std::wstring path(32768, L'\0');
    DWORD capacity = 32768;
    if (FAILED(PathCreateFromUrlW(text.c_str(), path.data(), &capacity, 0))) return std::nullopt;
    return std::u16string(as_u16(path));
  }

 private:
  IWebBrowser2* browser_;
};

}  // namespace

std::optional<ExplorerWindow> explorer_window_at(IShellWindows* windows, long index) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = index;
  com_ptr<IDispatch> item;
  const HRESULT hr = windows->Item(v, item.put());
  VariantClear(&v);
  // The call can succeed without an item, for instance when a window has closed since the count
  // was read.
  if (FAILED(hr) || !item) return std::nullopt;
  com_ptr<IWebBrowser2> browser = item.query<IWebBrowser2>();
  if (!browser) return std::nullopt;
  BrowserFacts facts(browser.get());
  return explorer_entry(facts);
}

std::vector<ExplorerWindow> snapshot_explorer_windows() {
  std::vector<ExplorerWindow> out;
  com_ptr<IShellWindows> windows;
  if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows,
                              windows.put_void()))) {
    return out;  // class not registered under Wine: no Explorer windows
  }
  long count = 0;
  if (FAILED(windows->get_Count(&count))) count = 0;
  for (long i = 0; i < count; ++i) {
    if (auto e = explorer_window_at(windows.get(), i)) out.push_back(std::move(*e));
  }
  return out;
}

std::vector<ConsoleOwner> console_owners() {
  std::vector<ConsoleOwner> out;
  for (HWND hwnd : top_level_windows()) {
    const std::u16string klass = class_name_units(hwnd);
    // Compares up to the first NUL; without one, find gives npos and substr keeps the whole name.
    if (std::u16string_view(klass).substr(0, klass.find(u'\0')) != u"PseudoConsoleWindow") continue;
    HWND owner = GetWindow(hwnd, GW_OWNER);
    DWORD pid = 0;
    if (!owner || !GetWindowThreadProcessId(hwnd, &pid) || pid == 0) continue;
    // The pid is that of the pseudo-console window itself, the handle that of its owner.
    out.push_back({pid, to_handle(owner)});
  }
  return out;
}

// A null window is passed on too, with pid 0 and an empty class.
void record_foreground_window(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  const auto ex_style = static_cast<std::uint64_t>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  const std::u16string klass = hwnd ? class_name_units(hwnd) : std::u16string();
  // The command line is handed over as a function, so it is read only if record_foreground calls
  // it.
  record_foreground(to_handle(hwnd), pid, own_processes(GetCurrentProcessId()), ex_style, klass,
                    [](std::uint32_t p) { return any_command_line(p); });
}

void CALLBACK foreground_hook_proc(HWINEVENTHOOK, DWORD, HWND hwnd, LONG, LONG, DWORD, DWORD) {
  record_foreground_window(hwnd);
}

unique_hwineventhook install_foreground_hook() {
  unique_hwineventhook hook(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND,
                                            nullptr, foreground_hook_proc, 0, 0,
                                            WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS));
  // Recorded after hooking: the other order would lose a switch that falls between the two calls.
  if (hook) record_foreground_window(GetForegroundWindow());
  return hook;
}

}  // namespace corvella::win
