#include "model/coordinates.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <type_traits>

namespace corvella {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

Monitor monitor(std::string id, ScreenRect bounds, ScreenRect work, bool primary = false) {
  return Monitor{std::move(id), "Display", primary, bounds, work, 1.0};
}

// The spaces do not mix: neither rectangle passes for the other.
static_assert(!std::is_convertible_v<ScreenRect, MonitorRect>);
static_assert(!std::is_convertible_v<MonitorRect, ScreenRect>);
static_assert(!std::is_convertible_v<WorkspaceRect, ScreenRect>);

TEST(PrimaryOrFirst, FirstFlaggedElseFirstElseNone) {
  std::vector<Monitor> ms = {monitor("a", {}, {}), monitor("b", {}, {}, true)};
  EXPECT_EQ(primary_or_first(ms), &ms[1]);
  ms[1].primary = false;
  EXPECT_EQ(primary_or_first(ms), &ms[0]);
  EXPECT_EQ(primary_or_first({}), nullptr);

  ms = std::vector<Monitor>(3);
  ms[0].id = "a";
  ms[1].id = "b";
  ms[2].id = "c";
  EXPECT_EQ(primary_or_first(ms)->id, "a");
  ms[2].primary = true;
  ms[1].primary = true;
  EXPECT_EQ(primary_or_first(ms)->id, "b");
}

TEST(MonitorRectOf, TranslatesByTheBoundsOriginBothWaysAndSaturates) {
  struct Case {
    std::string_view name;
    ScreenRect bounds;
    ScreenRect screen;
    MonitorRect relative;
    bool round_trips;
  };
  const Case cases[] = {
      {"RightOfThePrimary", {1920, 0, 1280, 1024}, {2000, 10, 640, 480}, {80, 10, 640, 480}, true},
      {"LeftOfAndAboveThePrimary",
       {-1280, -200, 1280, 1024},
       {-1200, -150, 300, 200},
       {80, 50, 300, 200},
       true},
      {"OffsetBelowThirtyTwoBits", {1920, 0, 1, 1}, {kMin + 5, 0, 1, 1}, {kMin, 0, 1, 1}, false},
      {"OffsetAboveThirtyTwoBits", {-10, -10, 1, 1}, {kMax - 5, 0, 1, 1}, {kMax, 10, 1, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Monitor m = monitor("m", c.bounds, c.bounds);
    EXPECT_EQ(to_monitor_rect(c.screen, m), c.relative);
    if (c.round_trips) EXPECT_EQ(to_screen_rect(c.relative, m), c.screen);
  }
  const Monitor far = monitor("m", {kMax - 10, kMin + 10, 1, 1}, {});
  EXPECT_EQ(to_screen_rect(MonitorRect{100, -100, 5, 6}, far), (ScreenRect{kMax, kMin, 5, 6}));
}

TEST(WorkspaceRectOf, TaskbarOnTopShiftsBackToWorkspaceCoordinates) {
  // A 40 px taskbar at the top: windows are listed 40 px lower than rcNormalPosition says,
  // so placing at screen y 40 must pass top 0.
  const Monitor primary = monitor("P", {0, 0, 1920, 1080}, {0, 40, 1920, 1040}, true);
  const WorkAreaShift shift = work_area_shift(primary);
  EXPECT_EQ(to_workspace_rect({10, 40, 800, 600}, shift), (WorkspaceRect{10, 0, 810, 600}));
  EXPECT_EQ(to_screen_rect(WorkspaceRect{10, 0, 810, 600}, shift), (ScreenRect{10, 40, 800, 600}));
  // Saturates instead of overflowing.
  EXPECT_EQ(to_workspace_rect({kMax, kMin, kMax, 10}, shift),
            (WorkspaceRect{kMax, kMin, kMax, kMin + 10}));
  EXPECT_EQ(to_screen_rect(WorkspaceRect{kMin, kMax, kMax, kMax}, shift),
            (ScreenRect{kMin, kMax, kMax, 0}));
}

TEST(WorkAreaShift, OfThePrimaryOrFirstMonitorAndZeroWithNone) {
  const Monitor left = monitor("L", {-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1040});
  const Monitor taskbar_left = monitor("P", {0, 0, 1920, 1080}, {48, 0, 1872, 1080}, true);
  const WorkAreaShift of_primary = work_area_shift(std::vector<Monitor>{left, taskbar_left});
  EXPECT_EQ(of_primary.dx, 48);
  EXPECT_EQ(of_primary.dy, 0);
  const WorkAreaShift of_first =
      work_area_shift(std::vector<Monitor>{monitor("T", {0, 0, 10, 10}, {0, 30, 10, 10})});
  EXPECT_EQ(of_first.dy, 30);
  const WorkAreaShift none = work_area_shift(std::vector<Monitor>{});
  EXPECT_EQ(none.dx, 0);
  EXPECT_EQ(none.dy, 0);
}

}  // namespace
}  // namespace corvella
