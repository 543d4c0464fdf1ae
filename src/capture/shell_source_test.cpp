/*
 * Checks that arguments survive being rewritten as shell source, by reading the source back. For
 * cmd the path is cmd_source, then cmd_read for what cmd does to the line, then crt_split for the
 * program's own splitting; for PowerShell it is powershell_source, then powershell_read. Because a
 * round trip accepts any quoting that reads back right, a few expectations also fix the exact
 * text. Fixed cases cover known hard combinations, and generated arguments mix the same special
 * characters.
 */
#include "capture/shell_source.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace corvella {
namespace {

// Reference readers written from the shells' documented rules, independent of the writers.

// The C run-time's argument parsing (the program token: quotes group, no escapes).
std::vector<std::string> crt_split(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  std::string cur;
  bool q = false;
  // In the program token a backslash is an ordinary character and quotes just toggle grouping, so
  // this loop stays apart from the argument rules below.
  for (; i < s.size() && (q || (s[i] != ' ' && s[i] != '\t')); ++i)
    if (s[i] == '"')
      q = !q;
    else
      cur += s[i];
  out.push_back(cur);
  for (;;) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i == s.size()) return out;
    cur.clear();
    q = false;
    while (i < s.size() && (q || (s[i] != ' ' && s[i] != '\t'))) {
      std::size_t n = 0;
      while (i < s.size() && s[i] == '\\') ++n, ++i;
      // Backslashes before a quote count in pairs, and an odd one makes the quote literal. Three
      // and a quote give one backslash and a literal quote.
      if (i < s.size() && s[i] == '"') {
        cur.append(n / 2, '\\');
        if (n % 2) {
          cur += '"';
        } else if (q && i + 1 < s.size() && s[i + 1] == '"') {
          // Inside quotes a doubled quote yields one quote and the group stays open. This step
          // takes the first of the pair, the shared one below the second.
          cur += '"';
          ++i;
        } else {
          q = !q;
        }
        ++i;
      } else {
        cur.append(n, '\\');
        // After a run of backslashes the next character must go through the loop condition again.
        // Taking it here would swallow a blank that ends the argument, as after `C:\dir\`.
        if (n == 0 && i < s.size()) cur += s[i++];
      }
    }
    out.push_back(cur);
  }
}

// What cmd hands the program for a line typed at its prompt: %NAME% of a defined variable is
// expanded anywhere (undefined ones stay), then outside quotes ^ escapes the next character
// and an unescaped operator is an error (nothing would be left to compare).
std::optional<std::string> cmd_read(std::string_view s) {
  // The transparent comparator lets find() take a string_view without building a string.
  const std::map<std::string, std::string, std::less<>> env = {{"PATH", "C:\\Windows"},
                                                               {"x", "EXPANDED"}};
  std::string expanded;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      std::size_t end = s.find('%', i + 1);
      if (end != std::string_view::npos) {
        // The name is whatever lies between two percents, carets included. `^%x^%` asks for "x^",
        // which is undefined, so the text stays and the second pass removes the carets.
        auto it = env.find(s.substr(i + 1, end - i - 1));
        if (it != env.end()) {
          expanded += it->second;
          i = end;
          continue;
        }
      }
    }
    // For an undefined name just the opening percent is copied. The closing one can then open
    // another name: `%a%x%` becomes `%aEXPANDED`.
    expanded += s[i];
  }
  // Runs on the expanded text, so quotes and operators brought in by a variable's value would
  // count too.
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < expanded.size(); ++i) {
    char c = expanded[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '^') {
      if (++i == expanded.size()) return std::nullopt;
      out += expanded[i];
      // Skips the quote toggle, so an escaped quote leaves the state as it was.
      continue;
    }
    if (!quoted && std::string_view("&|<>()").find(c) != std::string_view::npos)
      return std::nullopt;
    out += c;
  }
  return out;
}

// PowerShell's reading of `& 'a' 'b' ...`: single-quoted words, where any of the single quotes
// (' and U+2018 to U+201B) ends the word unless another one follows, which is then literal.
std::size_t ps_quote_at(std::string_view s, std::size_t i) {
  // Returns the width of the quote in bytes, or 0 for none, so that the caller can step over it.
  if (i < s.size() && s[i] == '\'') return 1;
  if (i + 2 < s.size() && s[i] == '\xE2' && s[i + 1] == '\x80' && s[i + 2] >= '\x98' &&
      s[i + 2] <= '\x9B')
    return 3;
  return 0;
}

std::optional<std::vector<std::string>> powershell_read(std::string_view s) {
  if (!s.starts_with("& ")) return std::nullopt;
  std::vector<std::string> out;
  std::size_t i = 2;
  while (i < s.size()) {
    std::size_t q = ps_quote_at(s, i);
    if (q == 0) return std::nullopt;
    i += q;
    std::string word;
    for (;;) {
      if (i >= s.size()) return std::nullopt;
      if (std::size_t end = ps_quote_at(s, i)) {
        // The second quote of a pair is the one kept, whatever its form.
        if (std::size_t again = ps_quote_at(s, i + end)) {
          word.append(s.substr(i + end, again));
          i += end + again;
          continue;
        }
        i += end;
        break;
      }
      word += s[i++];
    }
    out.push_back(word);
    if (i < s.size() && s[i++] != ' ') return std::nullopt;
  }
  return out;
}

struct ArgsCase {
  std::string_view name;
  std::vector<std::string> args;
};
// PATH and x are the names cmd_read defines, so a percent left exposed changes the result. In
// QuoteParityAcrossArgs a lone quote leaves cmd inside quotes while the run-time is outside, and
// the following arguments inherit that.
const ArgsCase kArgsCases[] = {
    {"Plain", {"C:\\Windows\\notepad.exe", "a.txt"}},
    {"ProgramWithSpace", {"C:\\Program Files\\Vim\\vim.exe", "my file.txt"}},
    {"Operators", {"tool.exe", "a&b", "x|y", "<in", ">out", "(p)", "^caret"}},
    {"Percent", {"tool.exe", "%PATH%", "%x%", "50%", "a b%x%c", "%", "%%"}},
    {"QuotesInside", {"tool.exe", "say \"hi\"", "\"", "a\"&\"b", "\"%x%\""}},
    {"QuoteParityAcrossArgs", {"tool.exe", "\"", "%x%", "&", "a b", "\"", "%PATH%|"}},
    {"Backslashes", {"tool.exe", "C:\\dir\\", "a\\\\\"b", "\\\\server\\share", "x\\ y\\"}},
    {"BackslashBeforePercent", {"tool.exe", "a\\%x%", "\"\\%x%\\\"", "C:\\a b\\%x%"}},
    {"Empty", {"tool.exe", "", "x", ""}},
    {"ProgramWithPercentAndSpace", {"C:\\50% off\\run (1).exe", "-v"}},
    {"Tabs", {"tool.exe", "a\tb", "\t"}},
};

TEST(CmdSource, RoundTripsThroughCmdAndTheRuntime) {
  for (const ArgsCase& c : kArgsCases) {
    SCOPED_TRACE(c.name);
    std::string source = cmd_source(c.args);
    auto line = cmd_read(source);
    ASSERT_TRUE(line) << source;
    EXPECT_EQ(crt_split(*line), c.args) << source;
  }
}

TEST(CmdSource, LeavesPlainCommandsReadable) {
  EXPECT_EQ(cmd_source({"vim", "notes.txt"}), "vim notes.txt");
  EXPECT_EQ(cmd_source({"C:\\Program Files\\Vim\\vim.exe", "a b"}),
            "\"C:\\Program Files\\Vim\\vim.exe\" \"a b\"");
  EXPECT_EQ(cmd_source({"ping", "a&b"}), "ping \"a&b\"");
}

TEST(PowerShellSource, RoundTripsThroughPowerShellQuotes) {
  for (const ArgsCase& c : kArgsCases) {
    SCOPED_TRACE(c.name);
    std::string source = powershell_source(c.args);
    EXPECT_EQ(powershell_read(source), c.args) << source;
  }
  EXPECT_EQ(powershell_source({"C:\\py\\python.exe", "it's", "$env:x"}),
            "& 'C:\\py\\python.exe' 'it''s' '$env:x'");
  // PowerShell reads the typographic single quotes as quotes too: they are doubled as well.
  EXPECT_EQ(powershell_source({"a\xE2\x80\x99"
                               "b"}),
            "& 'a\xE2\x80\x99\xE2\x80\x99"
            "b'");
}

// Arguments drawn from the characters that matter to cmd, the run-time and PowerShell.
TEST(ShellSource, GeneratedArgumentsRoundTrip) {
  // Whole names sit beside single characters so that defined variables such as `%x%` turn up
  // often.
  const std::string_view alphabet[] = {"a", " ",    "\t", "\"", "\\",          "%", "^",
                                       "&", "|",    "<",  ">",  "(",           ")", "'",
                                       "x", "PATH", "!",  ";",  "\xE2\x80\x99"};
  // A fixed seed gives the same arguments on every run, so a failing round number can be
  // reproduced.
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the upper half is used.
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> args = {next(4) == 0 ? "C:\\My Tools\\t%x%.exe" : "tool.exe"};
    for (std::uint32_t n = next(4); n > 0; --n) {
      std::string arg;
      // Lengths run from 0 to 6, so empty arguments occur as well.
      for (std::uint32_t len = next(7); len > 0; --len) arg += alphabet[next(std::size(alphabet))];
      args.push_back(arg);
    }
    SCOPED_TRACE(round);
    std::string cmd = cmd_source(args);
    auto line = cmd_read(cmd);
    ASSERT_TRUE(line) << cmd;
    ASSERT_EQ(crt_split(*line), args) << cmd;
    ASSERT_EQ(powershell_read(powershell_source(args)), args);
  }
}

TEST(ShellSource, RewritesForTheConsoleShell) {
  const std::string line = "\"C:\\Tools\\grep.exe\" -e \"a|b\" %x%";
  // Even the plain `-e` is quoted, since every PowerShell argument is written as a quoted word.
  EXPECT_EQ(shell_source(ShellKind::PowerShell, line), "& 'C:\\Tools\\grep.exe' '-e' 'a|b' '%x%'");
  EXPECT_EQ(shell_source(ShellKind::Pwsh, ""), "");
  auto cmd = cmd_read(shell_source(ShellKind::Cmd, line));
  ASSERT_TRUE(cmd);
  EXPECT_EQ(crt_split(*cmd), (std::vector<std::string>{"C:\\Tools\\grep.exe", "-e", "a|b", "%x%"}));
}

}  // namespace
}  // namespace corvella
