// The runner against a fake wsl.exe copied beside this test program (found first by
// CreateProcessW). Wine has no WSL; what is tested is the process handling itself.
#include "win/capture/wsl_runner.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "capture/capture.hpp"

namespace corvella::win {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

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
  WinWslRunner runner;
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
  WinWslRunner runner;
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
  WinWslRunner runner({.poll_ms = 10, .limit_ms = 300});
  EXPECT_FALSE(runner.run(std::nullopt, "script\n"));
}

TEST(WinWslRunner, OutputHeldOpenByAGrandchildFailsWithinTheDeadline) {
  FakeWslMode mode(L"grandchild", L"3000");
  WinWslRunner runner({.poll_ms = 10, .limit_ms = 500});
  EXPECT_FALSE(runner.run(std::nullopt, "script\n"));
}

TEST(WinWslRunner, StartFailureIsAFailedProbe) {
  WinWslRunner runner({}, L"corvella-no-such-program.exe");
  EXPECT_FALSE(runner.run(std::nullopt, "script\n"));
}

TEST(WinWslRunner, SystemTimeIsAFileTime) {
  WinWslRunner runner;
  // 2020-01-01 in file-time ticks: a clock on another scale would be far from it.
  EXPECT_GT(runner.system_time(), 132'223'104'000'000'000ull);
}

}  // namespace
}  // namespace corvella::win
