#pragma once
// WSL sessions: finding out what a wsl.exe console or tab shows (directory and command inside
// the distribution), and the wsl.exe arguments that open such a session again.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.hpp"

namespace corvella {

// The server names under which Windows shares each distribution's file system. Capture writes
// the current one; wsl_args reads both.
inline constexpr std::string_view kWslShareServer = "wsl.localhost";
inline constexpr std::string_view kWslOlderShareServer = "wsl$";

// One live session as the probe script reported it.
struct WslSession {
  std::string cwd;      // a Linux path
  std::string command;  // shell source, possibly empty
  double age = 0;       // seconds since the session's relay process started
  friend bool operator==(const WslSession&, const WslSession&) = default;
};

struct WslSnapshot {
  std::string distro;  // empty when the probe named none
  std::vector<WslSession> sessions;
  friend bool operator==(const WslSnapshot&, const WslSnapshot&) = default;
};

// One capture's probes. Each key is probed once, failed or not; each session is handed out once.
struct WslProbeCache {
  struct Entry {
    std::optional<WslSnapshot> snapshot;  // absent: the probe failed
    std::uint64_t probe_time = 0;         // file-time ticks
  };
  std::map<std::string, Entry> snapshots;                // distribution lower-cased, or ""
  std::map<std::string, std::vector<std::size_t>> used;  // reported distro lower-cased
};

// What the probe needs of the machine; the Windows layer runs wsl.exe, tests script it.
class WslHost {
 public:
  virtual ~WslHost() = default;
  // The full command line of a process, or nothing when it cannot be read.
  virtual std::optional<std::string> command_line(std::uint32_t pid) = 0;
  // Runs `wsl.exe [-d <distro>] -- sh -s` with `script` on standard input and gives its
  // standard output, or nothing when the run failed (no start, no end in time, no output).
  virtual std::optional<std::string> run_probe(const std::optional<std::string>& distro,
                                               std::string_view script) = 0;
  // The current system time in file-time ticks (100 ns since 1601-01-01 UTC).
  virtual std::uint64_t system_time() = 0;
};

// Runs the probe: the Windows layer starts wsl.exe, tests script it.
class WslRunner {
 public:
  virtual ~WslRunner() = default;
  // Runs `wsl.exe [-d <distro>] -- sh -s` with `script` on standard input and gives its
  // standard output, or nothing when the run failed (no start, no end in time, no output).
  virtual std::optional<std::string> run(const std::optional<std::string>& distro,
                                         std::string_view script) = 0;
  // The current system time in file-time ticks (100 ns since 1601-01-01 UTC).
  virtual std::uint64_t system_time() = 0;
};

// The script fed to sh inside the distribution. It lists the sessions as lines of
// TAB-separated fields: "D", distro; "U", uptime; "S", start ticks, name, cwd, command, child
// cwd, child command. Commands are shell source (arguments quoted where needed); TAB, CR and
// LF inside a field become spaces so that no field can forge a line. PROC_ROOT, when set,
// replaces /proc (for tests).
extern const std::string_view kWslProbeScript;

WslSnapshot parse_wsl_probe(std::string_view text);

// The distribution named on a wsl.exe command line (-d / --distribution), if any.
std::optional<std::string> wsl_command_line_distro(std::string_view command_line);

// A Linux path of a session in `distro` in Windows form: /mnt/c/x -> C:\x, else the share path.
std::string wsl_windows_path(std::string_view linux_path, std::string_view distro);

// The tab of the session that a wsl.exe process (created at `created`, file-time ticks) shows;
// nothing when it cannot be told. Runs at most one probe per distribution key per cache.
std::optional<TerminalTab> probe_wsl(WslProbeCache& cache, std::uint64_t created, std::uint32_t pid,
                                     WslHost& host);

// The arguments for wsl.exe (without the program) that open `cwd` and run `command`.
std::string wsl_args(std::string_view cwd, std::string_view command);

}  // namespace corvella
