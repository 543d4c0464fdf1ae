// The runner against the fake wsl.exe of tests\winapps, given by its full path. Wine has no
// WSL; what is tested is the process handling itself, and that the runner never starts a
// wsl.exe that a search by name would find.
#include "win/capture/wsl_runner.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "capture/capture.hpp"
#include "winapps/planted_client.hpp"

namespace corvella::win {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A runner of the fake wsl.exe.
WinWslRunner fake_runner(WslRunTiming timing = {}) {
  return WinWslRunner(timing, corvella::testing::winapp_path(L"wsl.exe"));
}

class FakeWslMode {
 public:
  explicit FakeWslMode(const wchar_t* mode, const wchar_t* sleep_ms = nullptr) {
    SetEnvironmentVariableW(L"CORVELLA_FAKE_WSL", mode);
    SetEnvironmentVariableW(L"CORVELLA_FAKE_WSL_SLEEP_MS", sleep_ms);
  }
  ~FakeWslMode() {
    SetEnvironmentVariableW(L"CORVELLA_FAKE_WSL", nullptr);
    SetEnvironmentVariableW(L"CORVELLA_FAKE_WSL_SLEEP_MS", nullptr);
  }
};

TEST(WinWslRunner, FeedsTheScriptAndReadsTheOutput) {
  FakeWslMode mode(L"canned");
  WinWslRunner runner = fake_runner();
  // Larger than a default pipe buffer: the write must not wait on the reader.
  std::string script(300'000, 'x');
  auto out = runner.run(std::string("Ubuntu Preview"), script);
  ASSERT_TRUE(out);
  EXPECT_THAT(*out, StartsWith("ARGS\t-d \"Ubuntu Preview\" -- sh -s\nSTDIN\t300000\n"));

  out = runner.run(std::nullopt, "echo\n");
  ASSERT_TRUE(out);
  EXPECT_THAT(*out, StartsWith("ARGS\t-- sh -s\nSTDIN\t5\n"));
}

TEST(WinWslRunner, ProbeThroughTheRunnerGivesATab) {
  FakeWslMode mode(L"canned");
  WinWslRunner runner = fake_runner();
  // The fake's session started at tick 1000 of an uptime of 100.5 s: 90.5 s old.
  struct Host : WslHost {
    WinWslRunner& runner;
    explicit Host(WinWslRunner& r) : runner(r) {}
    std::optional<std::string> command_line(std::uint32_t) override { return "wsl.exe"; }
    std::optional<std::string> run_probe(const std::optional<std::string>& distro,
                                         std::string_view script) override {
      return runner.run(distro, script);
    }
    std::uint64_t system_time() override { return runner.system_time(); }
  } host(runner);
  WslProbeCache cache;
  std::uint64_t created = runner.system_time() - 905'000'000ull;
  auto tab = probe_wsl(cache, created, 1, host);
  ASSERT_TRUE(tab);
  EXPECT_EQ(*tab, (TerminalTab{ShellKind::Wsl, "C:\\src", "make 'a b'"}));
}

TEST(WinWslRunner, StopsAProbeThatDoesNotEnd) {
  FakeWslMode mode(L"sleep");
  WinWslRunner runner = fake_runner({.poll_ms = 10, .limit_ms = 300});
  EXPECT_FALSE(runner.run(std::nullopt, "script\n"));
}

TEST(WinWslRunner, OutputHeldOpenByAGrandchildFailsWithinTheDeadline) {
  FakeWslMode mode(L"grandchild", L"3000");
  WinWslRunner runner = fake_runner({.poll_ms = 10, .limit_ms = 500});
  EXPECT_FALSE(runner.run(std::nullopt, "script\n"));
}

TEST(WinWslRunner, StartFailureIsAFailedProbe) {
  WinWslRunner runner({}, L"corvella-no-such-program.exe");
  EXPECT_FALSE(runner.run(std::nullopt, "script\n"));
}

TEST(WinWslRunner, RunsTheSystemsWslNeverAPlantedOne) {
  wchar_t system[MAX_PATH + 1] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  // A wsl.exe beside this program, in the current folder and first on PATH: CreateProcessW's
  // search finds the first two before System32.
  corvella::testing::PlantedPrograms planted({L"wsl.exe"});
  ASSERT_TRUE(planted.error.empty()) << planted.error;
  FakeWslMode mode(L"canned");
  WinWslRunner runner;
  const auto out = runner.run(std::nullopt, "script\n");
  EXPECT_TRUE(planted.started().empty()) << "a planted wsl.exe was started";
  // Wine has no wsl.exe in System32: the probe fails as on a machine without WSL.
  const std::wstring system_wsl = std::wstring(system) + L"\\wsl.exe";
  if (GetFileAttributesW(system_wsl.c_str()) == INVALID_FILE_ATTRIBUTES) EXPECT_FALSE(out);
}

TEST(WinWslRunner, SystemTimeIsAFileTime) {
  WinWslRunner runner;
  // 2020-01-01 in file-time ticks: a clock on another scale would be far from it.
  EXPECT_GT(runner.system_time(), 132'223'104'000'000'000ull);
}

}  // namespace
}  // namespace corvella::win
