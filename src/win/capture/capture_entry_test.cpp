// A capture of the real Wine desktop: the project's test windows and notepad.exe. Wine has no
// Explorer windows, Store apps, terminals or command lines of other processes, and reports
// every process elevated; those paths are covered natively on the fake desktop.
#include "win/capture/capture_entry.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "base/text.hpp"
#include "capture/matching.hpp"
#include "win/base/text.hpp"
#include "win/capture/wsl_runner.hpp"
#include "win/desktop/win_desktop.hpp"
#include "winapps/testwin_client.hpp"

namespace corvella::win {
namespace {

using corvella::testing::TestWin;

// Starts notepad.exe and waits for its window; null after 20 s.
HWND start_notepad(PROCESS_INFORMATION& pi) {
  wchar_t command[] = L"notepad.exe";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return nullptr;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    struct Find {
      DWORD pid;
      HWND found = nullptr;
    } find{pi.dwProcessId};
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
          auto* f = reinterpret_cast<Find*>(p);
          DWORD pid = 0;
          GetWindowThreadProcessId(h, &pid);
          if (pid == f->pid && IsWindowVisible(h) && !GetWindow(h, GW_OWNER)) f->found = h;
          return f->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&find));
    if (find.found) return find.found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

// Under Wine every listed window is an app whose process opens, so the items follow a listing
// taken right after the capture one to one.
const Item* item_of(const CaptureResult& r, const std::vector<WindowInfo>& windows, HWND hwnd,
                    std::size_t* index = nullptr) {
  for (std::size_t i = 0; i < windows.size() && i < r.items.size(); ++i) {
    if (windows[i].hwnd != reinterpret_cast<WindowHandle>(hwnd)) continue;
    if (index) *index = i;
    return &r.items[i];
  }
  return nullptr;
}

TEST(CaptureOnWine, TestWindowsAndNotepadBecomeAppItems) {
  std::string error;
  auto testwin =
      TestWin::start({"--window", "--title", "Capture A", "--rect", "110,120,500,300", "--window",
                      "--title", "Capture B", "--rect", "300,200,420,260", "--show", "max",
                      "--window", "--title", "Capture C", "--rect", "50,60,330,220"},
                     &error);
  ASSERT_TRUE(testwin) << error;
  ASSERT_EQ(testwin->command("show 2 min"), "ok");
  PROCESS_INFORMATION notepad{};
  HWND notepad_window = start_notepad(notepad);
  struct EndNotepad {
    PROCESS_INFORMATION& pi;
    ~EndNotepad() {
      if (!pi.hProcess) return;
      TerminateProcess(pi.hProcess, 0);
      WaitForSingleObject(pi.hProcess, 5000);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
  } end_notepad{notepad};
  ASSERT_NE(notepad_window, nullptr);

  WinDesktop desktop;
  CaptureResult r = capture_desktop_in_apartment(desktop);
  ProbeCache cache;
  std::vector<WindowInfo> windows = list_windows(desktop, cache);

  ASSERT_FALSE(r.monitors.empty());
  ASSERT_EQ(r.items.size(), windows.size()) << "every window of this desktop is an app";
  EXPECT_TRUE(r.skipped.empty());
  const Monitor& monitor = r.monitors.front();
  struct Expect {
    const char* name;
    HWND hwnd;
    // Wine gives another process's minimised window its icon rectangle: none for it.
    std::optional<ScreenRect> rect;
    WindowState state;
  } expected[] = {
      {"A", testwin->windows[0], ScreenRect{110, 120, 500, 300}, WindowState::Normal},
      {"B", testwin->windows[1], ScreenRect{300, 200, 420, 260}, WindowState::Maximized},
      {"C", testwin->windows[2], std::nullopt, WindowState::Minimized},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    const Item* item = item_of(r, windows, e.hwnd);
    ASSERT_NE(item, nullptr);
    const auto& app = std::get<Item::App>(item->kind);
    EXPECT_TRUE(equals_ascii_ci(file_name(app.exe), "testwin.exe")) << app.exe;
    // Three windows of one program: each keeps its title to be told apart on restore.
    EXPECT_EQ(app.title_match, std::string("Capture ") + e.name);
    if (e.rect) {
      const MonitorRect rect{e.rect->x - monitor.bounds.x, e.rect->y - monitor.bounds.y,
                             e.rect->width, e.rect->height};
      EXPECT_EQ(item->placement.rect, rect);
    }
    EXPECT_EQ(item->placement.state, e.state);
    EXPECT_EQ(item->placement.monitor, monitor.id);
  }

  const Item* np = item_of(r, windows, notepad_window);
  ASSERT_NE(np, nullptr);
  const auto& app = std::get<Item::App>(np->kind);
  EXPECT_TRUE(equals_ascii_ci(file_name(app.exe), "notepad.exe")) << app.exe;
  EXPECT_EQ(app.title_match, std::nullopt) << "a program with one window needs no title";

  // z counts the items in window order, top first, with no gaps.
  for (std::size_t i = 0; i < r.items.size(); ++i) EXPECT_EQ(r.items[i].placement.z, i);
  std::size_t a = 0, b = 0;
  item_of(r, windows, testwin->windows[0], &a);
  item_of(r, windows, notepad_window, &b);
  EXPECT_LT(b, a) << "notepad opened last is above the test windows";
}

}  // namespace
}  // namespace corvella::win

namespace corvella::win {
namespace {

// The console probe on real processes: this test program plays the console's shell and a test
// window program started by it plays the program running in the console.
TEST(ProbeConsoleOnWine, NewestChildGivesItsDirectory) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"corvella probe console";
  CreateDirectoryW(folder.c_str(), nullptr);
  std::string dir = to_utf8(folder);
  std::string error;
  auto child = TestWin::start({"--cwd", dir, "--window", "--title", "Console child"}, &error);
  ASSERT_TRUE(child) << error;

  WinDesktop desktop;
  ProbeCache cache;
  list_windows(desktop, cache);
  std::vector<ProcessEntry> processes = list_processes(desktop, cache);
  const ProcessEntry* self = nullptr;
  for (const ProcessEntry& p : processes)
    if (p.pid == GetCurrentProcessId()) self = &p;
  ASSERT_NE(self, nullptr);
  ASSERT_NE(self->created, 0u);
  auto own_dir = desktop.process_cwd(self->pid);
  ASSERT_TRUE(own_dir.ok());

  WinWslRunner runner;
  DesktopWslHost host(desktop, runner);
  WslProbeCache wsl;
  auto tab = probe_console(self->created, self->pid, ShellKind::Cmd, processes, wsl, desktop, host);
  ASSERT_TRUE(tab.ok()) << probe_error_text(tab.error());
  EXPECT_EQ(tab->shell, ShellKind::Cmd);
  EXPECT_TRUE(equals_ascii_ci(tab->cwd, dir)) << tab->cwd;

  // A host that started after every one of its "children" has none: those are orphans of an
  // earlier process that had the same id.
  tab = probe_console(self->created + 100 * 10'000'000ull, self->pid, ShellKind::Cmd, processes,
                      wsl, desktop, host);
  ASSERT_TRUE(tab.ok());
  EXPECT_EQ(*tab, (TerminalTab{ShellKind::Cmd, *own_dir, ""}));
}

}  // namespace
}  // namespace corvella::win
