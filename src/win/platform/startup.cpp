/*
 * Lets instances of the program find each other through one named event: the first creates it and
 * listens on it, and a later start opens and sets it to bring up the first one's window. The name
 * existing at all means an instance is running, which is also what the wait for a previous
 * instance polls.
 */
#include "win/platform/startup.hpp"

#include <sddl.h>
#include <shellapi.h>

#include <chrono>
#include <thread>

#include "win/base/module_path.hpp"
#include "win/base/text.hpp"
#include "win/process/probes.hpp"

namespace corvella::win {

bool signal_running_instance() {
  unique_handle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, kShowEventName));
  if (!event) return false;
  // The running instance may then bring its window to the front.
  AllowSetForegroundWindow(ASFW_ANY);
  // Set only after the foreground right is granted, since the other instance may wake at once.
  SetEvent(event.get());
  return true;
}

void wait_for_previous_instance() {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    unique_handle event(OpenEventW(SYNCHRONIZE, FALSE, kShowEventName));
    if (!event) return;
    // A named event lives until its last handle closes. Held through the sleep, this one would
    // keep the name alive after the other instance had gone.
    event.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::wstring program_path() { return module_path().value_or(std::wstring()); }

bool relaunch_elevated(const std::string& parameters) {
  const std::wstring path = program_path();
  if (path.empty()) return false;
  const std::wstring params = to_wide(parameters);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"runas", path.c_str(), params.c_str(), nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success as a value above 32; 5, access denied, gives false.
  return result > 32;
}

ShowEvent create_show_event() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, FALSE};
  const bool converted = ConvertStringSecurityDescriptorToSecurityDescriptorW(
      kShowEventSddl, SDDL_REVISION_1, &descriptor, nullptr);
  // Without the descriptor the event gets the default one; start-up goes on.
  if (converted) attributes.lpSecurityDescriptor = descriptor;
  // Flags of 0 make an auto-reset event that starts unset: each wait that ends clears it, and
  // several signals before that count as one.
  unique_handle event(CreateEventExW(converted ? &attributes : nullptr, kShowEventName, 0,
                                     SYNCHRONIZE | EVENT_MODIFY_STATE));
  // Read before LocalFree, which may overwrite it.
  const DWORD error = GetLastError();
  if (converted) LocalFree(descriptor);
  if (!event) {
    return {error == ERROR_ACCESS_DENIED ? app_shell::ShowEventClaim::Denied
                                         : app_shell::ShowEventClaim::Unavailable,
            {}};
  }
  // The call also succeeds on an existing event; the handle is closed on return, so the event's
  // life stays with its creator.
  if (error == ERROR_ALREADY_EXISTS) return {app_shell::ShowEventClaim::AlreadyThere, {}};
  return {app_shell::ShowEventClaim::Created, std::move(event)};
}

void listen_show_event(HANDLE event, const std::function<void()>& on_signal) {
  while (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) on_signal();
}

std::vector<std::string> command_line_args() {
  int count = 0;
  // The array and its strings are one block, freed together. For a program started with just
  // --hidden, count is 2 and the result holds one entry.
  unique_hlocal argv(reinterpret_cast<HLOCAL>(CommandLineToArgvW(GetCommandLineW(), &count)));
  std::vector<std::string> args;
  if (!argv) return args;
  auto** items = reinterpret_cast<LPWSTR*>(argv.get());
  for (int i = 1; i < count; ++i) args.push_back(to_utf8(items[i]));
  return args;
}

Result<bool> WinInstanceControl::is_elevated() {
  auto elevated = win::is_elevated(GetCurrentProcess());
  if (!elevated.ok()) return fail(elevated.error());
  return *elevated;
}

app_shell::ShowEventClaim WinInstanceControl::create_show_event() {
  // The win:: prefix picks the free function; without it the method would call itself.
  ShowEvent e = win::create_show_event();
  event_ = std::move(e.handle);
  return e.claim;
}

}  // namespace corvella::win
