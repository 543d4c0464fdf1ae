#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "win/commands/display_settings.hpp"
#include "win/commands/explorer_watch.hpp"
#include "winapps/planted_client.hpp"

namespace corvella::win {
namespace {

TEST(DisplaySettings, ExplorerIsTheOneInTheWindowsFolder) {
  wchar_t folder[MAX_PATH + 1] = {};
  ASSERT_GT(GetSystemWindowsDirectoryW(folder, MAX_PATH), 0u);
  const std::wstring path = system_explorer_path();
  EXPECT_EQ(path, std::wstring(folder) + L"\\explorer.exe");
  EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(DisplaySettings, PlantedExplorersAreNeverStarted) {
  // An explorer.exe beside this test, in the current folder and first on the search path: a
  // lookup by name would start it.
  corvella::testing::PlantedPrograms planted({L"explorer.exe"});
  ASSERT_TRUE(planted.error.empty()) << planted.error;

  testing::ExplorerWatchdog watchdog;
  const Status opened = open_display_settings();
  watchdog.stop();

  EXPECT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_TRUE(planted.started().empty()) << "a planted explorer.exe was started";
}

}  // namespace
}  // namespace corvella::win
