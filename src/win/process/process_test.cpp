// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <random>

#include "desktop/process_rules.hpp"
#include "desktop/quote.hpp"
#include "win/base/owners.hpp"
#include "win/base/text.hpp"
#include "win/process/probes.hpp"
#include "winapps/testwin_client.hpp"

namespace corvella::win {
namespace {

using corvella::testing::TestWin;

TEST(ProcessCwd, ReadsAnotherProcessFolderAndFollowsItsChanges) {
  std::string error;
  auto app = TestWin::start({"--cwd", "C:\\windows\\system32\\", "--window"}, &error);
  ASSERT_TRUE(app) << error;
  auto cwd = process_cwd(app->pid);
  ASSERT_TRUE(cwd.ok()) << probe_error_text(cwd.error());
  EXPECT_TRUE(equals_ascii_ci(*cwd, "C:\\windows\\system32")) << *cwd;  // no trailing backslash

  ASSERT_EQ(app->command("cwd C:\\"), "ok");
  cwd = process_cwd(app->pid);
  ASSERT_TRUE(cwd.ok());
  EXPECT_EQ(*cwd, "C:\\");  // a drive root keeps its backslash

  ASSERT_EQ(app->command("cwd C:\\windows"), "ok");
  cwd = process_cwd(app->pid);
  ASSERT_TRUE(cwd.ok());
  EXPECT_TRUE(equals_ascii_ci(*cwd, "C:\\windows")) << *cwd;
}

TEST(ProcessCwd, ExitedProcessIsGoneAndUnknownIdIsGone) {
  std::string error;
  auto app = TestWin::start({}, &error);  // no window: it ends at once, our handle keeps its id
  ASSERT_TRUE(app) << error;
  ASSERT_TRUE(app->wait_exit(10000));
  auto cwd = process_cwd(app->pid);
  ASSERT_FALSE(cwd.ok());
  // Windows answers the memory read of an ended process with a partial copy, which the exit
  // code turns into Gone; Wine answers access denied, which the rules keep as it is.
  EXPECT_NE(cwd.error().kind, ProbeError::Kind::Other) << probe_error_text(cwd.error());

  auto none = process_cwd(0xFFFFFFF0);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), ProbeError::gone());
}

TEST(ProcessCwd, OwnProcess) {
  wchar_t buffer[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, buffer);
  auto cwd = process_cwd(GetCurrentProcessId());
  ASSERT_TRUE(cwd.ok());
  EXPECT_EQ(*cwd, trim_cwd(to_utf8(buffer)));
}

// Wine has no ProcessCommandLineInformation: the probe then gives its status text. On
// Windows it gives the command line itself.
TEST(ProcessCommandLine, CommandLineOrTheStatusWhereTheClassIsMissingUnderWine) {
  std::string error;
  auto app = TestWin::start({"--window", "--title", "cmdline probe"}, &error);
  ASSERT_TRUE(app) << error;
  auto line = process_command_line(app->pid);
  if (line.ok()) {
    EXPECT_NE(line->find("\"cmdline probe\""), std::string::npos) << *line;
  } else {
    EXPECT_EQ(line.error().kind, ProbeError::Kind::Other);
    EXPECT_TRUE(line.error().text.starts_with("NTSTATUS 0x")) << line.error().text;
    EXPECT_EQ(line.error().text.size(), std::string("NTSTATUS 0x12345678").size());
  }
  auto none = process_command_line(0xFFFFFFF0);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), ProbeError::gone());
}

// The command line as the process keeps it: what the page's browser is recognised by, also
// where the information class is missing.
TEST(ProcessCommandLine, ReadFromThePebAndByWhicheverWayWorks) {
  std::string error;
  auto app =
      TestWin::start({"--user-data-dir=C:\\x y\\Page", "--window", "--title", "peb probe"}, &error);
  ASSERT_TRUE(app) << error;
  auto line = process_command_line_from_peb(app->pid);
  ASSERT_TRUE(line.ok()) << line.error().text;
  EXPECT_NE(line->find("\"--user-data-dir=C:\\x y\\Page\" --window --title \"peb probe\""),
            std::string::npos)
      << *line;
  EXPECT_EQ(any_command_line(app->pid), *line);
  EXPECT_EQ(any_command_line(0xFFFFFFF0), std::nullopt);
}

TEST(Elevation, OwnProcessAnswersAndOtherProcessOpens) {
  auto own = is_elevated(GetCurrentProcess());
  ASSERT_TRUE(own.ok()) << own.error().text();
  std::string error;
  auto app = TestWin::start({"--window"}, &error);
  ASSERT_TRUE(app) << error;
  const ProcessElevation e = process_elevation(app->pid);
  EXPECT_TRUE(e == ProcessElevation::Elevated || e == ProcessElevation::NotElevated);
  // Wine reports every process elevated; on Windows the child has the parent's token.
  EXPECT_EQ(e == ProcessElevation::Elevated, *own);
  EXPECT_EQ(process_elevation(0xFFFFFFF0), ProcessElevation::NotOpened);
}

TEST(ImagePath, OwnProcessAndClosedHandle) {
  EXPECT_TRUE(process_image_path(GetCurrentProcess()).ends_with("\\win_process_tests.exe"));
  EXPECT_EQ(process_image_path(nullptr), "");
}

// A path longer than the first buffer: the call's "too small" grows it (a program in a folder
// that deep cannot be started under Wine, so the first buffer is made small instead).
TEST(ImagePath, GrowsPastAFirstBufferThatIsTooSmall) {
  const std::string full = process_image_path(GetCurrentProcess());
  ASSERT_GT(full.size(), 8u);
  EXPECT_EQ(process_image_path(GetCurrentProcess(), 4), full);
}

// No app id under Wine (SHGetPropertyStoreForWindow is a stub); a plain window has none on
// Windows either. The trimming and blank rules are tested natively.
TEST(WindowAppId, PlainWindowHasNone) {
  com_apartment com;
  std::string error;
  auto app = TestWin::start({"--window"}, &error);
  ASSERT_TRUE(app) << error;
  EXPECT_EQ(window_app_id(app->windows[0]), std::nullopt);
}

TEST(ReadProcessMemory, EmptyBufferSucceedsWithoutACallAndBadAddressFails) {
  EXPECT_TRUE(read_process_memory(nullptr, 0, {}).ok());
  unique_handle self(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE,
                                 GetCurrentProcessId()));
  ASSERT_TRUE(self);
  std::byte buffer[8];
  auto r = read_process_memory(self.get(), 0x10, buffer);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, ProbeError::Kind::Other);  // still running: not gone
}

// quote_arg against the system's own parser, over generated arguments.
TEST(QuoteArg, RoundTripThroughCommandLineToArgvW) {
  std::mt19937 rng(20261227);
  const std::string alphabet[] = {"a", " ", "\t", "\"", "\\", "\\\\\\", "x y", "\xc3\xa9", "'"};
  std::uniform_int_distribution<int> pick(0, std::size(alphabet) - 1), len(0, 7);
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> args(3);
    for (auto& a : args) {
      for (int k = len(rng); k > 0; --k) a += alphabet[pick(rng)];
    }
    std::string line = "prog.exe";
    for (const auto& a : args) line += " " + quote_arg(a);
    SCOPED_TRACE(line);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(to_wide(line).c_str(), &argc);
    ASSERT_NE(argv, nullptr);
    unique_hlocal owner(reinterpret_cast<HLOCAL>(argv));
    ASSERT_EQ(argc, 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(to_utf8(argv[i + 1]), args[i]);
  }
}

}  // namespace
}  // namespace corvella::win
