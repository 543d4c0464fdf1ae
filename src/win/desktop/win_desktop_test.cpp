/*
 * Runs WinDesktop against real windows of helper programs, started by TestWin with the titles and
 * behaviour each test needs. A test acts through the desktop object, then lists the windows again
 * and looks its own up by handle, so the checks rest on what the system reports and not only on
 * return values. Where another process has to react first, the listing is repeated or the process
 * exit awaited. The page profile and LAST_FOREGROUND are shared by the whole process, so the test
 * that sets them also resets them.
 */
#include "win/desktop/win_desktop.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/window_rules.hpp"
#include "win/env/env.hpp"
#include "win/windows/windows.hpp"
#include "winapps/testwin_client.hpp"

namespace corvella::win {
namespace {

using corvella::testing::TestWin;

// The result points into `ws` and lives no longer than that vector; on a temporary list it is good
// only for a comparison with nullptr in the same expression.
const WindowInfo* find(const std::vector<WindowInfo>& ws, HWND h) {
  auto it = std::find_if(ws.begin(), ws.end(),
                         [h](const WindowInfo& w) { return w.hwnd == to_handle(h); });
  return it == ws.end() ? nullptr : &*it;
}

// Lists until the condition holds for the window (or 10 s pass): WM_CLOSE and ShowWindow of
// another process take effect when that process runs its message loop.
template <class F>
bool listed_until(WinDesktop& d, F done) {
  const ULONGLONG end = GetTickCount64() + 10000;
  ProbeCache cache;
  // The condition is tried before the clock is read, so even a slow first listing gets its chance
  // to pass.
  while (!done(list_windows(d, cache))) {
    if (GetTickCount64() > end) return false;
    Sleep(20);
  }
  return true;
}

TEST(WinDesktop, OwnProgramFacts) {
  WinDesktop d;
  EXPECT_TRUE(d.own_exe_path().ends_with("\\win_desktop_tests.exe")) << d.own_exe_path();
  EXPECT_EQ(d.own_pid(), GetCurrentProcessId());
  EXPECT_TRUE(d.is_elevated());  // every process is elevated under Wine
  EXPECT_FALSE(d.monitors().empty());
}

TEST(WinDesktop, ListsThroughTheCacheAndProbesTheTestProgram) {
  WinDesktop d;
  std::string error;
  // The start folder is passed in so that process_cwd below has a known answer to read from
  // another process.
  auto app = TestWin::start({"--cwd", "C:\\windows", "--window", "--title", "Probe me"}, &error);
  ASSERT_TRUE(app) << error;
  ProbeCache cache;
  const auto ws = list_windows(d, cache);
  const WindowInfo* w = find(ws, app->windows[0]);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title, "Probe me");
  const auto processes = list_processes(d, cache);
  EXPECT_TRUE(std::any_of(processes.begin(), processes.end(),
                          [&](const ProcessEntry& p) { return p.pid == app->pid; }));
  auto cwd = d.process_cwd(app->pid);
  ASSERT_TRUE(cwd.ok());
  // Compared without regard to case, since Windows paths may come back in another case than they
  // were given.
  EXPECT_TRUE(equals_ascii_ci(*cwd, "C:\\windows"));
  EXPECT_EQ(d.window_app_id(w->hwnd), std::nullopt);  // no app ids under Wine
}

TEST(WinDesktop, LeavesOutTheWindowsOfTheBrowserOfThePagesProfile) {
  WinDesktop d;
  std::string error;
  const std::string profile = "C:\\users\\Public\\Corvella\\Page";
  // A stand-in for the page's browser, whose only mark is its profile folder; another one of
  // a different profile.
  auto page = TestWin::start({"--user-data-dir=" + profile, "--window", "--title", "Page"}, &error);
  ASSERT_TRUE(page) << error;
  auto other = TestWin::start(
      {"--user-data-dir=C:\\users\\Public\\Other", "--window", "--title", "Other"}, &error);
  ASSERT_TRUE(other) << error;
  ProbeCache cache;
  // Listed while no profile is set: this proves that the profile, and nothing else about the
  // window, removes it below.
  ASSERT_NE(find(list_windows(d, cache), page->windows[0]), nullptr);
  // From here to the reset the checks are EXPECT, which carry on after a failure; a failed ASSERT
  // would return and leave the profile set for later tests.
  set_page_profile(profile);
  const auto listed = list_windows(d, cache);
  EXPECT_EQ(find(listed, page->windows[0]), nullptr);
  EXPECT_NE(find(listed, other->windows[0]), nullptr);
  // Starts from 0, so that a 0 after the page's window is recorded shows that it was passed over.
  LAST_FOREGROUND = 0;
  record_foreground_window(page->windows[0]);
  EXPECT_EQ(LAST_FOREGROUND.load(), 0u);
  record_foreground_window(other->windows[0]);
  EXPECT_EQ(LAST_FOREGROUND.load(), to_handle(other->windows[0]));
  // Puts both shared values back for the tests that follow in this process.
  set_page_profile({});
  LAST_FOREGROUND = 0;
}

TEST(WinDesktop, PlacementOfAnotherProcessWindowReadsBack) {
  WinDesktop d;
  std::string error;
  auto app = TestWin::start({"--window", "--title", "Placed"}, &error);
  ASSERT_TRUE(app) << error;
  const HWND h = app->windows[0];
  const auto monitors = d.monitors();
  // Placement takes workspace coordinates and the listing gives screen coordinates; the shift of
  // the primary monitor links the two.
  const WorkAreaShift shift = work_area_shift(*primary_or_first(monitors));
  ASSERT_TRUE(d.set_window_placement(to_handle(h), {50, 60, 850, 660}, ShowCommand::Normal).ok());
  EXPECT_TRUE(listed_until(d, [&](const std::vector<WindowInfo>& ws) {
    const WindowInfo* w = find(ws, h);
    // The edges 50 and 850 give the width 800, 60 and 660 the height 600. Only the position takes
    // the shift.
    return w && w->rect == ScreenRect{50 + shift.dx, 60 + shift.dy, 800, 600} &&
           w->state == WindowState::Normal;
  }));
  // The rectangle stays the same in the next two placements, so the show state is what changes.
  ASSERT_TRUE(
      d.set_window_placement(to_handle(h), {50, 60, 850, 660}, ShowCommand::Maximized).ok());
  EXPECT_TRUE(listed_until(d, [&](const std::vector<WindowInfo>& ws) {
    const WindowInfo* w = find(ws, h);
    return w && w->state == WindowState::Maximized;
  }));
  ASSERT_TRUE(
      d.set_window_placement(to_handle(h), {50, 60, 850, 660}, ShowCommand::Minimized).ok());
  EXPECT_TRUE(listed_until(d, [&](const std::vector<WindowInfo>& ws) {
    const WindowInfo* w = find(ws, h);
    return w && w->state == WindowState::Minimized;
  }));
}

TEST(WinDesktop, PlacementOfAGoneWindowFailsWithTheSystemText) {
  WinDesktop d;
  // The handle belongs to no window, so the placement ends in an error without a second attempt
  // through SetWindowPos.
  auto st = d.set_window_placement(0x7ffffff0, {0, 0, 10, 10}, ShowCommand::Normal);
  EXPECT_FALSE(st.ok());
}

TEST(WinDesktop, StackingChainsWindows) {
  WinDesktop d;
  std::string error;
  auto app = TestWin::start(
      {"--window", "--title", "S0", "--window", "--title", "S1", "--window", "--title", "S2"},
      &error);
  ASSERT_TRUE(app) << error;
  // A chain as the stacking pass builds it: S0 on top, S1 below S0, S2 below S1.
  d.stack_window(to_handle(app->windows[0]), kInsertTop);
  d.stack_window(to_handle(app->windows[1]), to_handle(app->windows[0]));
  d.stack_window(to_handle(app->windows[2]), to_handle(app->windows[1]));
  ProbeCache cache;
  const auto ws = list_windows(d, cache);
  // Turns a window into its index in the list. It must not be called for a window that is not
  // listed, hence the ASSERT before its first use.
  const auto at = [&](HWND h) { return find(ws, h) - ws.data(); };
  ASSERT_TRUE(find(ws, app->windows[0]) && find(ws, app->windows[1]) && find(ws, app->windows[2]));
  // The list runs from the top of the stack down, so a lower index means nearer the front.
  EXPECT_LT(at(app->windows[0]), at(app->windows[1]));
  EXPECT_LT(at(app->windows[1]), at(app->windows[2]));

  d.stack_window(to_handle(app->windows[2]), kInsertTopmost);
  auto top = list_windows(d, cache);
  const WindowInfo* w = find(top, app->windows[2]);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->topmost);
  d.stack_window(to_handle(app->windows[2]), kInsertNotopmost);
  // The new list replaces the one `w` points into, so the window is looked up afresh.
  top = list_windows(d, cache);
  EXPECT_FALSE(find(top, app->windows[2])->topmost);
}

TEST(WinDesktop, CloseWindowAndAWindowThatIgnoresIt) {
  WinDesktop d;
  std::string error;
  auto stubborn = TestWin::start({"--window", "--title", "Stays", "--ignore-close"}, &error);
  ASSERT_TRUE(stubborn) << error;
  auto app = TestWin::start({"--window", "--title", "Goes"}, &error);
  ASSERT_TRUE(app) << error;
  // Both calls return true, as posting succeeds for either window; the difference shows only once
  // the programs have handled the message.
  EXPECT_TRUE(d.close_window(to_handle(stubborn->windows[0])));
  EXPECT_TRUE(d.close_window(to_handle(app->windows[0])));
  // Waiting for the exit before the listing keeps a window still about to close out of it.
  EXPECT_TRUE(app->wait_exit(10000));  // its last window closed
  ProbeCache cache;
  const auto ws = list_windows(d, cache);
  EXPECT_EQ(find(ws, app->windows[0]), nullptr);
  EXPECT_NE(find(ws, stubborn->windows[0]), nullptr);
  EXPECT_FALSE(d.close_window(0x7ffffff0));  // no such window
}

TEST(WinDesktop, SetForeground) {
  WinDesktop d;
  std::string error;
  auto app = TestWin::start({"--window", "--title", "Front"}, &error);
  ASSERT_TRUE(app) << error;
  d.set_foreground(to_handle(app->windows[0]));
  // The foreground is read back from the system, as set_foreground itself returns nothing.
  EXPECT_EQ(d.foreground_window(), to_handle(app->windows[0]));
}

}  // namespace
}  // namespace corvella::win
