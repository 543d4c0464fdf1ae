/*
 * Pins down the JSON text the model is written as, and checks that reading it restores the same
 * model. The layout tests compare whole texts with literals, so a change in member order, spacing
 * or omission fails them. Others drive the writer's own functions for escapes, number forms,
 * copying and appending. The round trips at the end go through read_config and
 * workspace_from_json, covering the indented and the compact form. Two helpers supply the monitor
 * and the placement that several tests share.
 */
#include "model/json_write.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/json_read.hpp"
#include "model/json_writer.hpp"

namespace corvella {
namespace {

// The two rectangles differ only in height, 1080 against 1040, so writing one in place of the
// other shows.
Monitor screen() {
  return Monitor{"m1", "Screen", true, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.25};
}

// The negative x brings a sign into the rectangle; what is not set here shows the defaults in the
// expected text.
Placement placement() {
  Placement p;
  p.monitor = "m1";
  p.rect = {-8, 0, 960, 1048};
  p.focused = true;
  return p;
}

TEST(ConfigToPrettyJson, MatchesTheFileLayoutByteForByte) {
  Config c;
  // Anything but Tray, or the settings member would be left out.
  c.settings.close_action = CloseAction::Quit;
  Workspace w;
  w.id = "dev";
  w.name = "Dev";
  // Differs from the default launch, so the member appears, with cleanLaunch written although it
  // is false.
  w.launch = {LaunchOrder::OneByOne, 2, false};
  w.monitors = {screen()};
  c.workspaces = {w};
  EXPECT_EQ(config_to_pretty_json(c),
            "{\n"
            "  \"version\": 1,\n"
            "  \"settings\": {\n"
            "    \"closeAction\": \"quit\"\n"
            "  },\n"
            "  \"workspaces\": [\n"
            "    {\n"
            "      \"id\": \"dev\",\n"
            "      \"name\": \"Dev\",\n"
            "      \"launch\": {\n"
            "        \"order\": \"oneByOne\",\n"
            "        \"delaySeconds\": 2,\n"
            "        \"cleanLaunch\": false\n"
            "      },\n"
            "      \"monitors\": [\n"
            "        {\n"
            "          \"id\": \"m1\",\n"
            "          \"name\": \"Screen\",\n"
            "          \"primary\": true,\n"
            "          \"bounds\": [\n"
            "            0,\n"
            "            0,\n"
            "            1920,\n"
            "            1080\n"
            "          ],\n"
            "          \"workArea\": [\n"
            "            0,\n"
            "            0,\n"
            "            1920,\n"
            "            1040\n"
            "          ],\n"
            "          \"scale\": 1.25\n"
            "        }\n"
            "      ],\n"
            "      \"items\": []\n"
            "    }\n"
            "  ]\n"
            "}");
  EXPECT_EQ(
      workspace_to_json(w),
      R"({"id":"dev","name":"Dev","launch":{"order":"oneByOne","delaySeconds":2,"cleanLaunch":false},"monitors":[{"id":"m1","name":"Screen","primary":true,"bounds":[0,0,1920,1080],"workArea":[0,0,1920,1040],"scale":1.25}],"items":[]})");
}

TEST(ConfigToPrettyJson, TraySettingsAndNoWorkspaces) {
  Config c;
  // A version other than the default 1 shows that the number comes from the config. The expected
  // text also fixes that an empty array stays on one line in the indented layout.
  c.version = 7;
  EXPECT_EQ(config_to_pretty_json(c), "{\n  \"version\": 7,\n  \"workspaces\": []\n}");
}

TEST(WorkspaceToJson, OmissionsAndItems) {
  Workspace w;
  w.id = "a";
  w.name = "A";
  w.launch = {LaunchOrder::OneByOne, 0, false};  // delay 0 still writes the whole launch
  // Its placement has neither flag, so next to the app below it shows admin and disabled both left
  // out and written.
  Item url{Item::Url{"x"}, placement()};
  Item app{Item::App{"a.exe", "", std::nullopt}, placement()};
  app.placement.admin = true;
  app.placement.disabled = true;
  Item term{Item::Terminal{}, placement()};
  w.items = {url, app, term};
  // Stops short of the placement's closing brace so that the app's two flags can follow; the "}}"
  // added later closes the placement and then the item.
  const std::string p =
      R"("placement":{"monitor":"m1","rect":[-8,0,960,1048],"state":"normal","z":0,"topmost":false,"focused":true)";
  EXPECT_EQ(
      workspace_to_json(w),
      R"({"id":"a","name":"A","launch":{"order":"oneByOne","delaySeconds":0,"cleanLaunch":false},"monitors":[],"items":[)"
      R"({"type":"url","url":"x",)" +
          p + "}}," + R"({"type":"app","exe":"a.exe","args":"","titleMatch":null,)" + p +
          R"(,"admin":true,"disabled":true}},)" + R"({"type":"terminal","tabs":[],)" + p + "}}]}");
  // Turns the omissions round: the default launch disappears, while favorite, description and icon
  // now appear, in the writer's order rather than the order of assignment.
  w.launch = {};
  w.favorite = true;
  w.description = "d";
  w.icon = "star";
  w.items.clear();
  EXPECT_EQ(
      workspace_to_json(w),
      R"({"id":"a","name":"A","description":"d","favorite":true,"icon":"star","monitors":[],"items":[]})");
  EXPECT_EQ(workspaces_to_json({}), "[]");
  EXPECT_EQ(settings_to_json({}), R"({"closeAction":"tray"})");
  std::string monitors;
  write_monitors_json(monitors, {});
  EXPECT_EQ(monitors, "[]");
}

TEST(AppendJsonString, Escapes) {
  std::string out;
  append_json_string(out, "q\" b\\ t\t \xC3\xA4 \x01 \x1b / \x7f \b\f\n\r");
  EXPECT_EQ(out, "\"q\\\" b\\\\ t\\t \xC3\xA4 \\u0001 \\u001b / \x7f \\b\\f\\n\\r\"");
}

// Every length up to past the inline sizes: the bytes asked for, and not one more.
TEST(JsonWriter, CopiesTextsOfEveryLengthExactly) {
  std::string from;
  // Runs through 43 different characters, '0' to 'Z', before repeating, so a copy shifted by a
  // byte does not match. '#' is not among them and can mark untouched bytes.
  for (int i = 0; i < 80; ++i) from.push_back(static_cast<char>('0' + i % 43));
  for (std::size_t n = 0; n <= 70; ++n) {
    SCOPED_TRACE(n);
    std::string to(80, '#');
    // Source and target start at different offsets, 3 and 4, with '#' on both sides of the target.
    // For n = 5 the result must be 4 marks, 5 copied bytes and 71 marks, which add up to 80.
    detail::copy_bytes(to.data() + 4, from.data() + 3, n);
    EXPECT_EQ(to, std::string(4, '#') + from.substr(3, n) + std::string(76 - n, '#'));
  }
}

TEST(AppendJsonDouble, NumberForms) {
  struct Case {
    double value;
    std::string_view text;
  };
  // The cases sit on both sides of the change of notation: 0.00001 is still written out while
  // 1.5e-7 takes an exponent, and 9999999999999998.0, the last double below 1e16, is written out
  // while 1e16 is not. Whole numbers keep ".0" so that they read back as floats, -0.0 keeps its
  // sign, and infinity and NaN become null because JSON has no form for them.
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {1500.0, "1500.0"},
      {0.001, "0.001"},
      {0.00002, "0.00002"},
      {0.00001, "0.00001"},
      {1e16, "1e+16"},
      {2.5e20, "2.5e+20"},
      {1.5e-7, "1.5e-7"},
      {-1.75, "-1.75"},
      {9999999999999998.0, "9999999999999998.0"},
      {123456.789, "123456.789"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_double(out, c.value);
    EXPECT_EQ(out, c.text) << c.text;
  }
}

TEST(JsonWriter, ComposesOtherAnswers) {
  std::string out;
  JsonWriter w(out);
  w.begin_object();
  w.key("monitors");
  // raw puts finished JSON in as a value; the comma before "items" shows that the writer counts it
  // as one.
  w.raw("[]");
  write_items_json(w, {});
  w.key("skipped");
  w.begin_array();
  w.value("a\"b");
  w.value(std::uint32_t{3});
  w.null();
  w.end_array();
  w.end_object();
  EXPECT_EQ(out, R"({"monitors":[],"items":[],"skipped":["a\"b",3,null]})");
}

TEST(JsonWriter, AppendsAndLeavesTheTextExactOnceTheValueIsComplete) {
  // Text already in the string must survive, and the indentation starts from zero at the value,
  // not from the prefix.
  std::string out = "prefix:";
  JsonWriter w(out, JsonWriter::Layout::Pretty);
  w.begin_array();
  w.value(std::string(300, 'x') + "\t");  // longer than any spare room at the start
  w.begin_object();
  w.end_object();
  w.end_array();
  EXPECT_EQ(out, "prefix:[\n  \"" + std::string(300, 'x') + "\\t\",\n  {}\n]");
  std::string scalar;
  JsonWriter(scalar).value(-1.5e-7);
  EXPECT_EQ(scalar, "-1.5e-7");
  // What the caller appends after a complete value stays, also when the writer goes on.
  std::string two;
  {
    JsonWriter w2(two);
    w2.value(1u);
    // Goes in between two complete values. The writer adds no separator at the outermost level, so
    // this comma is the only one.
    two += ",";
    w2.value(true);
  }
  EXPECT_EQ(two, "1,true");
}

TEST(RoundTrip, FileFormReadsBackToTheSameConfig) {
  Config c;
  c.version = 42;
  c.settings.close_action = CloseAction::Quit;
  Workspace w;
  w.id = "w";
  // Mixes characters that need an escape, the quotes and the tab, with a three-byte UTF-8
  // character that does not.
  w.name = "N \"q\" \xE2\x82\xAC\t";
  w.description = "d";
  w.favorite = true;
  w.icon = "i";
  w.launch = {LaunchOrder::OneByOne, 30, true};
  // The second monitor adds negative coordinates and the scale 0.1, which has no exact binary
  // form, so its text must read back to the very same double.
  w.monitors = {screen(),
                Monitor{"m2", "B", false, {-1280, -10, 1280, 1024}, {-1280, -10, 1280, 984}, 0.1}};
  Placement p = placement();
  // The largest 32-bit unsigned value, which a signed 32-bit step on the way would not hold.
  p.z = 4294967295u;
  p.state = WindowState::Minimized;
  p.topmost = true;
  p.admin = true;
  // One item of each kind, so every overload of ItemMembers is matched against its reader; the
  // file has no titleMatch, which takes null through the round trip as well.
  w.items = {
      Item{Item::App{"C:\\a.exe", "-x \"y\"", "T"}, p},
      Item{Item::File{"f", std::nullopt}, p},
      Item{Item::Url{"u"}, p},
      Item{Item::Folder{"C:\\"}, p},
      Item{Item::Console{ShellKind::PowerShell, "C:\\", "dir"}, p},
      Item{Item::Terminal{{{ShellKind::Wsl, "~", "top"}, {ShellKind::Pwsh, "", ""}}}, p},
      Item{Item::Store{"A!b", "Calc", "Calculator"}, p},
  };
  c.workspaces = {w, w};
  // Makes the two workspaces differ, so swapping them would show.
  c.workspaces[1].id = "w2";
  auto back = read_config(config_to_pretty_json(c));
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back, c);
  auto compact = workspace_from_json(workspace_to_json(w));
  ASSERT_TRUE(compact.ok()) << compact.error().message;
  EXPECT_EQ(*compact, w);
}

TEST(RoundTrip, ScaleThatIsNotFiniteCannotBeReadBack) {
  Config c;
  Workspace w;
  w.monitors = {screen()};
  // Written as null, which the f64 reader then refuses.
  w.monitors[0].scale = std::numeric_limits<double>::infinity();
  c.workspaces = {w};
  auto back = read_config(config_to_pretty_json(c));
  ASSERT_FALSE(back.ok());
  // rfind with start 0 matches only at the beginning, so this tests the prefix and leaves the line
  // and column open.
  EXPECT_EQ(back.error().message.rfind("invalid type: null, expected f64 at line ", 0), 0u);
}

}  // namespace
}  // namespace corvella
