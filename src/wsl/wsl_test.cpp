/*
 * Checks the WSL session logic from probe text to wsl.exe arguments without starting wsl.exe. The
 * parsing, path, option and argument tests feed strings straight to the functions. The ProbeWsl
 * tests go through FakeWslHost, which supplies command lines, probe output and the clock, while a
 * WslProbeCache carries state from one call to the next. Tab and session ages have to be set up to
 * agree, since a session is matched by its age.
 */
#include "wsl/wsl.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "wsl/strings.hpp"

namespace corvella {
namespace {

using ::testing::ElementsAre;

// A session's age is the uptime minus its start ticks at 100 per second, so tick 50000 under an
// uptime of 1000 s gives 1000 - 500 = 500 s. Lines with a wrong field count or an unreadable
// number are dropped without harming the others.
TEST(ParseWslProbe, ReadsSessionsWithTheirAgesAndCommands) {
  // uptime 1000 s; relays started at tick 50000 (500 s), 90000 (900 s), 99000 (990 s).
  std::string text =
      "D\tUbuntu\r\n"
      "U\t1000.00\n"
      "S\t50000\tbash\t/home/me\t-bash\t/home/me/src\t vim 'a b.txt' \n"  // shell with child
      "S\t90000\tzsh\t/tmp\tzsh\t\t\n"                                    // shell, no child
      "S\t99000\tpython3\t/srv\t python3 app.py \t\t\n"                   // not a shell
      "S\t1\tbash\t/x\tbash\t\textra\tfield\n"                            // 8 fields: a TAB leaked
      "S\tnot-a-number\tbash\t/x\tbash\t\t\n"
      "U\t2000\n";  // too late for the sessions above
  WslSnapshot s = parse_wsl_probe(text);
  EXPECT_EQ(s.distro, "Ubuntu");
  // The first session is a shell with a child, so the child's directory and command are reported,
  // trimmed of outer spaces. An idle shell gives its own directory and an empty command.
  EXPECT_THAT(s.sessions, ElementsAre(WslSession{"/home/me/src", "vim 'a b.txt'", 500.0},
                                      WslSession{"/tmp", "", 100.0},
                                      WslSession{"/srv", "python3 app.py", 10.0}));
}

// The leading dash of "-myshell" marks a login shell, so the child's directory and command are
// taken.
TEST(ParseWslProbe, LoginShellCountsAsShellWhateverItsName) {
  WslSnapshot s = parse_wsl_probe("U\t10\nS\t0\tmyshell\t/h\t-myshell\t/c\tls -l\n");
  ASSERT_EQ(s.sessions.size(), 1u);
  EXPECT_EQ(s.sessions[0].cwd, "/c");
  EXPECT_EQ(s.sessions[0].command, "ls -l");
}

TEST(ParseWslProbe, LaterDistroLineWinsAndBadUptimeIsZero) {
  WslSnapshot s = parse_wsl_probe("D\ta\nD\tb\nU\tsoon\nS\t100\tsh\t/\tsh\t\t\n");
  EXPECT_EQ(s.distro, "b");
  ASSERT_EQ(s.sessions.size(), 1u);
  // An unreadable uptime counts as 0, so the age is 0 - 100/100 = -1; a negative age is kept, not
  // clamped.
  EXPECT_EQ(s.sessions[0].age, -1.0);
}

struct PathCase {
  std::string_view name, linux_path, windows_path;
};
// A single letter directly below /mnt makes a drive, in either case; two letters, a digit or
// nothing there leads to the share path.
const PathCase kPathCases[] = {
    {"DriveFolder", "/mnt/c/Users/me", "C:\\Users\\me"},
    {"DriveRoot", "/mnt/d", "D:\\"},
    {"DriveRootSlash", "/mnt/d/", "D:\\"},
    {"DoubleLeadingSlash", "//mnt/c/work", "C:\\work"},
    {"UpperLetter", "/mnt/E/x/y", "E:\\x\\y"},
    {"TwoLetterMount", "/mnt/cd/work", "\\\\wsl.localhost\\Ubuntu\\mnt\\cd\\work"},
    {"DigitMount", "/mnt/1/work", "\\\\wsl.localhost\\Ubuntu\\mnt\\1\\work"},
    {"MntAlone", "/mnt", "\\\\wsl.localhost\\Ubuntu\\mnt"},
    {"Home", "/home/me", "\\\\wsl.localhost\\Ubuntu\\home\\me"},
    {"Root", "/", "\\\\wsl.localhost\\Ubuntu\\"},
    {"EmptyIsRoot", "", "\\\\wsl.localhost\\Ubuntu\\"},
};

TEST(WslWindowsPath, TranslatesDrivesAndShare) {
  for (const PathCase& c : kPathCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wsl_windows_path(c.linux_path, "Ubuntu"), c.windows_path);
  }
}

struct DistroCase {
  std::string_view name, command_line;
  std::optional<std::string> distro;
};
// A named but empty distribution gives an empty string, which differs from no value. The escapes
// in the white space row are U+3000 and U+00A0 in UTF-8, and both split arguments.
const DistroCase kDistroCases[] = {
    {"Short", "wsl.exe -d Debian", "Debian"},
    {"LongQuoted", "C:\\Windows\\System32\\wsl.exe --distribution \"debian\"", "debian"},
    {"ExecEndsScan", "wsl.exe -e ls -d X", std::nullopt},
    {"DashDashEndsScan", "wsl.exe -- -d X", std::nullopt},
    {"NothingAfter", "wsl.exe -d", std::nullopt},
    {"EmptyQuotedStillNamed", "wsl.exe -d \"\"", ""},
    {"UnicodeWhiteSpaceSplits", "wsl.exe\xE3\x80\x80-d\xC2\xA0Kali", "Kali"},
    {"CaseSensitiveOption", "wsl.exe -D Debian", std::nullopt},
    {"None", "wsl.exe", std::nullopt},
};

TEST(WslCommandLineDistro, ScansOptions) {
  for (const DistroCase& c : kDistroCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wsl_command_line_distro(c.command_line), c.distro);
  }
}

// A machine with scripted wsl.exe command lines and probe outputs, keyed by distro ("" default).
class FakeWslHost : public WslHost {
 public:
  std::map<std::uint32_t, std::string> command_lines;
  std::map<std::string, std::string> outputs;
  std::vector<std::optional<std::string>> runs;
  std::uint64_t now = 0;

  std::optional<std::string> command_line(std::uint32_t pid) override {
    auto it = command_lines.find(pid);
    if (it == command_lines.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> run_probe(const std::optional<std::string>& distro,
                                       std::string_view script) override {
    EXPECT_EQ(script, kWslProbeScript);
    runs.push_back(distro);
    auto it = outputs.find(distro.value_or(""));
    if (it == outputs.end()) return std::nullopt;
    return it->second;
  }
  std::uint64_t system_time() override { return now; }
};

constexpr std::uint64_t kSecond = 10'000'000;

// The sessions are 100 - 8000/100 = 20 s and 100 - 7900/100 = 21 s old. The second tab, at 20.8 s,
// is 0.2 s from the older session and 0.8 s from the younger.
TEST(ProbeWsl, TabsGetClosestSessionsAndNoSessionTwice) {
  FakeWslHost host;
  host.now = 1000 * kSecond;
  // Sessions 20 s and 21 s old.
  host.outputs[""] =
      "D\tUbuntu\nU\t100\nS\t8000\tbash\t/home/a\tbash\t\t\nS\t7900\tbash\t/mnt/c/b\tbash\t\t\n";
  host.command_lines = {{1, "wsl.exe"}, {2, "wsl.exe"}, {3, "wsl.exe"}};
  WslProbeCache cache;
  // The younger tab (20.2 s) first: it takes the 20 s session, the older one the 21 s session.
  auto first = probe_wsl(cache, host.now - 202 * kSecond / 10, 1, host);
  auto second = probe_wsl(cache, host.now - 208 * kSecond / 10, 2, host);
  auto third = probe_wsl(cache, host.now - 20 * kSecond, 3, host);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, (TerminalTab{ShellKind::Wsl, "\\\\wsl.localhost\\Ubuntu\\home\\a", ""}));
  EXPECT_EQ(*second, (TerminalTab{ShellKind::Wsl, "C:\\b", ""}));
  EXPECT_FALSE(third) << "both sessions are taken";
  EXPECT_EQ(host.runs.size(), 1u);
}

TEST(ProbeWsl, AgeWindowIsFiveSecondsInclusive) {
  struct Case {
    std::string_view name;
    std::uint64_t age_ticks;
    bool matches;
  } cases[] = {{"Exact", 500 * kSecond, true},
               {"FiveAbove", 505 * kSecond, true},
               {"FiveBelow", 495 * kSecond, true},
               {"FivePointOneAbove", 5051 * kSecond / 10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh host and cache for each row keep the one session free; in a shared cache the first
    // match would use it up.
    FakeWslHost host;
    host.now = 10'000 * kSecond;
    host.outputs[""] = "D\tDeb\nU\t1000\nS\t50000\tsh\t/\tsh\t\t\n";  // 500 s old
    WslProbeCache cache;
    EXPECT_EQ(probe_wsl(cache, host.now - c.age_ticks, 7, host).has_value(), c.matches);
  }
}

// The tabs and both sessions are 10 s old. Keys "debian" and "" are probed separately, yet both
// report Debian, so the third tab finds the two sessions taken.
TEST(ProbeWsl, OneProbePerKeyAndUsedListPerReportedDistro) {
  FakeWslHost host;
  host.now = 100 * kSecond;
  std::string out = "D\tDebian\nU\t10\nS\t0\tsh\t/a\tsh\t\t\nS\t0\tsh\t/b\tsh\t\t\n";
  host.outputs["Debian"] = out;
  host.outputs[""] = out;  // the default distribution is the same one
  host.command_lines = {
      {1, "wsl.exe -d Debian"}, {2, "wsl.exe --distribution \"debian\""}, {3, "wsl.exe"}};
  WslProbeCache cache;
  std::uint64_t created = host.now - 10 * kSecond;
  auto a = probe_wsl(cache, created, 1, host);
  auto b = probe_wsl(cache, created, 2, host);
  auto c = probe_wsl(cache, created, 3, host);
  ASSERT_TRUE(a && b);
  // The tie in age leaves open which tab gets which session, so it is enough that they differ.
  EXPECT_NE(a->cwd, b->cwd);
  EXPECT_FALSE(c) << "the default key reaches the same distro and shares its used list";
  // The run gets the name as spelled on the command line, while the cache key is lower-cased, so
  // "debian" reuses the "Debian" probe.
  EXPECT_THAT(host.runs,
              ElementsAre(std::optional<std::string>("Debian"), std::optional<std::string>()));
}

TEST(ProbeWsl, FailedProbeIsRecordedAndNotRepeated) {
  struct Case {
    std::string_view name;
    std::optional<std::string> output;
  } cases[] = {{"RunFailed", std::nullopt}, {"NoDistroLine", "U\t10\nS\t0\tsh\t/\tsh\t\t\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWslHost host;
    host.now = 100 * kSecond;
    if (c.output) host.outputs["X"] = *c.output;
    host.command_lines = {{1, "wsl -d X"}, {2, "wsl -d x"}};
    WslProbeCache cache;
    EXPECT_FALSE(probe_wsl(cache, host.now - 10 * kSecond, 1, host));
    EXPECT_FALSE(probe_wsl(cache, host.now - 10 * kSecond, 2, host));
    EXPECT_EQ(host.runs.size(), 1u);
    // An entry without a snapshot is how a failure is remembered, which keeps the second call from
    // probing again. Output lacking a distribution line counts as a failure too.
    ASSERT_TRUE(cache.snapshots.contains("x"));
    EXPECT_FALSE(cache.snapshots["x"].snapshot);
  }
}

// A creation time of 0 means unknown. The clock and the session age are 0 as well, so the ages
// would match if the call went on to probe.
TEST(ProbeWsl, UnknownCreationTimeProbesNothing) {
  FakeWslHost host;
  host.outputs[""] = "D\tA\nU\t0\nS\t0\tsh\t/\tsh\t\t\n";
  WslProbeCache cache;
  EXPECT_FALSE(probe_wsl(cache, 0, 1, host));
  EXPECT_TRUE(host.runs.empty());
}

TEST(ProbeWsl, UnreadableCommandLineProbesDefaultDistro) {
  FakeWslHost host;
  host.now = 50 * kSecond;
  host.outputs[""] = "D\tArch\nU\t5\nS\t0\tpython\t/srv\tpython x.py\t\t\n";
  WslProbeCache cache;
  auto tab = probe_wsl(cache, 45 * kSecond, 9, host);
  ASSERT_TRUE(tab);
  EXPECT_EQ(*tab, (TerminalTab{ShellKind::Wsl, "\\\\wsl.localhost\\Arch\\srv", "python x.py"}));
}

struct ArgsCase {
  std::string_view name, cwd, command, args;
};
// Share paths give -d and a Linux directory, while a Windows folder goes to --cd unchanged. A
// command gets a login shell appended with exec, so the session stays open once the command ends.
const ArgsCase kArgsCases[] = {
    {"ShareWithCommand", "\\\\wsl.localhost\\Ubuntu\\home\\me", "make test",
     "-d Ubuntu --cd /home/me -- make test; exec ${SHELL:-sh} -l"},
    {"OlderShareAnyCase", "  \\\\WSL$\\My Distro\\srv\\a b ", "",
     "-d \"My Distro\" --cd \"/srv/a b\""},
    {"ShareRootOnly", "\\\\wsl.localhost\\Debian", "", "-d Debian --cd /"},
    {"WindowsFolder", "C:\\My Files", "", "--cd \"C:\\My Files\""},
    {"CommandOnlyTrimmed", "", "  htop ", "-- htop; exec ${SHELL:-sh} -l"},
    {"BothEmpty", " ", " ", ""},
};

TEST(WslArgs, BuildsPieces) {
  for (const ArgsCase& c : kArgsCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wsl_args(c.cwd, c.command), c.args);
  }
}

TEST(Utf8Sanitized, ReplacesInvalidSequences) {
  // The literal is split because a hex escape takes in every hex digit that follows, so the b
  // would become part of it. The cut-off sequence E2 82 gives two replacement characters, one for
  // each byte.
  EXPECT_EQ(text::utf8_sanitized("a\xFF"
                                 "b\xE2\x82"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD");
  // ED A0 80 encodes the surrogate U+D800, which UTF-8 forbids, so each of its three bytes is
  // replaced.
  EXPECT_EQ(text::utf8_sanitized("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(text::utf8_sanitized("\xE2\x82\xAC ok"), "\xE2\x82\xAC ok");
}

}  // namespace
}  // namespace corvella
