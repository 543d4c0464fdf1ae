/*
 * Pins down the exact command lines that items turn into, since another program parses each of
 * them and one misplaced quote changes its meaning. The main table drives a parameterised test
 * that runs launch_spec and then program_path with fixed system folders. The WSL cases stand
 * apart, because their expected text is built from wsl_args. Smaller tables cover folder
 * arguments, program paths, browsers, web addresses and ShellExecute errors, with SCOPED_TRACE
 * naming the row that fails.
 */
#include "restore/launch_spec.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "wsl/wsl.hpp"

namespace corvella {
namespace {

// These builders leave the second member of Item empty, as launch_spec reads only item.kind.
Item app(std::string exe, std::string args) { return Item{Item::App{exe, args, std::nullopt}, {}}; }
Item console(ShellKind shell, std::string cwd, std::string command) {
  return Item{Item::Console{shell, cwd, command}, {}};
}
Item terminal(std::vector<TerminalTab> tabs) { return Item{Item::Terminal{std::move(tabs)}, {}}; }

struct SpecCase {
  // Also becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  std::string_view name;
  Item item;
  std::string program;  // the path handed to the shell, with the folders of kFolders
  std::string params;
  // nullopt means that no working folder is passed on. A console with an empty folder must give
  // nullopt, not an empty string.
  std::optional<std::string> cwd;
};

// program_path puts these before the programs that launch_spec assigns to a Windows folder, so
// their rows expect full paths. Programs found by name, such as wt.exe and pwsh.exe, stay bare.
const SystemFolders kFolders{R"(C:\Windows)", R"(C:\Windows\System32)"};
constexpr std::string_view kExplorer = R"(C:\Windows\explorer.exe)";

// Some rows belong together. "echo a;b" keeps its semicolon in a cmd console but has it escaped in
// a terminal tab, where wt.exe reads the line first. The PowerShell script that begins with a
// quote loses its leading spaces and gets "& " before it is encoded, while "  Get-Date" keeps its
// two spaces, so its console row and its tab row hold the same encoded text. A cmd command with
// quotes of its own gets them escaped in a tab.
const SpecCase kSpecCases[] = {
    {"AppArgsExactlyAsStored", app(R"(C:\Tools\x.exe)", R"(--a "b c" ;d)"), R"(C:\Tools\x.exe)",
     R"(--a "b c" ;d)", std::nullopt},
    {"AppNamedByItsNameAlone", app("calc.exe", ""), "calc.exe", "", std::nullopt},
    {"FileOpensPath", Item{Item::File{R"(C:\docs\a b.txt)", std::nullopt}, {}},
     R"(C:\docs\a b.txt)", "", std::nullopt},
    // Explorer's argument is always quoted: it splits an unquoted one at commas.
    {"FolderDriveRootKeepsDot", Item{Item::Folder{R"(C:\)"}, {}}, std::string(kExplorer),
     R"("C:\.")", std::nullopt},
    {"FolderTrailingBackslashDropped", Item{Item::Folder{R"(D:\Photos\2024\)"}, {}},
     std::string(kExplorer), R"("D:\Photos\2024")", std::nullopt},
    {"FolderWithSpaceQuoted", Item{Item::Folder{R"(C:\My Files)"}, {}}, std::string(kExplorer),
     R"("C:\My Files")", std::nullopt},
    {"FolderWithCommaQuoted", Item{Item::Folder{R"(C:\Users\me\Smith,John)"}, {}},
     std::string(kExplorer), R"("C:\Users\me\Smith,John")", std::nullopt},
    {"FolderBareDrive", Item{Item::Folder{"C:"}, {}}, std::string(kExplorer), R"("C:")",
     std::nullopt},
    {"FolderShare", Item{Item::Folder{R"(\\server\share\)"}, {}}, std::string(kExplorer),
     R"("\\server\share")", std::nullopt},
    {"FolderOnlyBackslashes", Item{Item::Folder{R"(\\)"}, {}}, std::string(kExplorer), R"("\.")",
     std::nullopt},
    {"FolderEmptyGivesTwoQuotes", Item{Item::Folder{""}, {}}, std::string(kExplorer), R"("")",
     std::nullopt},
    {"StoreIdNeverQuoted", Item{Item::Store{"Maker.App_8wek!App Main", "App", std::nullopt}, {}},
     std::string(kExplorer), R"(shell:AppsFolder\Maker.App_8wek!App Main)", std::nullopt},
    {"CmdConsoleCommandUnquotedSemicolonKept", console(ShellKind::Cmd, R"(C:\src)", "echo a;b"),
     R"(C:\Windows\System32\cmd.exe)", R"(/s /k "echo a;b")", R"(C:\src)"},
    {"CmdConsoleEmptyCommand", console(ShellKind::Cmd, "", ""), R"(C:\Windows\System32\cmd.exe)",
     "/k", std::nullopt},
    // pwsh is installed apart from Windows: found by its name.
    {"PwshConsoleEmptyCommand", console(ShellKind::Pwsh, R"(C:\w)", ""), "pwsh.exe", "-NoExit",
     R"(C:\w)"},
    {"PowerShellQuotedScriptGetsAmpersand",
     console(ShellKind::PowerShell, "", R"(   "C:\My Scripts\run.ps1" -Fast)"),
     R"(C:\Windows\System32\WindowsPowerShell\v1.0\powershell.exe)",
     "-NoExit -EncodedCommand "
     "JgAgACIAQwA6AFwATQB5ACAAUwBjAHIAaQBwAHQAcwBcAHIAdQBuAC4AcABzADEAIgAgAC0ARgBhAHMAdAA=",
     std::nullopt},
    {"PowerShellPlainCommandKeepsLeadingSpaces", console(ShellKind::PowerShell, "", "  Get-Date"),
     R"(C:\Windows\System32\WindowsPowerShell\v1.0\powershell.exe)",
     "-NoExit -EncodedCommand IAAgAEcAZQB0AC0ARABhAHQAZQA=", std::nullopt},
    {"PowerShellNonAsciiAsUtf16WithSurrogates",
     console(ShellKind::Pwsh, "", "Write-Host \"\xC3\xA9\xF0\x9F\x98\x80\""), "pwsh.exe",
     "-NoExit -EncodedCommand VwByAGkAdABlAC0ASABvAHMAdAAgACIA6QA92ADeIgA=", std::nullopt},
    {"TerminalWithoutTabs", terminal({}), "wt.exe", "-w new", std::nullopt},
    {"TerminalCmdTabThenBareWslTab",
     terminal({{ShellKind::Cmd, R"(C:\src)", ""}, {ShellKind::Wsl, "", ""}}), "wt.exe",
     R"(-w new new-tab -d C:\src cmd.exe /k ; new-tab wsl.exe)", std::nullopt},
    {"TerminalDriveRootAndEmptyDirectory",
     terminal({{ShellKind::Cmd, R"(C:\)", ""}, {ShellKind::Cmd, "", ""}}), "wt.exe",
     R"(-w new new-tab -d C:\. cmd.exe /k ; new-tab -d "" cmd.exe /k)", std::nullopt},
    {"TerminalCmdTabSemicolonEscaped", terminal({{ShellKind::Cmd, R"(C:\src)", "echo a;b"}}),
     "wt.exe", R"(-w new new-tab -d C:\src cmd.exe /s /k "echo a\;b")", std::nullopt},
    {"TerminalCmdTabCommandWithQuotesGoesThroughQuoting",
     terminal({{ShellKind::Cmd, R"(C:\a;b)", R"(echo "x" y)"}}), "wt.exe",
     R"(-w new new-tab -d C:\a\;b cmd.exe /s /k "echo \"x\" y")", std::nullopt},
    {"TerminalPowerShellTab", terminal({{ShellKind::PowerShell, R"(C:\My Dir)", "  Get-Date"}}),
     "wt.exe",
     R"(-w new new-tab -d "C:\My Dir" powershell.exe -NoExit -EncodedCommand IAAgAEcAZQB0AC0ARABhAHQAZQA=)",
     std::nullopt},
};

// GoogleTest finds this through the namespace of SpecCase when it prints a parameter, so the two
// must stay together. Without it a failing row would be shown as raw bytes.
void PrintTo(const SpecCase& c, std::ostream* os) { *os << c.name; }

class LaunchSpecOf : public testing::TestWithParam<SpecCase> {};

TEST_P(LaunchSpecOf, GivesGoldenCommandLine) {
  const SpecCase& c = GetParam();
  const std::optional<LaunchSpec> launch = launch_spec(c.item);
  // An ASSERT, because the lines below dereference the optional.
  ASSERT_TRUE(launch.has_value());
  // Compared after program_path has resolved it, so a wrong ProgramFolder fails here just as a
  // wrong file name does.
  EXPECT_EQ(program_path(*launch, kFolders), c.program);
  EXPECT_EQ(launch->params, c.params);
  EXPECT_EQ(launch->cwd, c.cwd);
}

// The generator names each run after its row, as in
// Kinds/LaunchSpecOf.GivesGoldenCommandLine/FolderShare; without it the rows would only be
// numbered.
INSTANTIATE_TEST_SUITE_P(Kinds, LaunchSpecOf, testing::ValuesIn(kSpecCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST can share the name LaunchSpecOf because the parameterised rows run under the suite
// Kinds/LaunchSpecOf.
TEST(LaunchSpecOf, UrlItemHasNone) {
  EXPECT_FALSE(launch_spec(Item{Item::Url{"https://example.org"}, {}}).has_value());
}

TEST(LaunchSpecOf, WslConsoleUsesWslArgsWithoutDirectory) {
  const auto launch = launch_spec(console(ShellKind::Wsl, "/home/me", "ls -l"));
  ASSERT_TRUE(launch.has_value());
  EXPECT_EQ(program_path(*launch, kFolders), R"(C:\Windows\System32\wsl.exe)");
  EXPECT_EQ(launch->params, wsl_args("/home/me", "ls -l"));
  // The Linux folder already travels in the arguments and must not become the working folder as
  // well.
  EXPECT_FALSE(launch->cwd.has_value());
}

TEST(LaunchSpecOf, WslTabSemicolonsEscapedAndTrailingSpaceTrimmed) {
  const std::string raw = wsl_args("/srv", "a; b");
  const auto launch = launch_spec(terminal({{ShellKind::Wsl, "/srv", "a; b"}}));
  ASSERT_TRUE(launch.has_value());
  // Built from the same wsl_args text as the tab and trimmed in the same way, so a space that
  // wsl_args leaves at the end does not matter.
  std::string expected = "-w new new-tab wsl.exe " + escape_wt_semicolons(raw);
  while (!expected.empty() && expected.back() == ' ') expected.pop_back();
  EXPECT_EQ(launch->params, expected);
  // The comparison above has the escape function on both sides, so a broken escape would pass it.
  // This looks for the escaped characters themselves.
  EXPECT_NE(launch->params.find("\\; b"), std::string::npos);
}

TEST(FolderArg, Table) {
  struct Case {
    std::string_view name, in, out;
  };
  const Case cases[] = {
      {"Empty", "", ""},
      {"OnlyBackslashes", R"(\\\)", R"(\.)"},
      {"DriveRoot", R"(C:\)", R"(C:\.)"},
      {"DriveRootManyBackslashes", R"(C:\\)", R"(C:\.)"},
      {"BareDriveStays", "C:", "C:"},
      {"TrailingBackslash", R"(C:\Users\me\)", R"(C:\Users\me)"},
      {"ShareRoot", R"(\\server\share\)", R"(\\server\share)"},
      {"ForwardSlashKept", "C:/x/", "C:/x/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(folder_arg(c.in), c.out);
  }
}

TEST(ProgramPath, SystemProgramsLieInTheirFolder) {
  struct Case {
    std::string_view name;
    LaunchSpec launch;
    SystemFolders folders;
    std::string_view path;
  };
  const Case cases[] = {
      {"NamedAsGiven", {"wt.exe", "", std::nullopt}, kFolders, "wt.exe"},
      {"WindowsFolder",
       {"explorer.exe", "", std::nullopt, ProgramFolder::Windows},
       kFolders,
       R"(C:\Windows\explorer.exe)"},
      {"FolderAtARoot",
       {"cmd.exe", "", std::nullopt, ProgramFolder::System},
       {R"(D:\)", R"(D:\)"},
       R"(D:\cmd.exe)"},
      {"PowerShellBelowSystem",
       {"powershell.exe", "", std::nullopt, ProgramFolder::WindowsPowerShell},
       kFolders,
       R"(C:\Windows\System32\WindowsPowerShell\v1.0\powershell.exe)"},
      // Never the bare name, which the shell would look for in the current folder first.
      {"UnknownFolderGivesNothing", {"wsl.exe", "", std::nullopt, ProgramFolder::System}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(program_path(c.launch, c.folders), c.path);
  }
}

TEST(IsFolderPath, NothingThatExplorerReadsAsASwitch) {
  struct Case {
    std::string_view name, path;
    bool ok;
  };
  const Case cases[] = {
      {"Plain", R"(C:\Users\me)", true},
      {"Comma", R"(C:\Users\me\Smith,John)", true},
      {"Share", R"(\\server\share)", true},
      {"Empty", "", true},
      {"ForwardSlashesInside", "C:/x/y", true},
      {"SelectSwitch", R"(/select,C:\x\tool.exe)", false},
      {"RootSwitch", "/root,C:\\", false},
      {"QuoteEndsTheArgument", R"(C:\x" /select,"C:\y)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_folder_path(c.path), c.ok);
  }
}

TEST(EscapeWtSemicolons, EverySemicolonAndNothingElse) {
  // Each of two neighbouring semicolons gets its own backslash, and the backslash already before c
  // is not doubled.
  EXPECT_EQ(escape_wt_semicolons(R"(a;b;;\c)"), R"(a\;b\;\;\c)");
  EXPECT_EQ(escape_wt_semicolons(""), "");
}

TEST(BrowserLaunchSpecs, NamedBrowsersTakeAllUrlsInOneWindow) {
  struct Case {
    std::string_view name;
    std::string browser;
    std::vector<LaunchSpec> expected;
  };
  const std::vector<std::string> urls = {"https://a.example/x y", "http://b.example"};
  // Matching ignores case, but the program is returned as it was given: CHROME.EXE matches
  // chrome.exe and stays in capitals. Quoting is decided for each URL, so the one with a space is
  // quoted and the other is not. A browser outside the table gives one launch per URL, with the
  // URL as the file and no arguments.
  const Case cases[] = {
      {"FirefoxOneHyphen",
       R"(C:\Program Files\Mozilla Firefox\firefox.exe)",
       {{R"(C:\Program Files\Mozilla Firefox\firefox.exe)",
         R"(-new-window "https://a.example/x y" http://b.example)", std::nullopt}}},
      {"ChromeUpperCaseName",
       R"(C:\G\CHROME.EXE)",
       {{R"(C:\G\CHROME.EXE)", R"(--new-window "https://a.example/x y" http://b.example)",
         std::nullopt}}},
      {"EdgeBraveVivaldiOperaAlike",
       "msedge.exe",
       {{"msedge.exe", R"(--new-window "https://a.example/x y" http://b.example)", std::nullopt}}},
      {"UnknownBrowserOneShellOpenPerUrl",
       R"(C:\windows\system32\winebrowser.exe)",
       {{"https://a.example/x y", "", std::nullopt}, {"http://b.example", "", std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = browser_launch_specs(c.browser, urls);
    // An ASSERT, since the loop below indexes both vectors with one counter.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].file, c.expected[i].file);
      EXPECT_EQ(got[i].params, c.expected[i].params);
      EXPECT_FALSE(got[i].cwd.has_value());
    }
  }
  // The count alone tells a match from the fallback: two URLs give one launch for a known browser
  // and would give two for an unknown one.
  for (std::string_view b : {"brave.exe", "vivaldi.exe", "opera.exe"}) {
    SCOPED_TRACE(b);
    EXPECT_EQ(browser_launch_specs(b, urls).size(), 1u);
  }
}

TEST(WebAddress, OnlyHttpAndHttpsStart) {
  struct Case {
    std::string_view name, url;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Https", "https://example.org/a", "https://example.org/a"},
      {"HttpMixedCaseScheme", "HtTp://x", "HtTp://x"},
      {"SurroundingSpaceTrimmed", " \t https://x \n", "https://x"},
      {"BrowserSwitch", "--user-data-dir=C:\\evil", std::nullopt},
      {"ProgramPath", R"(C:\Windows\System32\calc.exe)", std::nullopt},
      {"FileScheme", "file:///C:/x", std::nullopt},
      {"JavascriptScheme", "javascript:alert(1)", std::nullopt},
      {"SchemeOnlyPrefix", "http:/x", std::nullopt},
      {"Empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares optionals, so a refusal matches only nullopt and never an empty string.
    EXPECT_EQ(web_address(c.url), c.expected);
  }
}

TEST(ShellExecuteErrorText, Table) {
  struct Case {
    std::string_view name;
    long long value;
    bool runas;
    std::string_view text;
  };
  // Code 5 appears with and without runas because the flag changes its text, and code 2 under
  // runas shows that the flag leaves an ordinary code alone. Codes 0 and 8 share one text. A value
  // without a text of its own, a negative one included, keeps its number in the message.
  const Case cases[] = {
      {"OutOfResources", 0, false, "out of memory"},
      {"FileNotFound", 2, false, "not found"},
      {"PathNotFound", 3, false, "path not found"},
      {"AccessDenied", 5, false, "access denied"},
      {"ElevationDeclined", 5, true, "administrator access was declined"},
      {"NotFoundUnderRunas", 2, true, "not found"},
      {"Oom", 8, false, "out of memory"},
      {"BadFormat", 11, false, "invalid executable"},
      {"Share", 26, false, "sharing violation"},
      {"AssocIncomplete", 27, false, "incomplete association"},
      {"DdeTimeout", 28, false, "DDE timeout"},
      {"DdeFail", 29, false, "DDE failed"},
      {"DdeBusy", 30, false, "DDE busy"},
      {"NoAssoc", 31, false, "no application associated"},
      {"DllNotFound", 32, false, "DLL not found"},
      {"OtherSmallValue", 1, false, "ShellExecute error 1"},
      {"Negative", -7, false, "ShellExecute error -7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shell_execute_error_text(c.value, c.runas), c.text);
  }
}

}  // namespace
}  // namespace corvella
