// The restore for real under Wine: the test window program and notepad.exe are launched,
// taken over, started, waited for, placed, stacked and focused; a clean launch closes and
// restarts; the refresh reads back where the windows are. Wine's work area equals the monitor
// bounds, so rcNormalPosition equals the screen rectangle here.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "restore/restore.hpp"
#include "win/base/owners.hpp"
#include "win/base/text.hpp"
#include "win/desktop/win_desktop.hpp"
#include "win/windows/windows.hpp"
#include "winapps/testwin_client.hpp"

namespace corvella::win {
namespace {

using corvella::testing::TestWin;

constexpr const char* kNotepad = R"(C:\windows\system32\notepad.exe)";

RECT normal_rect(HWND h) {
  WINDOWPLACEMENT p{};
  p.length = sizeof p;
  GetWindowPlacement(h, &p);
  return p.rcNormalPosition;
}

RECT restored_rect(HWND h) {
  ShowWindow(h, SW_RESTORE);
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

// Position of a window in the z-order, walking GetWindow(GW_HWNDNEXT) from the top.
int z_rank(HWND h) {
  int rank = 0;
  for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT), ++rank) {
    if (w == h) return rank;
  }
  return -1;
}

const WindowInfo* listed(const std::vector<WindowInfo>& windows, HWND h) {
  for (const WindowInfo& w : windows) {
    if (w.hwnd == to_handle(h)) return &w;
  }
  return nullptr;
}

std::vector<HWND> windows_of_class(const wchar_t* cls) {
  std::vector<HWND> out;
  for (HWND h : top_level_windows()) {
    wchar_t name[64] = {};
    GetClassNameW(h, name, 64);
    if (std::wstring_view(name) == cls) out.push_back(h);
  }
  return out;
}

void close_all_of_class(const wchar_t* cls) {
  for (HWND h : windows_of_class(cls)) PostMessageW(h, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && !windows_of_class(cls).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

Item app(std::string exe, std::string title_match, MonitorRect rect, std::uint32_t z) {
  Item i{Item::App{std::move(exe), "", std::move(title_match)}, {}};
  i.placement.rect = rect;
  i.placement.z = z;
  return i;
}

// Wine on a bare X server (no window manager) keeps a "managed" window's maximized state in
// the _NET_WM_STATE property, which only a window manager updates once the window is mapped.
// A ConfigureNotify that arrives after a cross-process SW_MAXIMIZE then finds the property
// without the maximized flag and Wine restores the window itself (SC_RESTORE), and the late
// activation events of managed windows re-order them: the placement and stacking checks below
// failed at random. Unmanaged windows have none of this. The setting is read when a process
// starts, so it is set for the two programs that this test starts, and removed afterwards.
bool under_wine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

constexpr const wchar_t* kUnmanagedKeys[] = {
    LR"(Software\Wine\AppDefaults\notepad.exe\X11 Driver)",
    LR"(Software\Wine\AppDefaults\testwin.exe\X11 Driver)",
};

void set_unmanaged(bool on) {
  for (const wchar_t* key : kUnmanagedKeys) {
    if (on) {
      RegSetKeyValueW(HKEY_CURRENT_USER, key, L"Managed", REG_SZ, L"N", 2 * sizeof(wchar_t));
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"Managed");
    }
  }
}

class RealRestore : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (under_wine()) set_unmanaged(true);
  }
  static void TearDownTestSuite() {
    if (under_wine()) set_unmanaged(false);
  }
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    close_all_of_class(L"Notepad");
    monitors = desktop.monitors();
    ASSERT_FALSE(monitors.empty());
    options.poll_ms = 100;
    options.close_timeout_ms = 3000;
  }
  void TearDown() override {
    close_all_of_class(L"Notepad");
    CoUninitialize();
  }
  // The image path of a window as the listing reads it: what an app item stores.
  std::string exe_of(HWND h) {
    const auto windows = desktop.windows();
    const WindowInfo* w = listed(windows, h);
    return w ? w->exe : std::string();
  }
  Workspace workspace(std::vector<Item> items) {
    Workspace ws;
    ws.id = "real";
    ws.name = "Real";
    ws.monitors = monitors;
    for (Item& i : items) i.placement.monitor = monitors.front().id;
    ws.items = std::move(items);
    return ws;
  }
  LaunchSummary restore(const Workspace& ws) {
    ProbeCache cache;
    return restore_workspace(desktop, ws, cache, options);
  }

  WinDesktop desktop;
  std::vector<Monitor> monitors;
  RestoreOptions options;
};

TEST_F(RealRestore, ReusesMovesStartsWaitsPlacesStacksAndFocuses) {
  std::string error;
  auto open = TestWin::start({"--window", "--title", "Restore A", "--rect", "50,60,300,200",
                              "--window", "--title", "Restore B", "--rect", "70,80,300,200"},
                             &error);
  ASSERT_TRUE(open) << error;
  const std::string testwin = exe_of(open->windows[0]);
  ASSERT_FALSE(testwin.empty());
  const ScreenRect origin{monitors.front().bounds.x, monitors.front().bounds.y, 0, 0};

  Item a = app(testwin, "Restore A", {200, 150, 500, 400}, 2);
  Item b = app(testwin, "Restore B", {220, 170, 400, 300}, 1);
  b.placement.state = WindowState::Minimized;
  Item n = app(kNotepad, "", {300, 200, 600, 450}, 0);
  n.placement.state = WindowState::Maximized;
  n.placement.focused = true;
  const LaunchSummary s = restore(workspace({a, b, n}));

  EXPECT_EQ(s.placed, 3u);
  EXPECT_EQ(s.launched, 1u);
  EXPECT_TRUE(s.failed.empty()) << s.failed.front();
  EXPECT_TRUE(s.skipped.empty());

  const RECT ra = normal_rect(open->windows[0]);
  EXPECT_EQ(ra.left, origin.x + 200);
  EXPECT_EQ(ra.top, origin.y + 150);
  EXPECT_EQ(ra.right - ra.left, 500);
  EXPECT_EQ(ra.bottom - ra.top, 400);
  EXPECT_FALSE(IsIconic(open->windows[0]));
  EXPECT_TRUE(IsIconic(open->windows[1]));

  const auto notepads = windows_of_class(L"Notepad");
  ASSERT_EQ(notepads.size(), 1u);
  const HWND np = notepads[0];
  EXPECT_TRUE(IsZoomed(np));

  // z 0 on top: notepad, then B, then A.
  EXPECT_LT(z_rank(np), z_rank(open->windows[1]));
  EXPECT_LT(z_rank(open->windows[1]), z_rank(open->windows[0]));
  EXPECT_EQ(GetForegroundWindow(), np);

  // The rectangle a maximized or minimized window returns to is the saved one. (Wine cannot
  // read another process's placement, so the windows are restored and their rectangles read.)
  const RECT rb = restored_rect(open->windows[1]);
  EXPECT_EQ(rb.left, origin.x + 220);
  EXPECT_EQ(rb.right - rb.left, 400);
  const RECT rn = restored_rect(np);
  EXPECT_EQ(rn.left, origin.x + 300);
  EXPECT_EQ(rn.top, origin.y + 200);
  EXPECT_EQ(rn.right - rn.left, 600);
  EXPECT_EQ(rn.bottom - rn.top, 450);

  // A second launch of the same workspace takes everything over and starts nothing, and puts
  // the windows back in their saved states.
  const LaunchSummary again = restore(workspace({a, b, n}));
  EXPECT_EQ(again.placed, 3u);
  EXPECT_EQ(again.launched, 0u);
  EXPECT_EQ(windows_of_class(L"Notepad").size(), 1u);
  EXPECT_TRUE(IsZoomed(np));
  EXPECT_TRUE(IsIconic(open->windows[1]));
}

TEST_F(RealRestore, SavedNotTopmostWindowLosesAlwaysOnTop) {
  std::string error;
  auto open = TestWin::start({"--window", "--title", "Topmost now", "--exstyle", "8"}, &error);
  ASSERT_TRUE(open) << error;
  ASSERT_TRUE(GetWindowLongW(open->windows[0], GWL_EXSTYLE) & WS_EX_TOPMOST);
  const LaunchSummary s =
      restore(workspace({app(exe_of(open->windows[0]), "Topmost now", {10, 10, 300, 200}, 0)}));
  EXPECT_EQ(s.placed, 1u);
  EXPECT_FALSE(GetWindowLongW(open->windows[0], GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(RealRestore, TopWindowOfTheWorkspaceComesAboveOtherWindows) {
  std::string error;
  auto open =
      TestWin::start({"--window", "--title", "Mine", "--window", "--title", "Other"}, &error);
  ASSERT_TRUE(open) << error;
  const HWND mine = open->windows[0];
  const HWND other = open->windows[1];
  SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_LT(z_rank(other), z_rank(mine));
  const LaunchSummary s = restore(workspace({app(exe_of(mine), "Mine", {10, 10, 300, 200}, 0)}));
  EXPECT_EQ(s.placed, 1u);
  EXPECT_LT(z_rank(mine), z_rank(other));
}

TEST_F(RealRestore, CleanLaunchClosesAndRestartsOrReportsAWindowThatStays) {
  std::string error;
  auto open = TestWin::start({"--window", "--title", "Clean me"}, &error);
  ASSERT_TRUE(open) << error;
  const std::string testwin = exe_of(open->windows[0]);
  options.launch.clean_launch = true;
  Item again{Item::App{testwin, "--window --title \"Clean me again\"", std::string("Clean me")},
             {}};
  again.placement.rect = {123, 111, 333, 222};
  const LaunchSummary s = restore(workspace({again}));

  EXPECT_TRUE(open->wait_exit(5000)) << "the old window got no WM_CLOSE";
  EXPECT_EQ(s.placed, 1u);
  EXPECT_EQ(s.launched, 1u);
  EXPECT_TRUE(s.failed.empty()) << s.failed.front();
  const HWND restarted = FindWindowW(L"CorvellaTestWindow", L"Clean me again");
  ASSERT_NE(restarted, nullptr);
  const RECT r = normal_rect(restarted);
  EXPECT_EQ(r.right - r.left, 333);
  EXPECT_EQ(r.bottom - r.top, 222);
  PostMessageW(restarted, WM_CLOSE, 0, 0);

  auto stubborn = TestWin::start({"--window", "--title", "Stay", "--ignore-close"}, &error);
  ASSERT_TRUE(stubborn) << error;
  options.close_timeout_ms = 500;
  const LaunchSummary stays =
      restore(workspace({app(exe_of(stubborn->windows[0]), "Stay", {0, 0, 100, 100}, 0)}));
  EXPECT_EQ(stays.skipped,
            std::vector<std::string>{"testwin.exe: still open after asking it to close"});
  EXPECT_EQ(stays.placed, 0u);
  EXPECT_TRUE(stays.failed.empty());
}

// Files of an extension of this test's own open with notepad, as .txt files do on Windows.
// Wine 8 does not merge HKCU\Software\Classes into HKEY_CLASSES_ROOT, so the association is
// written under both roots of this test run's own prefix, and removed again.
class NotepadAssociation {
 public:
  static constexpr const wchar_t* kExtension = L".corvellanote";
  NotepadAssociation() {
    const std::wstring command = L"\"" + to_wide(kNotepad) + L"\" \"%1\"";
    for (HKEY root : kRoots) {
      set(root, std::wstring(kClasses) + kExtension, L"Corvella.TestNote");
      set(root, std::wstring(kClasses) + L"Corvella.TestNote\\shell\\open\\command", command);
    }
  }
  ~NotepadAssociation() {
    for (HKEY root : kRoots) {
      RegDeleteTreeW(root, (std::wstring(kClasses) + kExtension).c_str());
      RegDeleteTreeW(root, (std::wstring(kClasses) + L"Corvella.TestNote").c_str());
    }
  }

 private:
  static constexpr const wchar_t* kClasses = L"Software\\Classes\\";
  static inline const HKEY kRoots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
  static void set(HKEY root, const std::wstring& key, const std::wstring& value) {
    RegSetKeyValueW(root, key.c_str(), nullptr, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
};

TEST_F(RealRestore, CleanLaunchClosesTheDocumentInItsProgramOnly) {
  NotepadAssociation association;
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring path = std::wstring(temp) + L"notes" + NotepadAssociation::kExtension;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  const std::wstring name = L"notes" + std::wstring(NotepadAssociation::kExtension);

  // The document open in notepad, and a window of another program whose title names it.
  std::wstring command = L"notepad.exe \"" + path + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(to_wide(kNotepad).c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  unique_handle notepad(pi.hProcess);
  HWND document = nullptr;
  for (int i = 0; i < 400 && document == nullptr; ++i) {
    for (HWND h : windows_of_class(L"Notepad")) {
      wchar_t title[256] = {};
      GetWindowTextW(h, title, 256);
      if (std::wstring_view(title).find(name) != std::wstring_view::npos) document = h;
    }
    if (document == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(document, nullptr) << "notepad did not show the document";
  std::string error;
  auto mail = TestWin::start({"--window", "--title", "Re: " + to_utf8(name)}, &error);
  ASSERT_TRUE(mail) << error;

  options.launch.clean_launch = true;
  Item item{Item::File{to_utf8(path), std::nullopt}, {}};
  item.placement.rect = {10, 10, 400, 300};
  const LaunchSummary s = restore(workspace({item}));

  EXPECT_EQ(WaitForSingleObject(notepad.get(), 5000), WAIT_OBJECT_0)
      << "notepad's window of the document got no WM_CLOSE";
  EXPECT_TRUE(IsWindow(mail->windows[0])) << "the other program's window was closed";
  EXPECT_EQ(WaitForSingleObject(mail->process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(s.skipped.empty()) << s.skipped.front();
  DeleteFileW(path.c_str());
}

TEST_F(RealRestore, RefreshReadsBackWhereWindowsAreNow) {
  std::string error;
  auto open = TestWin::start(
      {"--window", "--title", "Refresh A", "--window", "--title", "Refresh B"}, &error);
  ASSERT_TRUE(open) << error;
  const std::string testwin = exe_of(open->windows[0]);
  ASSERT_EQ(open->command("pos 0 210 220 430 340"), "ok");
  ASSERT_EQ(open->command("show 1 max"), "ok");
  ASSERT_TRUE(IsZoomed(open->windows[1]));
  SetWindowPos(open->windows[1], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(open->windows[0], open->windows[1], 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  Item a = app(testwin, "Refresh A", {0, 0, 1, 1}, 9);
  Item b = app(testwin, "Refresh B", {0, 0, 1, 1}, 9);
  Item gone = app(R"(C:\not\running.exe)", "", {5, 6, 7, 8}, 4);
  const Workspace got = update_workspace_from_screen(desktop, workspace({a, b, gone}));

  const Monitor& m = monitors.front();
  const Placement& pa = got.items[0].placement;
  EXPECT_EQ(pa.rect, (MonitorRect{210 - m.bounds.x, 220 - m.bounds.y, 430, 340}));
  EXPECT_EQ(pa.state, WindowState::Normal);
  EXPECT_EQ(pa.z, 1u);
  const Placement& pb = got.items[1].placement;
  // Its state is not asserted: Wine's GetWindowPlacement of another process's window answers
  // SW_SHOWNORMAL for a maximized one; the listing's state rule is tested natively.
  EXPECT_EQ(pb.z, 0u);
  EXPECT_EQ(got.items[2].placement.rect, (MonitorRect{5, 6, 7, 8}));
  EXPECT_EQ(got.monitors, monitors);
}

}  // namespace
}  // namespace corvella::win
