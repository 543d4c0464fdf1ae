/*
 * Pins the exact wording of both functions, punctuation and line breaks included, so one changed
 * character fails a row. Each test walks a table of named rows and compares the returned text with
 * the expected one. Rows share no state, so a new case is one more entry.
 */
#include "restore/summary.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace corvella {
namespace {

TEST(ItemDisplayName, Table) {
  struct Case {
    std::string_view name;
    Item item;
    std::string_view expected;
  };
  // Either separator ends a file name, so a path that closes with one gives an empty name, while a
  // Folder keeps its whole path, trailing backslash included.
  const Case cases[] = {
      {"AppFileName", Item{Item::App{R"(C:\Tools\x.exe)", "", std::nullopt}, {}}, "x.exe"},
      {"FileFileName", Item{Item::File{"C:/docs/report.docx", std::nullopt}, {}}, "report.docx"},
      {"FileEndingInBackslashIsEmpty", Item{Item::File{R"(C:\docs\)", std::nullopt}, {}}, ""},
      {"FileEndingInSlashIsEmpty", Item{Item::File{"C:/docs/", std::nullopt}, {}}, ""},
      {"UrlAsStored", Item{Item::Url{" https://x "}, {}}, " https://x "},
      {"FolderPath", Item{Item::Folder{R"(C:\src\)"}, {}}, R"(C:\src\)"},
      {"ConsoleShellInCwd", Item{Item::Console{ShellKind::Pwsh, R"(C:\src)", "ls"}, {}},
       R"(pwsh in C:\src)"},
      {"ConsoleEmptyCwd", Item{Item::Console{ShellKind::Wsl, "", ""}, {}}, "wsl in "},
      {"TerminalOneTab", Item{Item::Terminal{{TerminalTab{}}}, {}}, "Terminal (1 tab)"},
      {"TerminalNoTabs", Item{Item::Terminal{}, {}}, "Terminal (0 tabs)"},
      {"TerminalThreeTabs", Item{Item::Terminal{{{}, {}, {}}}, {}}, "Terminal (3 tabs)"},
      {"StoreName", Item{Item::Store{"A.B!App", "Calculator", std::nullopt}, {}}, "Calculator"},
      {"StoreEmptyNameUsesAppId", Item{Item::Store{"A.B!App", "", std::nullopt}, {}}, "A.B!App"},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message; EXPECT_EQ then lets the later rows still run.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(item_display_name(c.item), c.expected);
  }
}

TEST(SummaryText, Table) {
  struct Case {
    std::string_view name;
    LaunchSummary summary;
    std::string_view expected;
  };
  // The braces fill the fields in declaration order: placed, launched, skipped, failed,
  // monitor_notes. Skipped lines therefore precede the notes in a row but follow them in the text:
  // {"S1", "S2"} stands before {"M"}, yet the result ends in M, S1, S2.
  const Case cases[] = {
      {"FreshSummaryIsNothingToLaunch", {}, "Nothing to launch"},
      {"OnlyCounts", {3, 3, {}, {}, {}}, "3 placed (3 launched)"},
      {"OnlyMonitorNote", {0, 0, {}, {}, {"M"}}, "0 placed (0 launched)\nM"},
      {"TwoFailedOnly",
       {0, 0, {}, {"A timed out", "B: not found"}, {}},
       "0 placed (0 launched), 2 failed: A timed out; B: not found"},
      {"FailedThenNotesThenSkipped",
       {2, 1, {"S1", "S2"}, {"A timed out", "B: not found"}, {"M"}},
       "2 placed (1 launched), 2 failed: A timed out; B: not found\nM\nS1\nS2"},
      {"SkippedOnly",
       {0, 0, {"x: elevated window skipped"}, {}, {}},
       "0 placed (0 launched)\nx: elevated window skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(summary_text(c.summary), c.expected);
  }
}

}  // namespace
}  // namespace corvella
