/*
 * Chooses a browser or launcher for the page, starts it, and later finds its windows again.
 * PageWindow::show joins these steps: an open page is brought forward; otherwise find_page_shower
 * picks the program, page_arguments builds its arguments and start_page_program tries the roads
 * that next_page_start_road names until one starts it. The profile folder links the start to the
 * search: it goes onto the browser's command line, and windows() recognises the browser's
 * processes by it. The time of the last start is kept, so that calls in quick succession do not
 * open two windows.
 */
#include "win/platform/page_window.hpp"

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <sddl.h>
#include <shlobj.h>
#include <winsafer.h>

#include <map>
#include <vector>

#include "desktop/quote.hpp"
#include "desktop/window_rules.hpp"
#include "win/base/text.hpp"
#include "win/launch/shell_execute.hpp"
#include "win/process/probes.hpp"

namespace corvella::win {

namespace {

// The buffer has the largest size Windows allows for a variable, so one call is enough. An unset
// variable and an empty one both give an empty string.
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

// The user's own registration wins over the machine's. A value that is too long for the buffer or
// names no existing file is passed over, so a stale entry of an uninstalled browser does not hide
// a good one.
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

// ---- the roads of lib/page_start.hpp ----

using app_shell::PageStartRoad;
using app_shell::RoadOutcome;

// Unavailable means the road could not be prepared on this system; Failed means that the start
// itself was attempted and refused.
struct Attempt {
  RoadOutcome outcome;
  WinError error;  // of a road that did not start it
};

// `line` is taken by value because CreateProcessW may write into the command line it is given.
Attempt start_plainly(const std::wstring& program, std::wstring line) {
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi)) {
    return {RoadOutcome::Failed, last_error()};
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return {RoadOutcome::Started, {}};
}

// Takes the arguments without the program, which the shell receives apart; the two roads that
// create the process themselves need it as the first word of the line.
Attempt start_through_desktop_shell(const std::wstring& program, const std::wstring& arguments) {
  // Needs COM on this thread: the main thread is apartment-threaded.
  const HRESULT hr = shell_execute_unelevated({to_utf8(program), to_utf8(arguments), std::nullopt});
  if (SUCCEEDED(hr)) return {RoadOutcome::Started, {}};
  return {RoadOutcome::Failed, error_from_hresult(hr)};
}

// The Safer "normal user" level of this process's token (the Administrators group made
// deny-only, the privileges of an administrator removed) at medium integrity, which Safer
// leaves high. A token that cannot be made, or that the system does not take back as a token
// with that integrity, means this system lowers no token.
Attempt start_with_lowered_token(const std::wstring& program, std::wstring line) {
  SAFER_LEVEL_HANDLE level = nullptr;
  if (!SaferCreateLevel(SAFER_SCOPEID_USER, SAFER_LEVELID_NORMALUSER, SAFER_LEVEL_OPEN, &level,
                        nullptr)) {
    return {RoadOutcome::Unavailable, last_error()};
  }
  unique_handle token;
  const BOOL computed = SaferComputeTokenFromLevel(level, nullptr, token.put(), 0, nullptr);
  // Read before the level is closed, since a later call may overwrite the thread's last error. The
  // errors below are saved ahead of LocalFree for the same reason.
  const WinError compute_error = last_error();
  SaferCloseLevel(level);
  if (!computed || !token) return {RoadOutcome::Unavailable, compute_error};

  PSID medium = nullptr;
  if (!ConvertStringSidToSidW(L"S-1-16-8192", &medium)) {
    return {RoadOutcome::Unavailable, last_error()};
  }
  TOKEN_MANDATORY_LABEL label{};
  label.Label.Attributes = SE_GROUP_INTEGRITY;
  label.Label.Sid = medium;
  const BOOL lowered = SetTokenInformation(token.get(), TokenIntegrityLevel, &label,
                                           sizeof(label) + GetLengthSid(medium));
  const WinError lower_error = last_error();
  if (!lowered) {
    LocalFree(medium);
    return {RoadOutcome::Unavailable, lower_error};
  }
  // The label and the SID it points to are both written into this buffer, so it must be larger
  // than the structure alone and aligned for it.
  alignas(TOKEN_MANDATORY_LABEL) std::byte buffer[64] = {};
  DWORD size = 0;
  const BOOL read =
      GetTokenInformation(token.get(), TokenIntegrityLevel, buffer, sizeof(buffer), &size);
  const WinError read_error = last_error();
  // Compares while `medium` is still allocated; a successful read alone does not prove that the
  // level was taken over.
  const bool is_medium =
      read && EqualSid(reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid, medium);
  LocalFree(medium);
  if (!is_medium) {
    return {RoadOutcome::Unavailable,
            read ? WinError{0, 0, "the lowered token is not at medium integrity"} : read_error};
  }

  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessAsUserW(token.get(), program.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &si, &pi)) {
    return {RoadOutcome::Failed, last_error()};
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return {RoadOutcome::Started, {}};
}

// ---- the browser's windows ----

struct PageWindowSearch {
  std::string profile;
  std::map<DWORD, bool> is_page;  // by process id, for this one search
  std::vector<HWND> found;
};

// Keeps visible, unowned windows of other processes, which leaves out dialogs owned by a browser
// window. Answering TRUE for a rejected window matters: FALSE would end the enumeration.
BOOL CALLBACK collect_page_window(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<PageWindowSearch*>(lp);
  if (!IsWindowVisible(hwnd) || GetWindow(hwnd, GW_OWNER) != nullptr) return TRUE;
  DWORD pid = 0;
  if (!GetWindowThreadProcessId(hwnd, &pid) || pid == 0 || pid == GetCurrentProcessId()) {
    return TRUE;
  }
  auto it = s->is_page.find(pid);
  // Several windows often share a process, so its command line is read once a search. One that
  // cannot be read is remembered as not the page's.
  if (it == s->is_page.end()) {
    const std::optional<std::string> line = any_command_line(pid);
    it = s->is_page.emplace(pid, line && names_profile_folder(*line, s->profile)).first;
  }
  if (it->second) s->found.push_back(hwnd);
  return TRUE;
}

}  // namespace

// The environment variable comes first and is taken unchecked, as a launcher that gets no browser
// switches. Then come the registered browsers and last the usual folders, with Edge ahead of
// Chrome in both. An empty program means that none was found.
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

std::wstring page_arguments(const PageShower& shower, const std::string& address,
                            const std::wstring& profile,
                            const std::optional<app_shell::WindowPlacement>& placement) {
  std::wstring line;
  if (shower.is_browser) {
    line = quoted(L"--app=" + to_wide(address));
    line += L" " + quoted(L"--user-data-dir=" + profile);
    line += L" --no-first-run --no-default-browser-check";
  } else {
    line = quoted(to_wide(address));
  }
  // A launcher gets the same two as a browser, after the address, so that it can hand them on.
  if (placement) {
    // Width 1200, height 800, left 10 and top 20 give --window-size=1200,800
    // --window-position=10,20.
    line += fmt::format(L" --window-size={},{} --window-position={},{}", placement->width,
                        placement->height, placement->left, placement->top);
  }
  return line;
}

std::wstring page_command_line(const PageShower& shower, const std::string& address,
                               const std::wstring& profile,
                               const std::optional<app_shell::WindowPlacement>& placement) {
  return quoted(shower.program) + L" " + page_arguments(shower, address, profile, placement);
}

WinResult<PageStarted> start_page_program(const std::wstring& program,
                                          const std::wstring& arguments) {
  const std::wstring line = quoted(program) + L" " + arguments;
  const std::optional<bool> elevated = own_process_elevated();
  std::vector<app_shell::RoadTried> tried;
  std::string passed_over;
  WinError last;
  // Each outcome goes back into `tried`, from which the next road is chosen; the loop ends at the
  // first start or when no road is left. An elevation that could not be read is passed on as
  // unknown.
  while (auto road = app_shell::next_page_start_road(elevated, tried)) {
    Attempt a = *road == PageStartRoad::DesktopShell
                    ? start_through_desktop_shell(program, arguments)
                : *road == PageStartRoad::LoweredToken ? start_with_lowered_token(program, line)
                                                       : start_plainly(program, line);
    tried.push_back({*road, a.outcome});
    if (a.outcome == RoadOutcome::Started) return PageStarted{*road, passed_over};
    if (!passed_over.empty()) passed_over += "; ";
    // Collects the reasons of the roads that did not work, joined by semicolons. A later success
    // still reports them, so a fallback does not go unnoticed.
    passed_over += fmt::format("{}: {}", app_shell::road_name(*road), a.error.text());
    last = a.error;
  }
  return win_fail(WinError{
      last.code, last.hresult,
      "The page's program could not be started with your ordinary rights (" + passed_over + ")"});
}

std::wstring page_profile_folder() {
  PWSTR local = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) {
    folder = std::wstring(local) + L"\\Corvella\\Page";
  }
  // The pointer must be freed whether or not the call succeeded; null is allowed.
  CoTaskMemFree(local);
  return folder;
}

PageWindow own_page_window() {
  std::wstring folder = page_profile_folder();
  // Must come before the move below, which leaves `folder` without its text.
  set_page_profile(to_utf8(folder));
  return PageWindow(std::move(folder));
}

std::vector<HWND> PageWindow::windows() const {
  if (profile_.empty()) return {};
  PageWindowSearch search{to_utf8(profile_), {}, {}};
  EnumWindows(collect_page_window, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::size_t PageWindow::close_windows() const {
  const std::vector<HWND> found = windows();
  // Posted, not sent, so a hung browser cannot block this thread. The count returned is of windows
  // asked to close, which may still be open.
  for (HWND w : found) PostMessageW(w, WM_CLOSE, 0, 0);
  return found.size();
}

// An empty optional means success without a new start: the page was already open or is still on
// its way.
WinResult<std::optional<PageStarted>> PageWindow::show(const std::string& address, bool page_open) {
  if (page_open) {
    // Show, restore, focus, in this order; each failure is ignored. Under Wine the browser is
    // a program of the host and has no window here.
    const std::vector<HWND> found = windows();
    if (!found.empty()) {
      HWND w = found.front();
      ShowWindow(w, SW_SHOW);
      // Restoring just a minimised window matters: SW_RESTORE would also shrink a maximised one.
      if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
      SetForegroundWindow(w);
    }
    return std::optional<PageStarted>();
  }
  // A browser that is still starting has not connected yet: a second window would follow.
  if (started_ && std::chrono::steady_clock::now() - *started_ < std::chrono::seconds(10)) {
    return std::optional<PageStarted>();
  }
  const PageShower shower = find_page_shower();
  if (shower.program.empty()) {
    return win_fail(WinError{ERROR_FILE_NOT_FOUND, 0x80070002,
                             "No Chromium-family browser (Edge or Chrome) was found"});
  }
  // Creates missing parent folders too. The result is ignored, so a failure here does not stop the
  // start.
  if (shower.is_browser && !profile_.empty())
    SHCreateDirectoryExW(nullptr, profile_.c_str(), nullptr);
  auto started =
      start_page_program(shower.program, page_arguments(shower, address, profile_, placement_));
  if (!started.ok()) return win_fail(started.error());
  // Set after a successful start alone, so a failed one can be retried at once.
  started_ = std::chrono::steady_clock::now();
  return std::optional<PageStarted>(std::move(*started));
}

}  // namespace corvella::win
