/*
 * Tests the decision whether this process runs by scripting the system's answers and comparing the
 * complete list of calls made to it. The arguments of a row pass through read_options first, so
 * option parsing, the parameters of the elevated restart and the order of steps are checked
 * together. The two smaller tests work on plain strings: exact matching of options, and whether a
 * Run value names this program.
 */
#include "app_shell/startup.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace corvella::app_shell {
namespace {

// A scripted InstanceControl that writes down every call, so a case states the whole sequence.
class FakeStartup final : public InstanceControl {
 public:
  // Given to every signal in a row, also to the second one after a lost claim. decide_startup
  // ignores that second answer and ends either way.
  bool instance_running = false;
  // May hold an error, to script a query that fails.
  Result<bool> elevated = false;
  bool relaunch_accepted = false;
  ShowEventClaim claim = ShowEventClaim::Created;
  std::vector<std::string> calls;

  bool signal_running_instance() override {
    calls.push_back("signal");
    return instance_running;
  }
  // Reports nothing back, so a wait that gave up looks like one that succeeded. A row scripts the
  // difference through `claim`: AlreadyThere means the old instance is still there.
  void wait_for_previous_instance() override { calls.push_back("wait"); }
  Result<bool> is_elevated() override {
    calls.push_back("is_elevated");
    return elevated;
  }
  bool relaunch_elevated(const std::string& parameters) override {
    // The parameters are part of the entry, so the quoting is compared along with the order.
    calls.push_back("relaunch " + parameters);
    return relaunch_accepted;
  }
  ShowEventClaim create_show_event() override {
    calls.push_back("create");
    return claim;
  }
};

TEST(DecideStartup, FollowsTheStartSequence) {
  struct Case {
    std::string_view name;
    std::vector<std::string> args;
    bool instance_running;
    Result<bool> elevated;
    // Also true in rows that expect no request, such as "elevated already". A request made there
    // by mistake would be accepted and end the process, so `run` would come out wrong as well as
    // the calls.
    bool relaunch_accepted;
    ShowEventClaim claim;
    std::vector<std::string> calls;
    // An event without a run does not occur. A run without an event occurs only when the claim is
    // Unavailable, and then no listener may be started.
    bool run, has_event;
  };
  using C = ShowEventClaim;
  // In the last row "a b", the empty argument and the one with quotes need quoting, while --x
  // stays bare. In the capitals row --ELEVATED is passed on as an ordinary argument and the real
  // option is added after it, which is what stops the restarted copy from asking again.
  const Case cases[] = {
      {"a running instance is signalled before any elevation",
       {"--capture"},
       true,
       false,
       true,
       C::Created,
       {"signal"},
       false,
       false},
      {"not elevated: restart elevated and end",
       {},
       false,
       false,
       true,
       C::Created,
       {"signal", "is_elevated", "relaunch --elevated"},
       false,
       false},
      {"declined: go on unelevated",
       {"--hidden"},
       false,
       false,
       false,
       C::Created,
       {"signal", "is_elevated", "relaunch --hidden --elevated", "create"},
       true,
       true},
      {"elevated already: no request",
       {},
       false,
       true,
       true,
       C::Created,
       {"signal", "is_elevated", "create"},
       true,
       true},
      {"a failing query counts as not elevated",
       {},
       false,
       fail("denied"),
       false,
       C::Created,
       {"signal", "is_elevated", "relaunch --elevated", "create"},
       true,
       true},
      {"--elevated suppresses the request",
       {"--elevated"},
       false,
       false,
       true,
       C::Created,
       {"signal", "is_elevated", "create"},
       true,
       true},
      {"the same word in capitals does not",
       {"--ELEVATED"},
       false,
       false,
       true,
       C::Created,
       {"signal", "is_elevated", "relaunch --ELEVATED --elevated"},
       false,
       false},
      {"--replace waits instead of signalling",
       {"--replace", "--elevated"},
       true,
       true,
       false,
       C::Created,
       {"wait", "is_elevated", "create"},
       true,
       true},
      {"--replace gave up: the event is still there",
       {"--replace"},
       true,
       true,
       false,
       C::AlreadyThere,
       {"wait", "is_elevated", "create", "signal"},
       false,
       false},
      {"the name is taken meanwhile",
       {},
       false,
       true,
       false,
       C::AlreadyThere,
       {"signal", "is_elevated", "create", "signal"},
       false,
       false},
      {"access denied to the name",
       {},
       false,
       true,
       false,
       C::Denied,
       {"signal", "is_elevated", "create", "signal"},
       false,
       false},
      {"no event at all: run without the guard",
       {},
       false,
       true,
       false,
       C::Unavailable,
       {"signal", "is_elevated", "create"},
       true,
       false},
      {"arguments are re-quoted for the elevated copy",
       {"a b", "", "say \"hi\"", "--x"},
       false,
       false,
       true,
       C::Created,
       {"signal", "is_elevated", R"(relaunch "a b" "" "say \"hi\"" --x --elevated)"},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake for each row, so its call list starts empty.
    FakeStartup p;
    p.instance_running = c.instance_running;
    p.elevated = c.elevated;
    p.relaunch_accepted = c.relaunch_accepted;
    p.claim = c.claim;
    const StartupOutcome out = decide_startup(read_options(c.args), p);
    // Compares the whole list, so a step that is missing, extra or out of place fails the row even
    // when the outcome is right.
    EXPECT_EQ(p.calls, c.calls);
    EXPECT_EQ(out.run, c.run);
    EXPECT_EQ(out.has_show_event, c.has_event);
  }
}

TEST(ReadOptions, TakesOnlyExactArguments) {
  // --Capture differs in case and --replace=1 has text after the name, so neither sets its option.
  // The repeated --hidden counts as present.
  const Options o = read_options({"--hidden", "--Capture", "--replace=1", "x", "--hidden"});
  EXPECT_TRUE(o.hidden);
  EXPECT_FALSE(o.capture);
  EXPECT_FALSE(o.replace);
  EXPECT_FALSE(o.elevated);
  // Unknown and repeated arguments are kept too, or the elevated copy would start with a different
  // command line.
  EXPECT_EQ(o.args.size(), 5u);
}

TEST(RunValueStarts, OnlyThisProgramFile) {
  // Holds a space on purpose: a value has to be quoted to match it. Unquoted, the same path is cut
  // to "C:\\Program" and does not match.
  const std::string_view program = "C:\\Program Files\\Corvella\\corvella.exe";
  struct Case {
    std::string_view name, value;
    bool starts;
  };
  // The complete name is compared, not a prefix, which is why the .bak path fails. Without a
  // closing quote there is no name to compare, although the text begins with the right path.
  const Case cases[] = {
      {"as written", "\"C:\\Program Files\\Corvella\\corvella.exe\" --hidden", true},
      {"letters in another case", "\"c:\\program files\\CORVELLA\\Corvella.EXE\" --hidden", true},
      {"without arguments", "\"C:\\Program Files\\Corvella\\corvella.exe\"", true},
      {"a moved copy", "\"D:\\Tools\\Corvella\\corvella.exe\" --hidden", false},
      {"an older copy beside it", "\"C:\\Program Files\\Corvella\\corvella-old.exe\"", false},
      {"a longer path that begins the same",
       "\"C:\\Program Files\\Corvella\\corvella.exe.bak\" --hidden", false},
      {"unquoted: the name ends at the first space", "C:\\Program Files\\Corvella\\corvella.exe",
       false},
      {"unquoted without spaces", "C:\\Tools\\corvella.exe --hidden", false},
      {"no closing quote", "\"C:\\Program Files\\Corvella\\corvella.exe --hidden", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_value_starts(c.value, program), c.starts);
  }
  // The unquoted form can match once the path has no space: the name ends before " --hidden", and
  // case is ignored on both sides.
  EXPECT_TRUE(run_value_starts("C:\\Tools\\corvella.exe --hidden", "c:\\tools\\CORVELLA.exe"));
}

}  // namespace
}  // namespace corvella::app_shell
