#pragma once
// The capture of the open desktop into the makings of a workspace: the monitors, one or more
// items a window (programs, Explorer folders, consoles, terminal windows with their tabs,
// Store apps) with their placements, and notes on what had to be left out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/desktop.hpp"
#include "model/model.hpp"
#include "wsl/wsl.hpp"

namespace corvella {

struct CaptureResult {
  std::vector<Monitor> monitors;
  std::vector<Item> items;
  std::vector<std::string> skipped;        // notes, in the order they arose
  bool needs_admin = false;                // "needsAdmin"
  std::vector<std::string> store_skipped;  // "storeSkipped": titles of unreadable Store frames
  friend bool operator==(const CaptureResult&, const CaptureResult&) = default;
};

// The whole capture over the desktop seam; never fails (problems become notes). COM must be
// initialised on the calling thread (the Windows entry does that).
CaptureResult capture_desktop(Desktop& desktop, WslRunner& wsl);

// The WSL probe's view of the machine: command lines from the desktop, runs from the runner.
class DesktopWslHost : public WslHost {
 public:
  DesktopWslHost(Desktop& desktop, WslRunner& runner) : desktop_(desktop), runner_(runner) {}
  std::optional<std::string> command_line(std::uint32_t pid) override;
  std::optional<std::string> run_probe(const std::optional<std::string>& distro,
                                       std::string_view script) override;
  std::uint64_t system_time() override;

 private:
  Desktop& desktop_;
  WslRunner& runner_;
};

// The directory and command of a console or terminal tab whose host shell process was
// created at `created` with id `pid`. The command is source text for `shell`.
ProbeResult<TerminalTab> probe_console(std::uint64_t created, std::uint32_t pid, ShellKind shell,
                                       const std::vector<ProcessEntry>& processes,
                                       WslProbeCache& wsl, Desktop& desktop, WslHost& host);

// The arguments part of a command line: what follows the program token, leading blanks
// skipped; empty when there is no program token or nothing after it.
std::string command_args(std::string_view line);

// A child of `parent_pid` that is not a console host (conhost.exe, OpenConsole.exe).
bool is_console_child(std::uint32_t parent_pid, const ProcessEntry& process);

}  // namespace corvella
