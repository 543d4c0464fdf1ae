/*
 * Checks quoting against fixed texts, then by reading quoted arguments back through
 * split_command_line. The table at the top serves both ways: once for the exact quoted form and
 * once for the round trip. Random argument lists extend the round trip to mixes nobody listed.
 * Since the parser acts as the reference here, the last test checks it against its own expected
 * results.
 */
#include "desktop/quote.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace corvella {
namespace {

struct Case {
  std::string_view name;
  std::string_view arg;
  std::string_view quoted;
};

const Case kCases[] = {
    {"Empty", "", R"("")"},
    {"Plain", "abc", "abc"},
    {"PathWithoutSpaces", R"(C:\path\file.txt)", R"(C:\path\file.txt)"},
    {"Space", "a b", R"("a b")"},
    {"Tab", "a\tb", "\"a\tb\""},
    {"TrailingBackslashDoubled", R"(C:\Program Files\)", R"("C:\Program Files\\")"},
    {"Quotes", R"(say "hi")", R"("say \"hi\"")"},
    {"BackslashesBeforeQuote", R"(\\"b)", R"("\\\\\"b")"},
    {"BackslashNotBeforeQuoteStaysSingle", R"(x\y z)", R"("x\y z")"},
    {"LineFeedDoesNotQuote", "a\nb", "a\nb"},
    {"VerticalTabDoesNotQuote", "a\vb", "a\vb"},
    {"OnlyBackslashesWithSpace", R"(\\ \\)", R"("\\ \\\\")"},
};

TEST(QuoteArg, Table) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quote_arg(c.arg), c.quoted);
  }
}

// The arguments after the program name, as the C run-time reads them (split_command_line,
// whose own table is below).
std::vector<std::string> crt_parse(std::string_view line) {
  // The dummy program name p takes the first place, where backslashes do not escape, so the text
  // under test is read by the argument rules.
  std::vector<std::string> args = split_command_line("p " + std::string(line));
  args.erase(args.begin());
  return args;
}

TEST(QuoteArg, ReferenceParserReadsTheTableBack) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Comparing whole lists also catches an argument that falls apart into two.
    EXPECT_EQ(crt_parse(c.quoted), std::vector<std::string>{std::string(c.arg)});
  }
}

TEST(QuoteArg, GeneratedArgumentsRoundTripThroughTheReferenceParser) {
  // The seed is constant, so a failing round comes up again on the next run.
  std::mt19937 rng(12345);
  // Blanks, quotes and backslashes are over-represented because their combinations decide the
  // quoting; the double backslash makes long runs likelier.
  const std::string alphabet[] = {"a", "Z", " ", "\t", "\"", "\\", "\\\\", "\n", "\xc3\xa9", ":"};
  std::uniform_int_distribution<int> pick(0, std::size(alphabet) - 1), len(0, 8), count(1, 4);
  for (int round = 0; round < 500; ++round) {
    std::vector<std::string> args(count(rng));
    for (auto& a : args) {
      for (int k = len(rng); k > 0; --k) a += alphabet[pick(rng)];
    }
    std::string line;
    // A quoted argument is never empty, since an empty one becomes two quotes, so the line is
    // empty only before the first.
    for (const auto& a : args) line += (line.empty() ? "" : " ") + quote_arg(a);
    SCOPED_TRACE(line);
    ASSERT_EQ(crt_parse(line), args);
  }
}

TEST(SplitCommandLine, FollowsTheRuntimeRules) {
  // In EscapedQuotes the two backslashes after c read as one, and the quote behind them opens a
  // group, which gives c\d e. In ProgramBackslashBeforeQuote the backslash is plain and the quote
  // closes, so x joins the program name.
  struct Case {
    std::string_view name, line;
    std::vector<std::string> args;
  } cases[] = {
      {"QuotedProgram", "\"C:\\Program Files\\a.exe\" x", {"C:\\Program Files\\a.exe", "x"}},
      {"ProgramBackslashBeforeQuote", "\"C:\\dir\\\"x y", {"C:\\dir\\x", "y"}},
      {"EscapedQuotes", "p \"a \\\"b\\\"\" c\\\\\"d e\"", {"p", "a \"b\"", "c\\d e"}},
      {"DoubledQuoteInside", "p \"a\"\"b\"", {"p", "a\"b"}},
      {"EmptyArgs", "p \"\" \"\"", {"p", "", ""}},
      {"TrailingBlanks", "p a \t", {"p", "a"}},
      {"Empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split_command_line(c.line), c.args);
  }
}

}  // namespace
}  // namespace corvella
