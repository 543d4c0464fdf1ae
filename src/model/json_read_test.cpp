/*
 * Checks what the model reader accepts and the exact text of its failures, by feeding it small
 * JSON documents. Failures are held in two tables: one runs through read_config and also checks
 * the line and column, the other runs through workspace_from_json and compares the whole message.
 * Single tests cover defaults, the object and array forms, the nesting limit and the value parser.
 * The two routes word some failures differently and treat repeated members differently, so a
 * change to one route should be checked against both tables.
 */
#include "model/json_read.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace corvella {
namespace {

// A Config holding one workspace with the given item (JSON text).
std::string with_item(std::string_view item) {
  // The item text goes in unchanged between the list's brackets, so it may also hold several items
  // separated by commas, as EveryItemKindReads does. The closing part ends, in order, the items
  // list, the workspace, the workspaces list and the config.
  return std::string(R"({"version":1,"workspaces":[{"id":"w","name":"W","monitors":[],"items":[)") +
         std::string(item) + "]}]}";
}

// A Config holding one workspace with extra members (JSON text, without braces).
std::string with_workspace_members(std::string_view members) {
  // The comma before the extra members is already in the text, so an empty argument would leave a
  // trailing comma. The four members id, name, monitors and items are present too, and giving one
  // of them again makes a duplicate field.
  return std::string(
             R"({"version":1,"workspaces":[{"id":"w","name":"W","monitors":[],"items":[],)") +
         std::string(members) + "}]}";
}

// nested(2) gives "[[]]". The round parentheses matter: they choose the constructor that takes a
// count and a character, where braces would make a string of two characters.
std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Holds the six members a placement must have. The admin and disabled flags are left out, so the
// tests that use it also depend on those two having defaults.
constexpr std::string_view kPlacement =
    R"({"monitor":"m1","rect":[0,0,10,10],"state":"normal","z":0,"topmost":false,"focused":false})";

std::string url_item(std::string_view placement) {
  return std::string(R"({"type":"url","url":"u","placement":)") + std::string(placement) + "}";
}

// The text and the place are owning strings because many cases join them from pieces at run time;
// views of such temporaries would dangle. The name and the message are literals in the table, so
// views are enough there.
struct FailCase {
  std::string_view name;
  std::string text;
  std::string_view message;  // without the position
  // The failure's place is right after the first occurrence of this text (line 1).
  std::string after;
};

class ReadConfigFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(ReadConfigFails, WithTheExactMessageAndPlace) {
  const auto& c = GetParam();
  // The column is the number of bytes up to and including the marker text. For {"version": 1} the
  // marker "1}" is found at index 12 and is 2 bytes long, so column 14 is expected, the closing
  // brace. An empty marker is found at index 0 and gives column 0, which is what the empty file
  // expects.
  const auto at = c.text.find(c.after);
  // Stops on a marker that does not occur in the text. Otherwise npos would enter the sum below,
  // wrap around, and yield a misleading column.
  ASSERT_NE(at, std::string::npos) << c.after;
  auto r = read_config(c.text);
  ASSERT_FALSE(r.ok()) << c.text;
  EXPECT_EQ(r.error().message,
            std::string(c.message) + " at line 1 column " + std::to_string(at + c.after.size()))
      << c.text;
}

// The same opening that with_item writes, kept as a string so that a case can build a marker
// reaching from the start of the text. It has to stay above kFailCases: both are initialized at
// run time in the order they are defined, and the table reads it.
const std::string kItemPrefix =
    R"({"version":1,"workspaces":[{"id":"w","name":"W","monitors":[],"items":[)";

// Two patterns help when adding cases. A wrong number or string is placed at its last byte, but a
// wrong list or object is placed before its opening bracket, so "workspaces":{} fails right after
// the colon. In an array that is too short, the length is the index of the first required member
// not found: "[1]" reports 2, because settings at index 1 has a default and workspaces at index 2
// has none. For an item's array that index does not count the tag, so ["app","x","y"] reports 3,
// the index of the placement.
const FailCase kFailCases[] = {
    // The document itself.
    {"EmptyFile", "", "EOF while parsing a value", ""},
    {"ByteOrderMark", "\xEF\xBB\xBF{\"version\":1,\"workspaces\":[]}", "expected value", "\xEF"},
    {"TextAfterTheObject", R"({"version":1,"workspaces":[]} x)", "trailing characters", "} x"},
    {"NumberForConfig", "5", "invalid type: integer `5`, expected struct Config", "5"},
    {"MissingWorkspaces", R"({"version": 1})", "missing field `workspaces`", "1}"},
    {"ConfigArrayTooShort", "[1]", "invalid length 2, expected struct Config with 3 elements",
     "[1]"},
    {"ConfigArrayTooLong", "[1, [], [], 4]", "trailing characters", "[], 4"},
    // Syntax.
    {"UnclosedObject", R"({"version":1)", "EOF while parsing an object", ":1"},
    {"MissingColon", R"({"version" 1})", "expected `:`", " 1"},
    {"MissingComma", R"({"version":1 "workspaces":[]})", "expected `,` or `}`", "1 \""},
    {"TrailingCommaInObject", R"({"version":1,})", "trailing comma", ",}"},
    {"TrailingCommaInList", R"({"version":1,"workspaces":[["w","W","",false,null,{},[],[]],]})",
     "trailing comma", ",]"},
    {"KeyNotString", R"({version:1})", "key must be a string", "{v"},
    {"MisspeltTrue", with_item(R"(["url","u",["m",[0,0,1,1],"normal",0,tru]])"), "expected ident",
     "tru]"},
    {"LeadingZero", R"({"version":01})", "invalid number", "01"},
    {"BadEscape", R"({"version":1,"workspaces":[{"id":"\q"}]})", "invalid escape", "\\q"},
    {"ControlCharacterInString", "{\"version\":1,\"workspaces\":[{\"id\":\"a\tb\"}]}",
     "control character (\\u0000-\\u001F) found while parsing a string", "a\t"},
    {"UnfinishedString", R"({"version":1,"workspaces":[{"id":"ab)", "EOF while parsing a string",
     "\"ab"},
    {"LoneTrailingSurrogate", R"({"version":1,"workspaces":[{"id":"\udc00"}]})",
     "lone leading surrogate in hex escape", "dc00"},
    {"SurrogateWithoutPartner", R"({"version":1,"workspaces":[{"id":"\ud800x"}]})",
     "unexpected end of hex escape", "00x"},
    {"InvalidUtf8", "{\"version\":1,\"workspaces\":[{\"id\":\"\xff\"}]}",
     "invalid unicode code point", "\xff\""},
    {"HugeFloat",
     R"({"version":1,"workspaces":[{"id":"w","name":"W","monitors":[["m","n",true,[0,0,1,1],[0,0,1,1],1e400]],"items":[]}]})",
     "number out of range", "1e400"},
    {"UnfinishedList", R"({"version":1,"workspaces":[)", "EOF while parsing a list", "["},
    {"ListWithoutComma", R"({"version":1,"workspaces":[{"id":"w","name":"W","monitors":[] []}]})",
     "expected `,` or `}`", "[] ["},
    {"SkippedValueIsStillChecked", R"({"version":1,"x":[1,{"a" 2}],"workspaces":[]})",
     "expected `:`", "\"a\" 2"},
    // Values.
    {"VersionAboveU32", R"({"version":4294967296,"workspaces":[]})",
     "invalid value: integer `4294967296`, expected u32", "4294967296"},
    {"VersionFloat", R"({"version":1.0,"workspaces":[]})",
     "invalid type: floating point `1.0`, expected u32", "1.0"},
    {"VersionString", R"({"version":"1","workspaces":[]})",
     "invalid type: string \"1\", expected u32", "\"1\""},
    {"WorkspacesObject", R"({"version":1,"workspaces":{}})",
     "invalid type: map, expected a sequence", "\"workspaces\":"},
    {"WorkspaceNumber", R"({"version":1,"workspaces":[5]})",
     "invalid type: integer `5`, expected struct Workspace", "[5"},
    {"DelayAboveU32", with_workspace_members(R"("launch":{"delaySeconds":4294967296})"),
     "invalid value: integer `4294967296`, expected u32", "4294967296"},
    {"DelayFloat", with_workspace_members(R"("launch":{"delaySeconds":2.0})"),
     "invalid type: floating point `2.0`, expected u32", "2.0"},
    {"DescriptionNull", with_workspace_members(R"("description":null)"),
     "invalid type: null, expected a string", "null"},
    {"FavoriteNumber", with_workspace_members(R"("favorite":1)"),
     "invalid type: integer `1`, expected a boolean", "\"favorite\":1"},
    {"DuplicateName",
     R"({"version":1,"workspaces":[{"id":"w","name":"W","name":"V","monitors":[],"items":[]}]})",
     "duplicate field `name`", "\"W\",\"name\""},
    {"MissingItems", R"({"version":1,"workspaces":[{"id":"w","name":"W","monitors":[]}]})",
     "missing field `items`", "[]}"},
    {"WorkspaceArrayTooLong", R"({"version":1,"workspaces":[["w","W","",false,null,{},[],[],1]]})",
     "trailing characters", "[],1"},
    {"CloseActionWrongCase", R"({"version":1,"settings":{"closeAction":"Quit"},"workspaces":[]})",
     "unknown variant `Quit`, expected `tray` or `quit`", "\"Quit\""},
    {"CloseActionNumber", R"({"version":1,"settings":{"closeAction":1},"workspaces":[]})",
     "expected value", "\"closeAction\":1"},
    {"CloseActionEmptyObject", R"({"version":1,"settings":{"closeAction":{}},"workspaces":[]})",
     "expected value", "{}"},
    {"CloseActionTwoMembers",
     R"({"version":1,"settings":{"closeAction":{"quit":null,"tray":null}},"workspaces":[]})",
     "expected value", "\"quit\":null"},
    {"CloseActionValueNotNull",
     R"({"version":1,"settings":{"closeAction":{"quit":1}},"workspaces":[]})",
     "invalid type: integer `1`, expected unit", "\"quit\":1"},
    {"CloseActionValueEmptyObject",
     R"({"version":1,"settings":{"closeAction":{"quit":{}}},"workspaces":[]})",
     "invalid type: map, expected unit", "\"quit\":"},
    {"SettingsArrayTooLong", R"({"version":1,"settings":["tray","quit"],"workspaces":[]})",
     "trailing characters", "\"tray\",\""},
    {"OrderUnknown", with_workspace_members(R"("launch":{"order":"random"})"),
     "unknown variant `random`, expected `together` or `oneByOne`", "\"random\""},
    // Monitors.
    {"BoundsTooShort",
     R"({"version":1,"workspaces":[{"id":"w","name":"W","monitors":[["m","n",true,[0,0,100],[0,0,1,1],1]],"items":[]}]})",
     "invalid length 3, expected an array of length 4", "[0,0,100]"},
    {"BoundsTooLong",
     R"({"version":1,"workspaces":[{"id":"w","name":"W","monitors":[["m","n",true,[0,0,1,1,1],[0,0,1,1],1]],"items":[]}]})",
     "trailing characters", "[0,0,1,1,1"},
    {"ScaleNull",
     R"({"version":1,"workspaces":[{"id":"w","name":"W","monitors":[["m","n",true,[0,0,1,1],[0,0,1,1],null]],"items":[]}]})",
     "invalid type: null, expected f64", "null"},
    {"BoundsAboveI32",
     R"({"version":1,"workspaces":[{"id":"w","name":"W","monitors":[["m","n",true,[2147483648,0,1,1],[0,0,1,1],1]],"items":[]}]})",
     "invalid value: integer `2147483648`, expected i32", "2147483648"},
    // Items: failures while the item is collected have their own place...
    {"TagUnknown", with_item(R"({"type":"App","exe":"x"})"),
     "unknown variant `App`, expected one of `app`, `file`, `url`, `folder`, `console`, "
     "`terminal`, `store`",
     "\"App\""},
    {"TagNotString", with_item(R"({"type":1})"),
     "invalid type: integer `1`, expected variant identifier", "\"type\":1"},
    {"TagTwice", with_item(R"({"type":"url","type":"url"})"), "duplicate field `type`",
     "\"url\",\"type\""},
    {"TagMissing", with_item(R"({"url":"u"})"), "missing field `type`", "\"u\"}"},
    {"ItemEmptyArray", with_item("[]"), "missing field `type`", "[[]"},
    {"ItemString", with_item(R"("x")"),
     "invalid type: string \"x\", expected internally tagged enum Item", "[\"x\""},
    // ... the kind's record is read once the item is closed, and fails after the list.
    {"UrlMissingPlacement", with_item(R"({"type":"url","url":"u"})"), "missing field `placement`",
     "\"u\"}]"},
    {"ItemArrayTooShort", with_item(R"(["app","x","y"])"),
     "invalid length 3, expected struct variant Item::App with 4 elements", "\"y\"]]"},
    {"ItemArrayTooLong", with_item(std::string(R"(["url","u",)") + std::string(kPlacement) + ",1]"),
     "invalid length 3, expected 2 elements in sequence", ",1]]"},
    {"PlacementTooShort", with_item(R"(["url","u",["m",[0,0,1,1],"normal",0,true]])"),
     "invalid length 5, expected struct Placement with 8 elements", "true]]]"},
    {"PlacementTooLong",
     with_item(R"(["url","u",["m",[0,0,1,1],"normal",0,true,true,false,false,1]])"),
     "invalid length 9, expected 8 elements in sequence", "1]]]"},
    {"RectTooLong", with_item(R"(["url","u",["m",[0,0,1,1,1],"normal",0,true,true]])"),
     "invalid length 5, expected 4 elements in sequence", "true]]]"},
    {"RectTooShort", with_item(R"(["url","u",["m",[0,0,100],"normal",0,true,true]])"),
     "invalid length 3, expected an array of length 4", "true]]]"},
    {"ZNegative", with_item(R"(["url","u",["m",[0,0,1,1],"normal",-1,true,true]])"),
     "invalid value: integer `-1`, expected u32", "true]]]"},
    {"StateUnknown", with_item(R"(["url","u",["m",[0,0,1,1],"max",0,true,true]])"),
     "unknown variant `max`, expected one of `normal`, `maximized`, `minimized`", "true]]]"},
    {"StateTwoKeys",
     with_item(R"(["url","u",["m",[0,0,1,1],{"normal":null,"maximized":null},0,true,true]])"),
     "invalid value: map, expected map with a single key", "true]]]"},
    {"StateNumber", with_item(R"(["url","u",["m",[0,0,1,1],3,0,true,true]])"),
     "invalid type: integer `3`, expected string or map", "true]]]"},
    {"StateValueNotUnit", with_item(R"(["url","u",["m",[0,0,1,1],{"normal":1},0,true,true]])"),
     "invalid type: integer `1`, expected unit", "true]]]"},
    {"ShellUnknown",
     with_item(std::string(R"(["console","bash","c","x",)") + std::string(kPlacement) + "]"),
     "unknown variant `bash`, expected one of `cmd`, `powershell`, `pwsh`, `wsl`", "}]]"},
    {"ItemDuplicateMember",
     with_item(std::string(R"({"type":"url","url":"u","url":"v","placement":)") +
               std::string(kPlacement) + "}"),
     "duplicate field `url`", "}}]"},
    {"ItemNestingCounts", with_item(R"({"type":"url","x":)" + nested(123) + "}"),
     "recursion limit exceeded",
     kItemPrefix + R"({"type":"url","x":)" + nested(123).substr(0, 123)},
};

// The case name becomes part of the test's name, so it must be unique within the table and consist
// of letters, digits or underscores. GoogleTest expects an owning string from this function, hence
// the conversion from the view.
INSTANTIATE_TEST_SUITE_P(Messages, ReadConfigFails, ::testing::ValuesIn(kFailCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadConfig, MinimalFileTakesTheDefaults) {
  auto r = read_config(R"({"version":1,"workspaces":[]})");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->version, 1u);
  EXPECT_EQ(r->settings.close_action, CloseAction::Tray);
  EXPECT_TRUE(r->workspaces.empty());
}

// Version 7 is accepted, so the reader does not insist on a particular version number. Settings
// may be an empty array because its member has a default; the config itself may not be that short,
// since version and workspaces are required.
TEST(ReadConfig, ArrayFormOfTheConfig) {
  auto r = read_config(R"([7, ["quit"], []])");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->version, 7u);
  EXPECT_EQ(r->settings.close_action, CloseAction::Quit);
  auto r2 = read_config(R"([1, [], []])");
  ASSERT_TRUE(r2.ok()) << r2.error().message;
  EXPECT_EQ(r2->settings.close_action, CloseAction::Tray);
}

// Only the four required members are given here. An absent launch must equal a default-constructed
// LaunchSettings, so the comparison also covers members added to that type later, provided its
// equality includes them.
TEST(ReadConfig, WorkspaceDefaultsWhenOptionalMembersAreAbsent) {
  auto r =
      read_config(R"({"version":1,"workspaces":[{"id":"w","name":"W","monitors":[],"items":[]}]})");
  ASSERT_TRUE(r.ok()) << r.error().message;
  const Workspace& w = r->workspaces.at(0);
  EXPECT_EQ(w.description, "");
  EXPECT_FALSE(w.favorite);
  EXPECT_FALSE(w.icon.has_value());
  EXPECT_EQ(w.launch, LaunchSettings{});
}

// A delay over the limit is lowered without a failure: 45 becomes 30. The u32 range still comes
// first, so 4294967296 is refused, as the DelayAboveU32 case shows, and not cut. The trace tells
// which of the two forms failed.
TEST(ReadConfig, DelayIsCutToThirtyInBothForms) {
  for (std::string_view launch :
       {R"("launch":{"order":"oneByOne","delaySeconds":45,"cleanLaunch":true})",
        R"("launch":["oneByOne",45,true])"}) {
    SCOPED_TRACE(launch);
    auto r = read_config(with_workspace_members(launch));
    ASSERT_TRUE(r.ok()) << r.error().message;
    const auto& l = r->workspaces.at(0).launch;
    EXPECT_EQ(l.order, LaunchOrder::OneByOne);
    EXPECT_EQ(l.delay_seconds, 30u);
    EXPECT_TRUE(l.clean_launch);
  }
}

// An enumeration value may also be written as an object whose single key is the name. The value
// under that key differs by place: inside an item both null and {} are accepted, while in the
// settings {} is refused, as CloseActionValueEmptyObject checks.
TEST(ReadConfig, EnumerationObjectForms) {
  auto r = read_config(
      R"({"version":1,"settings":{"closeAction":{"quit":null}},"workspaces":[{"id":"w","name":"W","monitors":[],"items":[)" +
      std::string(R"(["url","u",["m",[0,0,1,1],{"maximized":{}},0,true,true]])") + "]}]}");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->settings.close_action, CloseAction::Quit);
  EXPECT_EQ(r->workspaces[0].items[0].placement.state, WindowState::Maximized);
}

// "closeaction" and "favourite" are close to real member names but count as unknown members. They
// are skipped without a failure, so the defaults remain and a misspelling in the file goes
// unreported.
TEST(ReadConfig, KeysMatchExactly) {
  auto r = read_config(
      R"({"version":1,"settings":{"closeaction":"quit"},"workspaces":[{"id":"w","name":"W","favourite":true,"monitors":[],"items":[]}]})");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->settings.close_action, CloseAction::Tray);
  EXPECT_FALSE(r->workspaces[0].favorite);
}

// With the tag at the end, the reader meets the placement and the url before it knows which kind
// of record they belong to. It therefore has to keep the members until the item is closed, and
// this test breaks if the kind is needed earlier.
TEST(ReadConfig, ItemTagMayStandLastAndOptionalsDefault) {
  auto r = read_config(with_item(std::string(R"({"placement":)") + std::string(kPlacement) +
                                 R"(,"url":"https://x","type":"url"})"));
  ASSERT_TRUE(r.ok()) << r.error().message;
  const Item& item = r->workspaces[0].items[0];
  // The kind is asserted first because std::get throws when the variant holds another alternative.
  ASSERT_EQ(item.type(), ItemKind::Url);
  EXPECT_EQ(std::get<Item::Url>(item.kind).url, "https://x");
  EXPECT_EQ(item.placement.monitor, "m1");

  // The array form of an item starts with the tag, followed by the members of the kind. Here null
  // stands for no title match, 4294967295 is the largest z that fits u32, and the placement stops
  // after its six required elements, which leaves admin and disabled false.
  auto app = read_config(
      with_item(R"(["app","x.exe","-a",null,["m",[0,0,1,1],"normal",4294967295,false,true]])"));
  ASSERT_TRUE(app.ok()) << app.error().message;
  const Item& a = app->workspaces[0].items[0];
  EXPECT_FALSE(std::get<Item::App>(a.kind).title_match.has_value());
  EXPECT_EQ(a.placement.z, 4294967295u);
  EXPECT_FALSE(a.placement.admin);
  EXPECT_FALSE(a.placement.disabled);
}

// The items stand in the order of the tags listed in the "unknown variant" message, from app to
// store. The terminal mixes one tab in object form with one in array form, so both are read within
// the same list.
TEST(ReadConfig, EveryItemKindReads) {
  const std::string p(kPlacement);
  auto r = read_config(with_item(
      R"({"type":"app","exe":"a.exe","args":"","titleMatch":"T","placement":)" + p + "}," +
      R"({"type":"file","path":"f.txt","titleMatch":null,"placement":)" + p + "}," +
      R"({"type":"url","url":"u","placement":)" + p + "}," +
      R"({"type":"folder","path":"C:\\","placement":)" + p + "}," +
      R"({"type":"console","shell":"pwsh","cwd":"C:\\","command":"ls","placement":)" + p + "}," +
      R"({"type":"terminal","tabs":[{"shell":"wsl","cwd":"~","command":""},["cmd","C:\\",""]],"placement":)" +
      p + "}," + R"({"type":"store","appId":"A!b","name":"Calc","placement":)" + p + "}"));
  ASSERT_TRUE(r.ok()) << r.error().message;
  const auto& items = r->workspaces[0].items;
  ASSERT_EQ(items.size(), 7u);
  // Compares each item's position with the numeric value of its kind, so it pins the order of
  // ItemKind. A new kind needs an item in the text above at the matching position and a new count
  // in both places.
  for (int k = 0; k < 7; ++k) EXPECT_EQ(static_cast<int>(items[k].type()), k);
  EXPECT_EQ(*std::get<Item::App>(items[0].kind).title_match, "T");
  // In the raw literal the two backslashes are JSON's escape for one; in this ordinary literal
  // they are C++'s escape for one. Both sides therefore mean C: followed by a single backslash.
  EXPECT_EQ(std::get<Item::Folder>(items[3].kind).path, "C:\\");
  EXPECT_EQ(std::get<Item::Console>(items[4].kind).shell, ShellKind::Pwsh);
  const auto& tabs = std::get<Item::Terminal>(items[5].kind).tabs;
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[0].shell, ShellKind::Wsl);
  EXPECT_EQ(tabs[1].cwd, "C:\\");
  EXPECT_EQ(std::get<Item::Store>(items[6].kind).app_id, "A!b");
}

TEST(ReadConfig, StringEscapesAndSurrogatePairs) {
  auto r = read_config(
      R"({"version":1,"workspaces":[{"id":"\"\\\/\b\f\n\r\t\u00e4\ud83d\ude00","name":"","monitors":[],"items":[]}]})");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->workspaces[0].id, "\"\\/\b\f\n\r\t\xC3\xA4\xF0\x9F\x98\x80");
}

// Null is allowed for the icon but not for the description, which the DescriptionNull case
// refuses. The scale is a floating-point member and takes the integer 2 as 2.0, while the reverse,
// 2.0 for an integer member, fails. A monitor left of the origin needs the negative x.
TEST(ReadConfig, IconNullIsNoIconAndScaleTakesIntegers) {
  auto r = read_config(
      R"({"version":1,"workspaces":[{"id":"w","name":"W","icon":null,"monitors":[["m","n",true,[-1920,0,1920,1080],[0,0,1,1],2]],"items":[]}]})");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_FALSE(r->workspaces[0].icon.has_value());
  EXPECT_EQ(r->workspaces[0].monitors[0].scale, 2.0);
  EXPECT_EQ(r->workspaces[0].monitors[0].bounds.x, -1920);
}

TEST(ReadConfig, NestingLimit) {
  // Unknown members outside an item are skipped whatever their depth.
  auto deep = read_config(R"({"version":1,"x":)" + nested(1000) + R"(,"workspaces":[]})");
  EXPECT_TRUE(deep.ok()) << deep.error().message;
  // Inside an item they count: the config is level 1, the list 2, the workspace 3, the items
  // 4, the item 5, so 122 more arrays stay within 127 (the item then fails for its own reason)
  // and 123 reach the limit (a case of the message table).
  auto ok = read_config(with_item(R"({"type":"url","x":)" + nested(122) + "}"));
  ASSERT_FALSE(ok.ok());
  // Searching backwards from position 0 matches only at the start, so this tests for a prefix and
  // leaves the line and column open. Getting as far as the missing url shows that the nesting
  // itself was accepted.
  EXPECT_EQ(ok.error().message.rfind("missing field `url`", 0), 0u) << ok.error().message;
}

TEST(ReadConfig, PlacesOnLaterLines) {
  // A failure of an item's record that is followed by another item takes the place where
  // that next item starts.
  const std::string text =
      kItemPrefix + "\n  " + R"({"type":"url"},)" + "\n  " + url_item(kPlacement) + "]}]}";
  EXPECT_EQ(read_config(text).error().message, "missing field `url` at line 3 column 2");
  EXPECT_EQ(read_config("{\n  \"version\": 1\n}").error().message,
            "missing field `workspaces` at line 3 column 1");
}

// --- command arguments

TEST(WorkspaceFromValue, ReadsBothFormsWithoutDuplicateFailure) {
  // The later "name" wins here, whereas read_config reports a duplicate field for the same text:
  // this route first builds a value tree, which keeps one entry for a key. The launch array may
  // stop after two elements, and its delay of 45 is cut to 30.
  auto w = workspace_from_json(
      R"({"name":"A","name":"B","id":"","monitors":[],"items":[],"launch":["oneByOne",45]})");
  ASSERT_TRUE(w.ok()) << w.error().message;
  EXPECT_EQ(w->name, "B");
  EXPECT_EQ(w->launch.delay_seconds, 30u);
  auto a = workspace_from_json(R"(["id","N","d",true,"star",{},[],[]])");
  ASSERT_TRUE(a.ok()) << a.error().message;
  EXPECT_TRUE(a->favorite);
  EXPECT_EQ(*a->icon, "star");
}

// Has no place to look for, unlike FailCase: the message is compared whole, and a syntax failure
// carries its position inside that text.
struct ValueCase {
  std::string_view name;
  std::string_view text;
  std::string_view message;
};

class WorkspaceFromValueFails : public ::testing::TestWithParam<ValueCase> {};

TEST_P(WorkspaceFromValueFails, WithTheMessageAlone) {
  const auto& c = GetParam();
  auto w = workspace_from_json(c.text);
  ASSERT_FALSE(w.ok());
  EXPECT_EQ(w.error().message, c.message);
}

// Several cases mirror kFailCases with other words. Surplus elements give "expected fewer elements
// in array" where read_config says "trailing characters", and a number for an enumeration gives
// "expected string or map" where it says "expected value". Items use the same words on both
// routes. In the last case the text is 6 bytes long, so its end is reported at column 6.
const ValueCase kValueCases[] = {
    {"SurplusWorkspaceElements", R"(["id","N","",false,null,{},[],[],1])",
     "invalid length 9, expected fewer elements in array"},
    {"SurplusBounds",
     R"({"id":"w","name":"W","items":[],"monitors":[["m","n",true,[0,0,1,1,1],[0,0,1,1],1]]})",
     "invalid length 5, expected fewer elements in array"},
    // Members are visited in ascending key order: "description" before "name".
    {"FirstBadMemberInKeyOrder",
     R"({"name":5,"description":null,"id":"w","monitors":[],"items":[]})",
     "invalid type: null, expected a string"},
    {"OrderEmptyObject", R"({"id":"w","name":"W","monitors":[],"items":[],"launch":{"order":{}}})",
     "invalid value: map, expected map with a single key"},
    {"OrderNumber", R"({"id":"w","name":"W","monitors":[],"items":[],"launch":{"order":1}})",
     "invalid type: integer `1`, expected string or map"},
    {"OrderValueEmptyObject",
     R"({"id":"w","name":"W","monitors":[],"items":[],"launch":{"order":{"together":{}}}})",
     "invalid type: map, expected unit"},
    {"ItemsKeepTheirOwnSurplusMessage",
     R"({"id":"w","name":"W","monitors":[],"items":[["url","u",["m",[0,0,1,1,1],"normal",0,true,true]]]})",
     "invalid length 5, expected 4 elements in sequence"},
    {"ItemTagUnknown", R"({"id":"w","name":"W","monitors":[],"items":[{"type":"web"}]})",
     "unknown variant `web`, expected one of `app`, `file`, `url`, `folder`, `console`, "
     "`terminal`, `store`"},
    {"NotAWorkspace", "true", "invalid type: boolean `true`, expected struct Workspace"},
    {"SyntaxKeepsItsPosition", R"({"id":)", "EOF while parsing a value at line 1 column 6"},
};

INSTANTIATE_TEST_SUITE_P(Messages, WorkspaceFromValueFails, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The empty object and the empty array both yield the default Tray. A second array element is
// refused with its count and no position, because the text has already been parsed when the record
// is read.
TEST(SettingsFromValue, FormsAndMessages) {
  EXPECT_EQ(settings_from_json("{}")->close_action, CloseAction::Tray);
  EXPECT_EQ(settings_from_json("[]")->close_action, CloseAction::Tray);
  EXPECT_EQ(settings_from_json(R"(["quit"])")->close_action, CloseAction::Quit);
  EXPECT_EQ(settings_from_json(R"({"closeAction":{"quit":null}})")->close_action,
            CloseAction::Quit);
  EXPECT_EQ(settings_from_json(R"(["quit","tray"])").error().message,
            "invalid length 2, expected fewer elements in array");
  EXPECT_EQ(settings_from_json(R"({"closeAction":"Quit"})").error().message,
            "unknown variant `Quit`, expected `tray` or `quit`");
}

// Five members go in and four come out, since "a" occurs twice, and the indexes below follow the
// sorted keys a, b, c, d. The value of "d" is 2^64, one more than the largest 64-bit integer, so
// it is kept as a float.
TEST(ParseJsonValue, NumbersKeepTheirKindAndObjectsAreSorted) {
  auto v = parse_json_value(R"({"b":1,"a":-2,"c":1.5,"a":-0,"d":18446744073709551616})");
  ASSERT_TRUE(v.ok()) << v.error().message;
  const auto& m = v->members();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].first, "a");
  EXPECT_EQ(m[0].second.type(), JsonValue::Type::Float);  // -0 is a float; the later one wins
  EXPECT_EQ(m[1].second.type(), JsonValue::Type::UInt);
  EXPECT_EQ(m[2].second.as_double(), 1.5);
  EXPECT_EQ(m[3].second.type(), JsonValue::Type::Float);
  EXPECT_EQ(describe_unexpected(m[3].second), "floating point `1.8446744073709552e+19`");
  // The parser turns the escapes into a real quote and a real line feed, and the description
  // escapes them again, so the printed text looks like the input and stays on one line.
  EXPECT_EQ(describe_unexpected(*parse_json_value(R"("a\"b\n")")), R"(string "a\"b\n")");
  EXPECT_EQ(string_from_value(*parse_json_value("null")).error().message,
            "invalid type: null, expected a string");
  EXPECT_EQ(bool_from_value(*parse_json_value("-3")).error().message,
            "invalid type: integer `-3`, expected a boolean");
}

}  // namespace
}  // namespace corvella
