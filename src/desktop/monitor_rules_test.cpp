/*
 * Checks the rules that build the display name map, and then how monitor records and ids come out
 * of it on a hit and on a miss. The inputs imitate the fixed, NUL-padded UTF-16 buffers of the
 * system calls, while the expected values are plain UTF-8 strings. Rules with several variants run
 * from tables of named cases.
 */
#include "desktop/monitor_rules.hpp"

#include <gtest/gtest.h>

namespace corvella {
namespace {

// The strings are taken by value so that they can be padded here to their buffer sizes.
DisplayPathFacts path(std::u16string gdi, std::u16string device, std::u16string friendly) {
  // Fixed buffers as the system fills them: the text, then NULs.
  gdi.resize(32, u'\0');
  device.resize(128, u'\0');
  friendly.resize(64, u'\0');
  return {true, true, gdi, device, friendly};
}

constexpr char16_t kDev1[] = u"\\\\?\\DISPLAY#DEL40F3#5&1a2b&0&UID4352#{e6f07b5f}";
// The same path as kDev1 in UTF-8, as the records hold it; the two literals must be changed
// together.
constexpr char kDev1Utf8[] = "\\\\?\\DISPLAY#DEL40F3#5&1a2b&0&UID4352#{e6f07b5f}";

TEST(DisplayNames, Rules) {
  struct Case {
    std::string_view name;
    std::vector<DisplayPathFacts> paths;
    DisplayNames expected;
  };
  // Each of these two paths has complete texts and just one flag cleared, so an empty result can
  // only come from that flag.
  DisplayPathFacts failed_target = path(u"\\\\.\\DISPLAY3", u"dev3", u"Three");
  failed_target.target_ok = false;
  DisplayPathFacts failed_source = path(u"\\\\.\\DISPLAY4", u"dev4", u"Four");
  failed_source.source_ok = false;
  const Case cases[] = {
      {"FriendlyNameAndDevicePath",
       {path(u"\\\\.\\DISPLAY1", kDev1, u"DELL U2720Q")},
       {{"\\\\.\\DISPLAY1", {kDev1Utf8, "DELL U2720Q"}}}},
      {"EmptyFriendlyNameFallsBackToGdiName",
       {path(u"\\\\.\\DISPLAY1", u"dev1", u"")},
       {{"\\\\.\\DISPLAY1", {"dev1", "\\\\.\\DISPLAY1"}}}},
      {"ClonedDisplayFirstPathWins",
       {path(u"\\\\.\\DISPLAY1", u"devA", u"A"), path(u"\\\\.\\DISPLAY1", u"devB", u"B")},
       {{"\\\\.\\DISPLAY1", {"devA", "A"}}}},
      {"EmptyDevicePathOrGdiNameSkipped",
       {path(u"\\\\.\\DISPLAY1", u"", u"A"), path(u"", u"devB", u"B")},
       {}},
      {"FailedQueriesSkipped", {failed_target, failed_source}, {}},
      {"BufferWithoutNulTakenWhole",
       {{true, true, std::u16string(32, u'G'), u"d", u"n"}},
       {{std::string(32, 'G'), {"d", "n"}}}},
      {"NoPathsAtAll", {}, {}},
  };
  for (const auto& c : cases) {
    // Adds the case name to a failure message, since all cases share one expectation.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(display_names_from(c.paths), c.expected);
  }
}

TEST(MonitorFromFacts, NamedByTheDisplayConfiguration) {
  DisplayNames names{{"\\\\.\\DISPLAY2", {"dev2", "LG HDR 4K"}}};
  // The rectangles are edges: left, top, right, bottom. The height becomes 824 - (-200) = 1024 for
  // the bounds and 784 - (-200) = 984 for the work area, and the scale is 120 / 96 = 1.25.
  MonitorFacts f{{-1280, -200, 0, 824}, {-1280, -200, 0, 784}, 0, u"\\\\.\\DISPLAY2", 120};
  // Pads the name as the system does, so the lookup succeeds only if the text is cut at its first
  // NUL.
  f.device.resize(32, u'\0');
  Monitor m = monitor_from_facts(f, names);
  EXPECT_EQ(m.id, "dev2");
  EXPECT_EQ(m.name, "LG HDR 4K");
  EXPECT_FALSE(m.primary);
  EXPECT_EQ(m.bounds, (ScreenRect{-1280, -200, 1280, 1024}));  // left of and above the primary
  EXPECT_EQ(m.work_area, (ScreenRect{-1280, -200, 1280, 984}));
  EXPECT_DOUBLE_EQ(m.scale, 1.25);
}

TEST(MonitorFromFacts, UnnamedMonitorUsesItsGdiNameAndScaleRules) {
  struct Case {
    std::string_view name;
    std::optional<std::uint32_t> dpi;
    double scale;
  };
  const Case cases[] = {{"At96", 96, 1.0}, {"At144", 144, 1.5}, {"DpiQueryFailed", {}, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Flags 1 sets the primary bit, where the test above passes 0.
    MonitorFacts f{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1, u"\\\\.\\DISPLAY1", c.dpi};
    Monitor m = monitor_from_facts(f, {});  // the configuration query failed: no names
    EXPECT_EQ(m.id, "\\\\.\\DISPLAY1");
    EXPECT_EQ(m.name, "\\\\.\\DISPLAY1");
    EXPECT_TRUE(m.primary);
    EXPECT_DOUBLE_EQ(m.scale, c.scale);
  }
}

TEST(MonitorIdFor, HitGivesDevicePathMissGivesGdiName) {
  DisplayNames names{{"\\\\.\\DISPLAY1", {"dev1", "One"}}};
  EXPECT_EQ(monitor_id_for("\\\\.\\DISPLAY1", names), "dev1");
  // DISPLAY9 is not in the map, so its own name comes back as the id.
  EXPECT_EQ(monitor_id_for("\\\\.\\DISPLAY9", names), "\\\\.\\DISPLAY9");
}

}  // namespace
}  // namespace corvella
