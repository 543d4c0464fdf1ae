#include "win/env/env.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/window_rules.hpp"
#include "win/base/owners.hpp"
#include "win/windows/windows.hpp"
#include "winapps/testwin_client.hpp"

namespace corvella::win {
namespace {

using corvella::testing::TestWin;

TEST(ProcessSnapshot, HoldsTheTestProgramWithPathParentAndCreationTime) {
  std::string error;
  auto app = TestWin::start({"--window"}, &error);
  ASSERT_TRUE(app) << error;
  const auto processes = snapshot_processes();
  auto it = std::find_if(processes.begin(), processes.end(),
                         [&](const ProcessEntry& p) { return p.pid == app->pid; });
  ASSERT_NE(it, processes.end());
  EXPECT_TRUE(it->exe.ends_with("\\testwin.exe")) << it->exe;
  EXPECT_EQ(it->parent_pid, GetCurrentProcessId());
  FILETIME created{}, a{}, b{}, c{};
  ASSERT_TRUE(GetProcessTimes(app->process(), &created, &a, &b, &c));
  EXPECT_EQ(it->created, (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime);
  EXPECT_GT(it->created, 0u);
  auto self = std::find_if(processes.begin(), processes.end(),
                           [](const ProcessEntry& p) { return p.pid == GetCurrentProcessId(); });
  ASSERT_NE(self, processes.end());
  EXPECT_TRUE(self->exe.ends_with("\\win_env_tests.exe"));
}

// Wine registers no CLSID_ShellWindows: the listing is empty, not an error. The tab and
// file-URL rules of real Explorer windows have no Wine counterpart.
TEST(ExplorerWindows, NoShellWindowsCollectionUnderWineGivesNone) {
  com_apartment com;
  EXPECT_TRUE(snapshot_explorer_windows().empty());
}

TEST(ConsoleOwners, OnlyPseudoConsoleWindowsWithOwners) {
  std::string error;
  auto app = TestWin::start({"--window", "--title", "Host",                                  //
                             "--window", "--class", "PseudoConsoleWindow", "--title", "pc",  //
                             "--owner", "0", "--show", "hide",                               //
                             "--window", "--class", "PseudoConsoleWindow", "--title", "lone"},
                            &error);
  ASSERT_TRUE(app) << error;
  const auto owners = console_owners();
  EXPECT_NE(
      std::find(owners.begin(), owners.end(), ConsoleOwner{app->pid, to_handle(app->windows[0])}),
      owners.end());
  EXPECT_EQ(std::count_if(owners.begin(), owners.end(),
                          [&](const ConsoleOwner& o) { return o.pid == app->pid; }),
            1);  // the hidden owned one counts, the one without owner does not
}

// Pumps this thread's messages until the condition holds or 10 s pass.
template <class F>
bool pump_until(F done) {
  const ULONGLONG end = GetTickCount64() + 10000;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}

// Wine 8 installs the hook and delivers other WinEvents (object creation, focus) but never
// raises EVENT_SYSTEM_FOREGROUND, so here the installation records the current foreground
// window, and the hook procedure is then called as the system would call it.
TEST(ForegroundHook, InstallRecordsTheCurrentForegroundAndTheProcRecordsLaterOnes) {
  std::string error;
  auto app =
      TestWin::start({"--window", "--title", "First", "--window", "--title", "Second"}, &error);
  ASSERT_TRUE(app) << error;
  ASSERT_EQ(app->command("front 0"), "ok");
  ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == app->windows[0]; }));
  LAST_FOREGROUND = 0;
  unique_hwineventhook hook = install_foreground_hook();
  ASSERT_TRUE(hook) << GetLastError();
  EXPECT_EQ(LAST_FOREGROUND.load(), to_handle(app->windows[0]));
  foreground_hook_proc(hook.get(), EVENT_SYSTEM_FOREGROUND, app->windows[1], OBJID_WINDOW,
                       CHILDID_SELF, 0, 0);
  EXPECT_EQ(LAST_FOREGROUND.load(), to_handle(app->windows[1]));
  hook.reset();
  LAST_FOREGROUND = 0;
}

TEST(ForegroundHook, ToolWindowAndOwnWindowLeaveTheRecordUnchanged) {
  std::string error;
  auto app = TestWin::start({"--window", "--title", "Tool", "--exstyle", "80"}, &error);
  ASSERT_TRUE(app) << error;
  HWND own = CreateWindowExW(0, L"STATIC", L"Own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                             nullptr, nullptr, nullptr, nullptr);
  LAST_FOREGROUND = 0x4242;
  record_foreground_window(app->windows[0]);
  record_foreground_window(own);
  record_foreground_window(nullptr);
  EXPECT_EQ(LAST_FOREGROUND.load(), 0x4242u);
  DestroyWindow(own);
  LAST_FOREGROUND = 0;
}

}  // namespace
}  // namespace corvella::win
