// The shell starts for real under Wine. Wine has no shell windows (the desktop-shell road fails
// at its first step) and reports every process elevated, so start_spec takes its fallback there;
// the rule itself is the same code on Windows.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <set>
#include <thread>

#include "restore/launch_spec.hpp"
#include "win/base/text.hpp"
#include "win/launch/shell_execute.hpp"
#include "win/process/probes.hpp"
#include "winapps/planted_client.hpp"

namespace corvella::win {
namespace {

std::set<HWND> notepad_windows() {
  std::set<HWND> out;
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        wchar_t cls[64] = {};
        GetClassNameW(h, cls, 64);
        if (std::wstring_view(cls) == L"Notepad") reinterpret_cast<std::set<HWND>*>(p)->insert(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

// Waits until a Notepad window that was not in `before` exists; null after `limit_ms`.
HWND wait_new_notepad(const std::set<HWND>& before, int limit_ms = 20000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    for (HWND h : notepad_windows()) {
      if (!before.contains(h)) return h;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

void close_and_wait(HWND h) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
  PostMessageW(h, WM_CLOSE, 0, 0);
  if (process != nullptr) {
    if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
    CloseHandle(process);
  }
}

class ShellStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(ShellStart, DefaultBrowserIsAFullProgramPath) {
  const auto browser = default_browser();
  ASSERT_TRUE(browser.has_value());
  EXPECT_NE(browser->find('\\'), std::string::npos) << *browser;
  EXPECT_TRUE(browser->ends_with(".exe") || browser->ends_with(".EXE")) << *browser;
  // A first buffer too small for it grows to the whole path.
  EXPECT_EQ(default_browser(4), browser);
}

TEST_F(ShellStart, MissingProgramGivesNotFoundText) {
  const Status s =
      shell_execute({R"(C:\no\such\program.exe)", "", std::nullopt}, Elevation::Ordinary);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "not found");
  const Status admin =
      start_spec({R"(C:\no\such\program.exe)", "", std::nullopt}, Elevation::Required);
  ASSERT_FALSE(admin.ok());
  EXPECT_EQ(admin.error().message, "not found");
}

// Wine's shell may or may not serve the desktop's shell windows; either answer must be honest:
// a failure is an HRESULT, a success means the program really started.
TEST_F(ShellStart, DesktopShellRoadStartsTheProgramOrReportsAnHresult) {
  const std::set<HWND> before = notepad_windows();
  const HRESULT hr = shell_execute_unelevated({"notepad.exe", "", std::nullopt});
  if (FAILED(hr)) {
    EXPECT_EQ(wait_new_notepad(before, 1000), nullptr);
    return;
  }
  HWND h = wait_new_notepad(before);
  ASSERT_NE(h, nullptr) << "S_OK without a started program";
  close_and_wait(h);
}

TEST_F(ShellStart, StartSpecFallsBackAndStartsNotepadWithItsArguments) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring file = std::wstring(temp) + L"corvella shell test.txt";
  HANDLE f = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);

  ASSERT_TRUE(own_process_elevated().has_value());
  for (Elevation elevation : {Elevation::Ordinary, Elevation::Required}) {
    SCOPED_TRACE(elevation == Elevation::Required ? "runas" : "open");
    const std::set<HWND> before = notepad_windows();
    // A quoted path with a space: notepad opens the file, so its title names it.
    const Status s =
        start_spec({"notepad.exe", "\"" + to_utf8(file) + "\"", std::nullopt}, elevation);
    ASSERT_TRUE(s.ok()) << s.error().message;
    HWND h = wait_new_notepad(before);
    ASSERT_NE(h, nullptr);
    wchar_t title[256] = {};
    for (int i = 0; i < 100 && std::wstring_view(title).find(L"corvella shell test") ==
                                   std::wstring_view::npos;
         ++i) {
      GetWindowTextW(h, title, 256);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(std::wstring_view(title).find(L"corvella shell test"), std::wstring_view::npos);
    close_and_wait(h);
  }
  DeleteFileW(file.c_str());
}

// ShellExecuteW searches this program's folder, the current folder and PATH for a bare name.
// Wine finds its own explorer.exe, cmd.exe and powershell.exe in its system folders first, so
// of these only wsl.exe, which Wine lacks, would be found through that search here; the folders
// of the others are held by the table of launch specs. The consoles are not started here: under
// Wine a console server can outlive the test and hold its output open. The plain road is taken:
// the one through the desktop shell starts from the shell's own folder and environment.
TEST_F(ShellStart, SystemProgramsOfLaunchSpecsAreNeverTheOnesASearchFinds) {
  using corvella::testing::child_processes;
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"corvella shell, planted";
  CreateDirectoryW(folder.c_str(), nullptr);
  std::set<DWORD> before;
  for (const auto& c : child_processes()) before.insert(c.pid);

  corvella::testing::PlantedPrograms planted({L"explorer.exe", L"cmd.exe", L"wsl.exe"});
  ASSERT_TRUE(planted.error.empty()) << planted.error;
  const Item items[] = {
      Item{Item::Folder{to_utf8(folder)}, {}},
      Item{Item::Store{"Corvella.Nothing_0!App", "", std::nullopt}, {}},
      Item{Item::Console{ShellKind::Wsl, "", ""}, {}},
  };
  for (const Item& item : items) {
    const LaunchSpec launch = *launch_spec(item);
    SCOPED_TRACE(launch.file);
    // Wine has no wsl.exe in System32: that start fails, and must not fall back on a search.
    (void)shell_execute(launch, Elevation::Ordinary);
    EXPECT_TRUE(planted.started().empty()) << "a planted program was started";
  }
  // Explorer stays open on the folder: what the starts left running ends here.
  for (const auto& c : child_processes()) {
    if (before.contains(c.pid)) continue;
    if (HANDLE p = OpenProcess(PROCESS_TERMINATE, FALSE, c.pid)) {
      TerminateProcess(p, 0);
      CloseHandle(p);
    }
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace corvella::win
