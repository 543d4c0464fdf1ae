#include "win/platform/page_window.hpp"

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <shlobj.h>

#include "desktop/quote.hpp"
#include "desktop/window_rules.hpp"
#include "win/base/text.hpp"

namespace corvella::win {

namespace {

std::wstring env(const wchar_t* name) {
  std::wstring value(32767, L'\0');
  const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  if (n == 0 || n >= value.size()) return {};
  value.resize(n);
  return value;
}

bool is_file(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring app_path(const wchar_t* exe) {
  const std::wstring key =
      std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + exe;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    wchar_t buffer[MAX_PATH * 2];
    DWORD size = sizeof(buffer);
    if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) ==
            ERROR_SUCCESS &&
        is_file(buffer)) {
      return buffer;
    }
  }
  return {};
}

std::wstring quoted(const std::wstring& s) { return to_wide(quote_arg(to_utf8(s))); }

}  // namespace

PageShower find_page_shower() {
  if (std::wstring named = env(L"CORVELLA_SHOW_PAGE_WITH"); !named.empty()) return {named, false};
  for (const wchar_t* exe : {L"msedge.exe", L"chrome.exe"}) {
    if (std::wstring p = app_path(exe); !p.empty()) return {p, true};
  }
  const std::pair<const wchar_t*, const wchar_t*> usual[] = {
      {L"ProgramFiles(x86)", L"\\Microsoft\\Edge\\Application\\msedge.exe"},
      {L"ProgramFiles", L"\\Microsoft\\Edge\\Application\\msedge.exe"},
      {L"ProgramFiles", L"\\Google\\Chrome\\Application\\chrome.exe"},
      {L"ProgramFiles(x86)", L"\\Google\\Chrome\\Application\\chrome.exe"},
      {L"LOCALAPPDATA", L"\\Google\\Chrome\\Application\\chrome.exe"},
  };
  for (auto [var, rest] : usual) {
    const std::wstring base = env(var);
    if (!base.empty() && is_file(base + rest)) return {base + rest, true};
  }
  return {};
}

std::wstring page_command_line(const PageShower& shower, const std::string& address,
                               const std::wstring& profile,
                               const std::optional<shell::WindowPlacement>& placement) {
  std::wstring line = quoted(shower.program) + L" ";
  if (!shower.is_browser) return line + quoted(to_wide(address));
  line += quoted(L"--app=" + to_wide(address));
  line += L" " + quoted(L"--user-data-dir=" + profile);
  line += L" --no-first-run --no-default-browser-check";
  if (placement) {
    line += fmt::format(L" --window-size={},{} --window-position={},{}", placement->width,
                        placement->height, placement->left, placement->top);
  }
  return line;
}

std::wstring page_profile_folder() {
  PWSTR local = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) {
    folder = std::wstring(local) + L"\\Corvella\\Page";
  }
  CoTaskMemFree(local);
  return folder;
}

namespace {
struct Front {
  DWORD pid;
  HWND found = nullptr;
};
BOOL CALLBACK find_visible_window(HWND hwnd, LPARAM lp) {
  auto* f = reinterpret_cast<Front*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == f->pid && IsWindowVisible(hwnd) && GetWindow(hwnd, GW_OWNER) == nullptr) {
    f->found = hwnd;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

WinStatus PageWindow::show(const std::string& address, bool page_open) {
  if (page_open) {
    // Show, restore, focus, in this order; each failure is ignored.
    if (process_id_ != 0) {
      Front f{process_id_};
      EnumWindows(find_visible_window, reinterpret_cast<LPARAM>(&f));
      if (f.found) {
        ShowWindow(f.found, SW_SHOW);
        if (IsIconic(f.found)) ShowWindow(f.found, SW_RESTORE);
        SetForegroundWindow(f.found);
      }
    }
    return {};
  }
  // A browser that is still starting has not connected yet: a second window would follow.
  if (started_ && std::chrono::steady_clock::now() - *started_ < std::chrono::seconds(10)) {
    return {};
  }
  const PageShower shower = find_page_shower();
  if (shower.program.empty()) {
    return win_fail(WinError{ERROR_FILE_NOT_FOUND, 0x80070002,
                             "No Chromium-family browser (Edge or Chrome) was found"});
  }
  if (shower.is_browser && !profile_.empty())
    SHCreateDirectoryExW(nullptr, profile_.c_str(), nullptr);
  std::wstring line = page_command_line(shower, address, profile_, placement_);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(shower.program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &si, &pi)) {
    return win_fail(last_error());
  }
  CloseHandle(pi.hThread);
  process_.reset(pi.hProcess);
  process_id_ = pi.dwProcessId;
  // Its windows are left out of capture and of the foreground record like the program's own.
  PAGE_PROCESS_ID.store(process_id_);
  started_ = std::chrono::steady_clock::now();
  return {};
}

}  // namespace corvella::win
