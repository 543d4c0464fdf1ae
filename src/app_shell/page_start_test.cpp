#include "app_shell/page_start.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace corvella::app_shell {
namespace {

using R = PageStartRoad;
using O = RoadOutcome;

// Each road answers as the system of the case does; the roads are taken as the decision
// gives them, until it gives none.
struct Case {
  std::string_view name;
  std::optional<bool> elevated;
  O shell, token, plain;
  std::vector<R> tried;      // in order
  std::optional<R> started;  // none: the page's program is not started
};

// One case a row: the tried roads read across.
// clang-format off
const Case kCases[] = {
    {"NotElevatedStartsPlainly", false, O::Failed, O::Failed, O::Started, {R::Plain}, R::Plain},
    {"NotElevatedPlainFails", false, O::Started, O::Started, O::Failed, {R::Plain}, std::nullopt},
    {"ElevatedWithTheDesktopShell", true, O::Started, O::Started, O::Started, {R::DesktopShell},
     R::DesktopShell},
    {"ElevatedWithoutTheShellLowersItsToken", true, O::Failed, O::Started, O::Started,
     {R::DesktopShell, R::LoweredToken}, R::LoweredToken},
    // Wine: no shell windows, and no token it can lower.
    {"ElevatedWhereNoTokenCanBeLoweredStartsPlainly", true, O::Failed, O::Unavailable, O::Started,
     {R::DesktopShell, R::LoweredToken, R::Plain}, R::Plain},
    // A program that a normal user may not run is not run elevated instead.
    {"ElevatedWhereTheLoweredStartFailsStartsNothing", true, O::Failed, O::Failed, O::Started,
     {R::DesktopShell, R::LoweredToken}, std::nullopt},
    {"ElevatedEverythingFails", true, O::Failed, O::Unavailable, O::Failed,
     {R::DesktopShell, R::LoweredToken, R::Plain}, std::nullopt},
    {"UnreadableTokenCountsAsElevated", std::nullopt, O::Started, O::Started, O::Started,
     {R::DesktopShell}, R::DesktopShell},
};
// clang-format on

TEST(PageStartRoad, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<RoadTried> tried;
    std::optional<R> started;
    while (auto road = next_page_start_road(c.elevated, tried)) {
      ASSERT_LT(tried.size(), 3u);
      const O outcome = *road == R::DesktopShell   ? c.shell
                        : *road == R::LoweredToken ? c.token
                                                   : c.plain;
      tried.push_back({*road, outcome});
      if (outcome == O::Started) started = *road;
    }
    std::vector<R> roads;
    for (const RoadTried& t : tried) roads.push_back(t.road);
    EXPECT_EQ(roads, c.tried);
    EXPECT_EQ(started, c.started);
  }
}

}  // namespace
}  // namespace corvella::app_shell
