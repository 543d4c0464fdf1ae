#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "win/commands/display_settings.hpp"
#include "win/commands/explorer_watch.hpp"

namespace corvella::win {
namespace {

std::wstring temp_file(const wchar_t* name) {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

std::wstring folder_of(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring fake_explorer() {
  wchar_t self[MAX_PATH * 4] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  std::wstring dir = self;
  for (;;) {
    const auto slash = dir.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return L"";
    dir.resize(slash);
    std::wstring candidate = dir + L"\\tests\\winapps\\cmd_fake_explorer.exe";
    if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
  }
}

TEST(DisplaySettings, ExplorerIsTheOneInTheWindowsFolder) {
  wchar_t folder[MAX_PATH + 1] = {};
  ASSERT_GT(GetSystemWindowsDirectoryW(folder, MAX_PATH), 0u);
  const std::wstring path = system_explorer_path();
  EXPECT_EQ(path, std::wstring(folder) + L"\\explorer.exe");
  EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(DisplaySettings, PlantedExplorersAreNeverStarted) {
  // A program named explorer.exe beside this test, in the current folder and first on the
  // search path: a lookup by name would start it and leave its marker.
  const std::wstring fake = fake_explorer();
  ASSERT_FALSE(fake.empty()) << "cmd_fake_explorer.exe is not built";
  wchar_t self[MAX_PATH * 4] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  const std::wstring planted_dir = temp_file(L"corvella-cmd-planted");
  CreateDirectoryW(planted_dir.c_str(), nullptr);
  const std::wstring planted[] = {folder_of(self) + L"\\explorer.exe",
                                  planted_dir + L"\\explorer.exe"};
  for (const std::wstring& p : planted) ASSERT_TRUE(CopyFileW(fake.c_str(), p.c_str(), FALSE));
  wchar_t old_cwd[MAX_PATH + 1] = {};
  GetCurrentDirectoryW(MAX_PATH, old_cwd);
  SetCurrentDirectoryW(planted_dir.c_str());
  std::wstring path(32767, L'\0');
  path.resize(GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size())));
  SetEnvironmentVariableW(L"PATH", (planted_dir + L";" + path).c_str());
  const std::wstring marker = temp_file(L"corvella-cmd-fake-explorer-ran");
  DeleteFileW(marker.c_str());

  testing::ExplorerWatchdog watchdog;
  const Status opened = open_display_settings();
  watchdog.stop();

  SetEnvironmentVariableW(L"PATH", path.c_str());
  SetCurrentDirectoryW(old_cwd);
  for (const std::wstring& p : planted) DeleteFileW(p.c_str());
  EXPECT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_EQ(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES)
      << "a planted explorer.exe was started";
}

}  // namespace
}  // namespace corvella::win
