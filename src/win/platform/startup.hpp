#pragma once
// Start-up against the system: the show event "Local\Corvella.Show", the elevated restart and
// the process's own arguments.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app_shell/startup.hpp"
#include "win/base/error.hpp"
#include "win/base/owners.hpp"

namespace corvella::win {

inline constexpr wchar_t kShowEventName[] = L"Local\\Corvella.Show";
// Owner: synchronise, modify and query; authenticated users: synchronise and modify; a
// medium integrity label without write-up.
inline constexpr wchar_t kShowEventSddl[] =
    L"D:(A;;0x100003;;;OW)(A;;0x100002;;;AU)S:(ML;;NW;;;ME)";

bool signal_running_instance();
// Polls every 100 ms, for at most 10 s, until the event can no longer be opened.
void wait_for_previous_instance();
// The full path of this program file; empty when it cannot be read.
std::wstring program_path();
// ShellExecuteW "runas" of this program with `parameters` (UTF-8); true when started.
bool relaunch_elevated(const std::string& parameters);

struct ShowEvent {
  app_shell::ShowEventClaim claim;
  unique_handle handle;  // set only for Created; never closed while the process runs
};
ShowEvent create_show_event();

// The body of the listener thread: one `on_signal` per wake-up; returns when a wait fails.
void listen_show_event(HANDLE event, const std::function<void()>& on_signal);

// The arguments after the program name, by the standard rules, as UTF-8.
std::vector<std::string> command_line_args();

class WinInstanceControl final : public app_shell::InstanceControl {
 public:
  bool signal_running_instance() override { return win::signal_running_instance(); }
  void wait_for_previous_instance() override { win::wait_for_previous_instance(); }
  Result<bool> is_elevated() override;
  bool relaunch_elevated(const std::string& parameters) override {
    return win::relaunch_elevated(parameters);
  }
  app_shell::ShowEventClaim create_show_event() override;

  unique_handle take_show_event() { return std::move(event_); }

 private:
  unique_handle event_;
};

}  // namespace corvella::win
