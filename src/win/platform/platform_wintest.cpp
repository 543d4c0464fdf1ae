// The program as two real processes under Wine: single instance, --replace, --hidden, the
// tray icon, start-with-Windows, and the close of the page's socket.

// Asio must come before <windows.h>, which would bring the old winsock.h.
// clang-format off
#include "runtime/beast.hpp"

#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "desktop/window_rules.hpp"
#include "win/base/owners.hpp"
#include "win/base/text.hpp"
#include "win/platform/autostart.hpp"
#include "win/platform/default_icon.hpp"
#include "win/platform/page_window.hpp"
#include "win/platform/picker.hpp"
#include "win/platform/startup.hpp"
#include "win/platform/tray_icon.hpp"
#include "winapps/testwin_client.hpp"

namespace corvella::win {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

// Waits for `condition`, checking every 50 ms, for at most `limit`.
template <class F>
bool wait_for(F condition, std::chrono::milliseconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// A path of the build tree (a Linux path) as Wine sees it.
std::wstring wine_path(std::string_view linux_path) {
  std::wstring p = L"Z:" + to_wide(linux_path);
  for (auto& c : p)
    if (c == L'/') c = L'\\';
  return p;
}

bool show_event_exists() {
  unique_handle e(OpenEventW(SYNCHRONIZE, FALSE, kShowEventName));
  return static_cast<bool>(e);
}

// A folder of its own for each test: the program's APPDATA and the probe's file.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(show_event_exists()) << "another instance is running";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::filesystem::path(temp) /
              ("corvella-shell-" + std::to_string(GetCurrentProcessId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "Corvella");
    // The stand-in for the browser writes beside itself: a copy of the test's own.
    probe_exe_ = folder_ / "shell_page_probe.exe";
    std::filesystem::copy_file(wine_path(PAGE_PROBE_EXE), probe_exe_);
    probe_file_ = folder_ / "pages.txt";
  }
  void TearDown() override {
    for (auto& p : processes_) {
      if (WaitForSingleObject(p.get(), 0) == WAIT_TIMEOUT) ask_to_quit(p.get());
      if (WaitForSingleObject(p.get(), 5000) == WAIT_TIMEOUT) TerminateProcess(p.get(), 9);
      WaitForSingleObject(p.get(), 5000);
    }
    processes_.clear();
    wait_for([] { return !show_event_exists(); }, 5s);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // The program's hidden window, which owns its tray icon and hears its messages.
  static HWND program_window(HANDLE process) {
    const DWORD pid = GetProcessId(process);
    HWND w = nullptr;
    while ((w = FindWindowExW(nullptr, w, L"Corvella.MainLoop", nullptr)) != nullptr) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == pid) return w;
    }
    return nullptr;
  }

  // WM_CLOSE to the program's hidden window: it quits as "Quit" in the tray does.
  static void ask_to_quit(HANDLE process) {
    if (HWND w = program_window(process)) PostMessageW(w, WM_CLOSE, 0, 0);
  }

  HANDLE start(const std::wstring& args) {
    std::wstring exe = wine_path(CORVELLA_EXE);
    std::wstring line = L"\"" + exe + L"\" " + args;
    // The child's environment: this one plus the test's own variables.
    SetEnvironmentVariableW(L"APPDATA", folder_.wstring().c_str());
    SetEnvironmentVariableW(L"CORVELLA_SHOW_PAGE_WITH", probe_exe_.wstring().c_str());
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
      ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
      return nullptr;
    }
    CloseHandle(pi.hThread);
    processes_.emplace_back(pi.hProcess);
    return pi.hProcess;
  }

  static std::optional<DWORD> exit_code(HANDLE process, std::chrono::milliseconds limit = 20s) {
    if (WaitForSingleObject(process, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code;
  }

  // The lines the stand-in wrote: the page address, then the window's size and place.
  std::vector<std::string> page_lines() const {
    std::vector<std::string> lines;
    std::ifstream in(probe_file_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The program files of the processes that started the stand-in, one a start.
  std::vector<std::string> parents() const {
    std::vector<std::string> lines;
    std::ifstream in(folder_ / "parents.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The page addresses alone.
  std::vector<std::string> pages() const {
    std::vector<std::string> addresses;
    for (const std::string& line : page_lines())
      addresses.push_back(line.substr(0, line.find(' ')));
    return addresses;
  }

  static bool tray_icon_exists() {
    // Without a system tray on the X display, Wine shows icons in a window of its own, made
    // shown while it holds at least one icon.
    HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
    return tray != nullptr && IsWindowVisible(tray);
  }

  std::filesystem::path folder_, probe_exe_, probe_file_;
  std::vector<unique_handle> processes_;
};

TEST_F(ProgramTest, ASecondStartShowsTheFirstAndEndsWithCodeZero) {
  HANDLE first = start(L"--hidden");
  ASSERT_TRUE(wait_for(show_event_exists));
  EXPECT_TRUE(pages().empty());  // hidden: no page shown at start
  HANDLE second = start(L"--capture");
  EXPECT_EQ(exit_code(second), std::optional<DWORD>(0));
  // The first instance showed its page: the program that shows it got the address, from the
  // desktop shell (Wine's explorer.exe), not as a child of the elevated program.
  ASSERT_TRUE(wait_for([&] { return !pages().empty(); }));
  EXPECT_EQ(pages()[0].rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_TRUE(parents()[0].ends_with("\\explorer.exe")) << parents()[0];
  EXPECT_EQ(WaitForSingleObject(first, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(ProgramTest, HiddenOpensNoPageAndTheTrayIconComesAndGoesWithTheProgram) {
  HANDLE program = start(L"--hidden");
  ASSERT_TRUE(wait_for(show_event_exists));
  EXPECT_TRUE(wait_for(tray_icon_exists));
  EXPECT_TRUE(pages().empty());
  ask_to_quit(program);
  EXPECT_EQ(exit_code(program), std::optional<DWORD>(0));
  EXPECT_TRUE(wait_for([] { return !tray_icon_exists(); }));
}

// Explorer restarted: the icons it had are gone, and the new taskbar sends "TaskbarCreated"
// (from Explorer's process, which runs with ordinary rights while the program may be elevated).
TEST_F(ProgramTest, TheTrayIconIsAddedAgainWhenTheTaskbarIsCreated) {
  HANDLE program = start(L"--hidden");
  ASSERT_TRUE(wait_for(show_event_exists));
  ASSERT_TRUE(wait_for(tray_icon_exists));
  HWND window = program_window(program);
  ASSERT_NE(window, nullptr);
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof(icon);
  icon.hWnd = window;
  icon.uID = 1;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &icon));
  ASSERT_TRUE(wait_for([] { return !tray_icon_exists(); }));
  PostMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(wait_for(tray_icon_exists));
}

TEST_F(ProgramTest, ReplaceWaitsForThePreviousInstanceToGo) {
  HANDLE first = start(L"--hidden");
  ASSERT_TRUE(wait_for(show_event_exists));
  HANDLE second = start(L"--replace --hidden");
  // While the first runs, the second waits instead of signalling it and ending.
  EXPECT_EQ(WaitForSingleObject(second, 1500), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(pages().empty());
  TerminateProcess(first, 0);
  WaitForSingleObject(first, 5000);
  // The second takes over the name and keeps running.
  EXPECT_TRUE(wait_for(show_event_exists));
  EXPECT_EQ(WaitForSingleObject(second, 500), static_cast<DWORD>(WAIT_TIMEOUT));
}

struct PageSocket {
  net::io_context io;
  websocket::stream<tcp::socket> ws{io};
};

// Opens the page's socket as the page does, from the address the probe was given.
std::unique_ptr<PageSocket> open_page(const std::string& address) {
  // http://127.0.0.1:{port}/#{token}
  const auto colon = address.find(':', 7);
  const auto slash = address.find('/', colon);
  const std::string port = address.substr(colon + 1, slash - colon - 1);
  const std::string token = address.substr(address.find('#') + 1);
  auto s = std::make_unique<PageSocket>();
  s->ws.next_layer().connect(
      {net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(port))});
  s->ws.set_option(websocket::stream_base::decorator([port](websocket::request_type& r) {
    r.set(beast::http::field::origin, "http://127.0.0.1:" + port);
  }));
  s->ws.handshake("127.0.0.1:" + port, "/bridge");
  s->ws.write(net::buffer(R"({"token":")" + token + R"("})"));
  s->ws.write(net::buffer(std::string(R"({"id":1,"invoke":"take_startup_capture","args":{}})")));
  beast::flat_buffer b;
  s->ws.read(b);
  EXPECT_EQ(beast::buffers_to_string(b.data()), R"({"id":1,"ok":false})");
  return s;
}

TEST_F(ProgramTest, ClosingThePageWithTheTrayActionKeepsTheProgramRunning) {
  HANDLE program = start(L"");
  ASSERT_TRUE(wait_for([&] { return !pages().empty(); }));
  auto page = open_page(pages()[0]);
  page->ws.close(websocket::close_code::normal);
  page.reset();
  // The close is taken after a short grace (a reload reconnects at once); still running
  // well after it.
  EXPECT_EQ(WaitForSingleObject(program, 4000), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(ProgramTest, ClosingThePageWithTheQuitActionEndsWithCodeZero) {
  std::ofstream(folder_ / "Corvella" / "workspaces.json")
      << R"({"version":1,"settings":{"closeAction":"quit"},"workspaces":[]})";
  HANDLE program = start(L"");
  ASSERT_TRUE(wait_for([&] { return !pages().empty(); }));
  auto page = open_page(pages()[0]);
  page->ws.close(websocket::close_code::normal);
  page.reset();
  EXPECT_EQ(exit_code(program), std::optional<DWORD>(0));
}

TEST_F(ProgramTest, QuittingTellsThePageBeforeTheProgramEnds) {
  HANDLE program = start(L"");
  ASSERT_TRUE(wait_for([&] { return !pages().empty(); }));
  auto page = open_page(pages()[0]);
  ask_to_quit(program);
  beast::flat_buffer b;
  page->ws.read(b);
  EXPECT_EQ(beast::buffers_to_string(b.data()), R"({"event":"quit","payload":null})");
  beast::error_code ec;
  while (!ec) page->ws.read(b, ec);
  EXPECT_EQ(page->ws.reason().code, 1001);
  EXPECT_EQ(exit_code(program), std::optional<DWORD>(0));
}

TEST_F(ProgramTest, AStartAfterThePageConnectedAndClosedShowsItAgainAtOnce) {
  HANDLE program = start(L"");
  ASSERT_TRUE(wait_for([&] { return !pages().empty(); }));
  auto page = open_page(pages()[0]);
  page->ws.close(websocket::close_code::normal);
  page.reset();
  // Past the close's grace, well within the guard that keeps a browser still starting from
  // being started twice: the page connected, so that guard is lifted.
  ASSERT_EQ(WaitForSingleObject(program, 2500), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(exit_code(start(L"")), std::optional<DWORD>(0));
  EXPECT_TRUE(wait_for([&] { return pages().size() == 2; }, 5s)) << pages().size();
}

TEST_F(ProgramTest, ThePageWindowStartsItsBrowserOnceWhileItConnectsByTheRoadThatIsOpen) {
  SetEnvironmentVariableW(L"CORVELLA_SHOW_PAGE_WITH", probe_exe_.wstring().c_str());
  // As on the program's main thread: the desktop shell is reached through COM.
  com_apartment com;
  PageWindow window(L"");
  window.set_placement({192, 108, 1536, 864});
  auto first = window.show("http://127.0.0.1:1/#t", false);
  ASSERT_TRUE(first.ok()) << first.error().text();
  ASSERT_TRUE(first->has_value());
  // Every process is elevated under Wine, and Wine's explorer.exe answers for the desktop
  // shell: it starts the program, so the program is not a child of this elevated process.
  EXPECT_EQ((*first)->road, app_shell::PageStartRoad::DesktopShell) << (*first)->passed_over;
  ASSERT_TRUE(wait_for([&] { return pages().size() == 1; }));
  EXPECT_TRUE(parents()[0].ends_with("\\explorer.exe")) << parents()[0];
  // The launcher got the address, then the window's size and place.
  EXPECT_EQ(page_lines()[0],
            "http://127.0.0.1:1/#t --window-size=1536,864 --window-position=192,108");
  // Not connected yet: a second show does not start a second browser.
  auto second = window.show("http://127.0.0.1:1/#t", false);
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(second->has_value());
  window.page_connected();
  auto third = window.show("http://127.0.0.1:1/#t", false);
  ASSERT_TRUE(third.ok());
  EXPECT_TRUE(third->has_value());
  EXPECT_TRUE(wait_for([&] { return pages().size() == 2; }));
}

// Without the desktop shell (here: no COM on the thread) the token is lowered; where no token
// can be lowered (Wine), the plain start remains, and says why the others were passed over.
TEST_F(ProgramTest, WithoutTheDesktopShellTheRoadsThatRemainAreTaken) {
  auto started = start_page_program(probe_exe_.wstring(), L"http://127.0.0.1:1/#t");
  ASSERT_TRUE(started.ok()) << started.error().text();
  if (started->road == app_shell::PageStartRoad::Plain) {
    EXPECT_NE(started->passed_over.find("desktop shell: "), std::string::npos);
    EXPECT_NE(started->passed_over.find("lowered token: "), std::string::npos);
  } else {
    EXPECT_EQ(started->road, app_shell::PageStartRoad::LoweredToken) << started->passed_over;
  }
  ASSERT_TRUE(wait_for([&] { return pages().size() == 1; }));
  EXPECT_EQ(pages()[0], "http://127.0.0.1:1/#t");
}

// The browser's windows are found by its profile folder, whoever started it: a show raises
// and restores them, the end of the program asks them to close.
TEST(PageWindow, FindsRaisesAndClosesTheWindowsOfItsProfile) {
  const std::wstring profile = L"C:\\users\\Public\\CorvellaPageTest";
  std::string error;
  auto browser = testing::TestWin::start(
      {"--user-data-dir=" + to_utf8(profile), "--window", "--title", "Page", "--show", "min"},
      &error);
  ASSERT_TRUE(browser) << error;
  auto other = testing::TestWin::start({"--window", "--title", "Other"}, &error);
  ASSERT_TRUE(other) << error;
  PageWindow window(profile);
  EXPECT_EQ(window.windows(), std::vector<HWND>{browser->windows[0]});
  ASSERT_TRUE(IsIconic(browser->windows[0]));
  auto shown = window.show("http://127.0.0.1:1/#t", true);
  ASSERT_TRUE(shown.ok());
  EXPECT_FALSE(shown->has_value());  // raised, not started
  EXPECT_TRUE(wait_for([&] { return !IsIconic(browser->windows[0]); }, 5s));
  EXPECT_EQ(window.close_windows(), 1u);
  EXPECT_TRUE(wait_for([&] { return window.windows().empty(); }, 5s));
  EXPECT_TRUE(IsWindow(other->windows[0]));
  EXPECT_EQ(PageWindow(L"").windows(), std::vector<HWND>{});
}

Workspace named(std::string id, std::string name) {
  Workspace w;
  w.id = std::move(id);
  w.name = std::move(name);
  return w;
}

// The real popup menu. Its loop runs posted tasks: here one rebuilds the menu as a page's save
// does, adding "Aardvark" before the "Alpha" and "Beta" shown, and then picks the first entry
// with the keyboard. The choice is the entry that was shown.
TEST(TrayIcon, AChoiceIsReadFromTheMenuShownWhenARebuildReplacedIt) {
  auto loop = MainLoop::create();
  ASSERT_TRUE(loop.ok());
  MainLoop& main = **loop;
  std::vector<std::string> chosen;
  TrayIcon tray(main, [&](const std::string& id) { chosen.push_back(id); });
  ASSERT_TRUE(tray.set_menu(tray::tray_menu_entries(
                                std::vector{named("alpha", "Alpha"), named("beta", "Beta")}, false))
                  .ok());
  ASSERT_TRUE(main.post([&] {
    ASSERT_TRUE(tray.set_menu(tray::tray_menu_entries(
                                  std::vector{named("alpha", "Alpha"), named("beta", "Beta"),
                                              named("aardvark", "Aardvark")},
                                  false))
                    .ok());
    PostMessageW(main.window(), WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(main.window(), WM_KEYDOWN, VK_RETURN, 0);
  }));
  main.run_after(10000, [] { EndMenu(); });  // a menu the keys did not reach ends the test
  tray.open_menu();
  EXPECT_EQ(chosen, std::vector<std::string>{"ws:alpha"});
}

// A picker whose dialog cannot even be made (no COM on this thread) answers its error: the
// page must not take it for the user's cancel.
TEST(Picker, ADialogThatCannotBeMadeIsAFailureNotACancel) {
  std::optional<WinResult<std::optional<std::string>>> answer;
  std::thread([&] { answer = pick_path(nullptr, bridge::PickRequest{}); }).join();
  ASSERT_TRUE(answer.has_value());
  ASSERT_FALSE(answer->ok());
  EXPECT_NE(answer->error().hresult, 0u);
  EXPECT_NE(answer->error().text().find("(os error "), std::string::npos);
}

// This process's visible dialog window (class "#32770"); null when there is none.
HWND own_dialog() {
  struct Found {
    HWND dialog = nullptr;
  } found;
  EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        wchar_t name[16] = {};
        GetClassNameW(w, name, 16);
        if (pid != GetCurrentProcessId() || std::wstring(name) != L"#32770" || !IsWindowVisible(w))
          return TRUE;
        reinterpret_cast<Found*>(lp)->dialog = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.dialog;
}

// On a thread of its own: waits for this process's dialog, notes its owner and cancels it.
class DialogCanceller {
 public:
  DialogCanceller()
      : thread_([this] {
          HWND dialog = nullptr;
          if (!wait_for([&] { return (dialog = own_dialog()) != nullptr; })) return;
          owner_ = GetWindow(dialog, GW_OWNER);
          PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }) {}
  ~DialogCanceller() {
    if (thread_.joinable()) thread_.join();
  }
  // The owner of the dialog it cancelled; null when none came.
  HWND owner() {
    if (thread_.joinable()) thread_.join();
    return owner_;
  }

 private:
  HWND owner_ = nullptr;
  std::thread thread_;
};

// The dialog belongs to the window it is given (the page's), so it comes up in front of it;
// closing it with Cancel is no choice, not a failure.
TEST(Picker, TheDialogIsOwnedByTheGivenWindowAndCancelIsNoChoice) {
  com_apartment com;
  unique_hwnd page(CreateWindowExW(0, L"STATIC", L"page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                   100, 640, 480, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(page);
  DialogCanceller cancel;
  const auto answer = pick_path(page.get(), bridge::PickRequest{true, {}});
  EXPECT_EQ(cancel.owner(), page.get());
  ASSERT_TRUE(answer.ok()) << answer.error().text();
  EXPECT_EQ(*answer, std::nullopt);
}

// The page asks for a file: the dialog belongs to the page's window (its browser found by the
// profile folder), so it comes up in front of it, not behind it.
TEST(Picker, ThePagesDialogIsOwnedByThePagesWindow) {
  com_apartment com;
  auto loop = MainLoop::create();
  ASSERT_TRUE(loop.ok());
  PageWindow page(page_profile_folder());
  PagePicker picker(**loop, page);
  std::string error;
  auto browser = testing::TestWin::start(
      {"--user-data-dir=" + to_utf8(page_profile_folder()), "--window", "--title", "Page"}, &error);
  ASSERT_TRUE(browser) << error;
  DialogCanceller cancel;
  std::optional<bridge::PickAnswer> answer;
  picker.pick(bridge::PickRequest{true, {}}, [&](bridge::PickAnswer a) { answer = std::move(a); });
  EXPECT_EQ(cancel.owner(), browser->windows[0]);
  ASSERT_TRUE(answer.has_value());
  ASSERT_TRUE(answer->ok()) << answer->error().message;
  EXPECT_EQ(**answer, std::nullopt);
}

TEST(Autostart, WritesReadsAndRemovesTheRunValue) {
  const Autostart a(L"CorvellaShellTest", L"C:\\Program Files\\Corvella\\corvella.exe",
                    L"--hidden");
  ASSERT_TRUE(a.disable().ok());
  auto before = a.enabled();
  ASSERT_TRUE(before.ok()) << before.error().text();
  EXPECT_FALSE(*before);

  ASSERT_TRUE(a.enable().ok());
  auto after = a.enabled();
  ASSERT_TRUE(after.ok());
  EXPECT_TRUE(*after);
  wchar_t data[512];
  DWORD size = sizeof(data);
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                         L"CorvellaShellTest", RRF_RT_REG_SZ, nullptr, data, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(data), L"\"C:\\Program Files\\Corvella\\corvella.exe\" --hidden");

  // Left by a copy that has moved, or naming this file in other letter cases.
  const auto set_value = [](const std::wstring& text) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                           L"CorvellaShellTest", REG_SZ, text.c_str(),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  };
  ASSERT_EQ(set_value(L"\"D:\\Old\\Corvella\\corvella.exe\" --hidden"), ERROR_SUCCESS);
  EXPECT_EQ(a.enabled().ok() && !*a.enabled(), true);
  ASSERT_EQ(set_value(L"\"c:\\program files\\corvella\\CORVELLA.EXE\""), ERROR_SUCCESS);
  EXPECT_EQ(a.enabled().ok() && *a.enabled(), true);

  ASSERT_TRUE(a.disable().ok());
  EXPECT_FALSE(*a.enabled());
  EXPECT_TRUE(a.disable().ok());  // already gone
}

// The program file's resources, read as Windows reads them.
TEST(ProgramFile, CarriesItsIconGroupVersionAndManifest) {
  unique_hmodule exe(LoadLibraryExW(wine_path(CORVELLA_EXE).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_TRUE(exe);
  HRSRC group = FindResourceW(exe.get(), MAKEINTRESOURCEW(32512), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  const auto* dir = static_cast<const std::uint16_t*>(LockResource(LoadResource(exe.get(), group)));
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(dir[2], 6);  // idCount: 16, 24, 32, 48, 64 and 256 pixels
  EXPECT_NE(FindResourceW(exe.get(), MAKEINTRESOURCEW(1), RT_MANIFEST), nullptr);

  auto icon = default_icon_rgba(exe.get());
  ASSERT_TRUE(icon.ok()) << icon.error().message;
  EXPECT_EQ(icon->width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXICON)));
  ASSERT_EQ(icon->pixels.size(), std::size_t(icon->width) * icon->height * 4);
  // The corner is transparent, the middle is the tile's colour or its white panes.
  EXPECT_EQ(icon->pixels[3], 0);
  const std::size_t middle = (std::size_t(icon->height / 2) * icon->width + icon->width / 2) * 4;
  EXPECT_EQ(icon->pixels[middle + 3], 255);

  const std::wstring path = wine_path(CORVELLA_EXE);
  DWORD ignored = 0;
  std::vector<std::uint8_t> block(GetFileVersionInfoSizeW(path.c_str(), &ignored));
  ASSERT_FALSE(block.empty());
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
  const auto text = [&](const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT size = 0;
    std::wstring key = std::wstring(L"\\StringFileInfo\\000004b0\\") + name;
    if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &size))
      return std::string();
    return to_utf8(value);
  };
  EXPECT_EQ(text(L"ProductName"), "Corvella");
  EXPECT_EQ(text(L"FileDescription"), "Corvella");
  EXPECT_EQ(text(L"CompanyName"), "corvella");
  EXPECT_EQ(text(L"FileVersion"), "0.1.0");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00000001u);  // 0.1
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(PageCommandLine, OpensTheAddressInAnAppWindowOrHandsItToTheLauncher) {
  const std::string address = "http://127.0.0.1:4321/#abc";
  const app_shell::WindowPlacement at{192, 108, 1536, 864};
  EXPECT_EQ(page_command_line({L"C:\\Program Files\\Edge\\msedge.exe", true}, address,
                              L"C:\\Users\\u\\AppData\\Local\\Corvella\\Page", at),
            L"\"C:\\Program Files\\Edge\\msedge.exe\" --app=http://127.0.0.1:4321/#abc "
            L"--user-data-dir=C:\\Users\\u\\AppData\\Local\\Corvella\\Page --no-first-run "
            L"--no-default-browser-check --window-size=1536,864 --window-position=192,108");
  EXPECT_EQ(page_command_line({L"Z:\\tmp\\open page", false}, address, L"C:\\p", at),
            L"\"Z:\\tmp\\open page\" http://127.0.0.1:4321/#abc --window-size=1536,864 "
            L"--window-position=192,108");
  EXPECT_EQ(page_command_line({L"Z:\\tmp\\open-page", false}, address, L"C:\\p", std::nullopt),
            L"Z:\\tmp\\open-page http://127.0.0.1:4321/#abc");
}

TEST(ShowEvent, TheSecondCreationFindsTheFirst) {
  // In this process, which is not a running instance: the name is free.
  ASSERT_FALSE(show_event_exists());
  ShowEvent first = create_show_event();
  ASSERT_EQ(first.claim, app_shell::ShowEventClaim::Created);
  EXPECT_EQ(create_show_event().claim, app_shell::ShowEventClaim::AlreadyThere);
  EXPECT_TRUE(signal_running_instance());
  EXPECT_EQ(WaitForSingleObject(first.handle.get(), 0), WAIT_OBJECT_0);
  // Auto-reset: the signal is taken once.
  EXPECT_EQ(WaitForSingleObject(first.handle.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  first.handle.reset();
  EXPECT_FALSE(signal_running_instance());
}

}  // namespace
}  // namespace corvella::win
