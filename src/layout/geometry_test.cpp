#include "layout/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

namespace corvella {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
const double kNaN = std::nan("");
const double kInf = std::numeric_limits<double>::infinity();

Monitor monitor(std::string id, ScreenRect bounds, ScreenRect work, double scale,
                bool primary = false) {
  return Monitor{std::move(id), "Display", primary, bounds, work, scale};
}

// A 2560x1440 primary at scale 1.5 whose work area leaves 40 px at the bottom.
const Monitor kPrimary15 = monitor("P", {0, 0, 2560, 1440}, {0, 0, 2560, 1400}, 1.5, true);
// A second monitor right of it, at scale 1.
const Monitor kRight = monitor("R", {2560, 0, 1920, 1080}, {2560, 0, 1920, 1040}, 1.0);

struct MapCase {
  std::string_view name;
  MonitorRect rect;
  double saved_scale;
  Monitor target;
  MonitorMatch mode;
  ScreenRect expected;
};

const MapCase kMapCases[] = {
    // Exact and SameBounds only translate: no scaling, no clamping, even past the work area.
    {"ExactTranslatesOnly",
     {100, 50, 800, 600},
     1.0,
     kRight,
     MonitorMatch::Exact,
     {2660, 50, 800, 600}},
    {"ExactKeepsSizeBeyondWorkArea",
     {0, 900, 3000, 900},
     2.0,
     kRight,
     MonitorMatch::Exact,
     {2560, 900, 3000, 900}},
    {"SameBoundsLikeExact",
     {-10, -20, 30, 40},
     1.0,
     kRight,
     MonitorMatch::SameBounds,
     {2550, -20, 30, 40}},
    // +------- work 2560x1400 -------+
    // | (150,75) 1200x900            |   100,50,800,600 at 1.0 -> x1.5
    {"MovedScalesByRatio",
     {100, 50, 800, 600},
     1.0,
     kPrimary15,
     MonitorMatch::Moved,
     {150, 75, 1200, 900}},
    {"MovedWiderThanWorkAreaShrinksToLeftEdge",
     {100, 50, 3000, 600},
     1.0,
     kPrimary15,
     MonitorMatch::Moved,
     {0, 75, 2560, 900}},
    {"MovedPulledInsideWorkArea",
     {2000, 1000, 800, 600},
     1.0,
     kPrimary15,
     MonitorMatch::Moved,
     {1360, 500, 1200, 900}},
    {"MovedNegativeOriginClampsToWorkArea",
     {-500, -500, 100, 100},
     1.5,
     kPrimary15,
     MonitorMatch::Moved,
     {0, 0, 100, 100}},
    // 5 * 0.5 = 2.5 rounds to 3; -5 * 0.5 = -2.5 rounds to -3 (then clamped to the work area).
    {"HalfRoundsAwayFromZero",
     {5, -5, 5, 5},
     2.0,
     monitor("H", {100, 100, 500, 500}, {0, 0, 1000, 1000}, 1.0),
     MonitorMatch::Moved,
     {103, 97, 3, 3}},
    {"HalfNegativeRoundsAwayFromZero",
     {-5, 0, 10, 10},
     2.0,
     monitor("H", {100, 100, 500, 500}, {0, 0, 1000, 1000}, 1.0),
     MonitorMatch::Moved,
     {97, 100, 5, 5}},
    // Extreme values must not crash and must give a defined answer.
    {"ExactSumSaturates",
     {kMax, kMin, 10, 10},
     1.0,
     kRight,
     MonitorMatch::Exact,
     {kMax, kMin, 10, 10}},
    {"MovedWidthInt32MinStaysDefined",
     {0, 0, kMin, kMin},
     1.0,
     kPrimary15,
     MonitorMatch::Moved,
     {0, 0, kMin, kMin}},
    {"MovedHugeWidthSaturatesThenShrinks",
     {0, 0, kMax, kMax},
     0.001,
     kPrimary15,
     MonitorMatch::Moved,
     {0, 0, 2560, 1400}},
    {"SavedScaleZeroCountsAsOne",
     {100, 50, 800, 600},
     0.0,
     kPrimary15,
     MonitorMatch::Moved,
     {150, 75, 1200, 900}},
    {"SavedScaleNaNCountsAsOne",
     {100, 50, 800, 600},
     kNaN,
     kPrimary15,
     MonitorMatch::Moved,
     {150, 75, 1200, 900}},
    {"SavedScaleInfinityCountsAsOne",
     {100, 50, 800, 600},
     kInf,
     kPrimary15,
     MonitorMatch::Moved,
     {150, 75, 1200, 900}},
    {"TargetScaleNaNCountsAsOne",
     {100, 50, 800, 600},
     1.0,
     monitor("N", {0, 0, 2560, 1440}, {0, 0, 2560, 1400}, kNaN),
     MonitorMatch::Moved,
     {100, 50, 800, 600}},
    {"NegativeScaleCountsAsOne",
     {100, 50, 800, 600},
     -2.0,
     kPrimary15,
     MonitorMatch::Moved,
     {150, 75, 1200, 900}},
    {"WorkAreaAtExtremeEdge",
     {0, 0, 100, 100},
     1.0,
     monitor("E", {kMax - 50, kMax - 50, 50, 50}, {kMax - 50, kMax - 50, 50, 50}, 1.0),
     MonitorMatch::Moved,
     {kMax - 50, kMax - 50, 50, 50}},
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class MapRect : public testing::TestWithParam<MapCase> {};

TEST_P(MapRect, GivesExpectedScreenRect) {
  const MapCase& c = GetParam();
  const ScreenRect got = map_rect(c.rect, c.saved_scale, c.target, c.mode);
  EXPECT_EQ(got, c.expected) << got.x << "," << got.y << " " << got.width << "x" << got.height;
}

INSTANTIATE_TEST_SUITE_P(Cases, MapRect, testing::ValuesIn(kMapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChooseTarget, ExactThenSameBoundsThenFallback) {
  const std::vector<Monitor> saved = {monitor("A", {0, 0, 1920, 1080}, {}, 1.25),
                                      monitor("B", {1920, 0, 1280, 1024}, {}, 2.0),
                                      monitor("C", {-1280, 0, 1280, 1024}, {}, 1.75)};
  const std::vector<Monitor> current = {
      monitor("B2", {1920, 0, 1280, 1024}, {}, 1.0),
      monitor("A", {0, 0, 2560, 1440}, {}, 1.5, true),
  };
  const PlacementContext ctx{saved, current, current[1]};
  struct Case {
    std::string_view name;
    std::string_view id;
    const Monitor* monitor;
    MonitorMatch mode;
    double saved_scale;
  };
  const Case cases[] = {
      {"SameIdEvenWithOtherBounds", "A", &current[1], MonitorMatch::Exact, 1.25},
      {"IdChangedBoundsEqual", "B", &current[0], MonitorMatch::SameBounds, 2.0},
      {"UnpluggedGoesToFallback", "C", &current[1], MonitorMatch::Moved, 1.75},
      {"UnknownMonitorRatioOne", "Z", &current[1], MonitorMatch::Moved, 1.5},
      {"EmptyIdIsUnknown", "", &current[1], MonitorMatch::Moved, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlacementTarget t = choose_target(ctx, c.id);
    EXPECT_EQ(t.monitor, c.monitor);
    EXPECT_EQ(t.mode, c.mode);
    EXPECT_EQ(t.saved_scale, c.saved_scale);
  }
}

TEST(ShowCommands, MaximizedFirstRestoresNormalThenMaximizes) {
  using S = ShowCommand;
  struct Case {
    WindowState state;
    S first, second;
  };
  for (const Case& c : {Case{WindowState::Normal, S::Normal, S::Normal},
                        Case{WindowState::Maximized, S::Normal, S::Maximized},
                        Case{WindowState::Minimized, S::Minimized, S::Minimized}}) {
    SCOPED_TRACE(to_string(c.state));
    EXPECT_EQ(show_commands(c.state).first, c.first);
    EXPECT_EQ(show_commands(c.state).second, c.second);
  }
}

TEST(DisconnectedMonitorsInUse, KeepsOnlyUnpluggedMonitorsThatItemsName) {
  const std::vector<Monitor> old = {monitor("1", {}, {}, 1), monitor("2", {}, {}, 1),
                                    monitor("3", {}, {}, 1)};
  const std::vector<Monitor> connected = {monitor("1", {5, 5, 5, 5}, {}, 2)};
  Item on2{Item::App{"a.exe", "", std::nullopt}, {}};
  on2.placement.monitor = "2";
  Item on1{Item::App{"b.exe", "", std::nullopt}, {}};
  on1.placement.monitor = "1";
  const auto got = disconnected_monitors_in_use(old, connected, {on1, on2});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, "2");
  EXPECT_TRUE(disconnected_monitors_in_use(old, connected, {on1}).empty());
}

}  // namespace
}  // namespace corvella
