#pragma once
// Runs the WSL probe script through wsl.exe: `wsl.exe [-d <distro>] -- sh -s` with the script
// on standard input, polled until it ends or the time limit passes. A run never hangs the
// capture: the child gets exactly its three handles, our copies of its ends are closed at
// once, the input pipe holds the whole script, and the reader is joined within the deadline.

#include <cstdint>
#include <string>

#include "win/base/system_folders.hpp"
#include "wsl/wsl.hpp"

namespace corvella::win {

struct WslRunTiming {
  std::uint32_t poll_ms = 50;
  std::uint32_t limit_ms = 15'000;
};

class WinWslRunner : public WslRunner {
 public:
  // `program` is the full path of the wsl.exe to run: the system's, in System32. It is never
  // looked up: this program's own folder and the current folder come first in that search.
  explicit WinWslRunner(WslRunTiming timing = {},
                        std::wstring program = system_program(ProgramFolder::System, "wsl.exe"))
      : timing_(timing), program_(std::move(program)) {}

  std::optional<std::string> run(const std::optional<std::string>& distro,
                                 std::string_view script) override;
  // GetSystemTimePreciseAsFileTime.
  std::uint64_t system_time() override;

 private:
  WslRunTiming timing_;
  std::wstring program_;
};

}  // namespace corvella::win
