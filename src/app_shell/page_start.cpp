#include "app_shell/page_start.hpp"

namespace corvella::app_shell {

std::optional<PageStartRoad> next_page_start_road(std::optional<bool> elevated,
                                                  std::span<const RoadTried> tried) {
  if (tried.empty()) {
    return elevated.value_or(true) ? PageStartRoad::DesktopShell : PageStartRoad::Plain;
  }
  const RoadTried& last = tried.back();
  if (last.outcome == RoadOutcome::Started) return std::nullopt;
  switch (last.road) {
    case PageStartRoad::DesktopShell:
      // Whatever kept the shell from starting it (no Explorer, no shell windows), the token
      // road does not depend on it.
      return PageStartRoad::LoweredToken;
    case PageStartRoad::LoweredToken:
      // A token that was lowered but could not start the program says nothing about the
      // elevated one, except that it would start a program the user's rights do not run.
      if (last.outcome == RoadOutcome::Unavailable) return PageStartRoad::Plain;
      return std::nullopt;
    case PageStartRoad::Plain:
      return std::nullopt;
  }
  return std::nullopt;
}

std::string_view road_name(PageStartRoad road) {
  switch (road) {
    case PageStartRoad::Plain:
      return "plain start";
    case PageStartRoad::DesktopShell:
      return "desktop shell";
    case PageStartRoad::LoweredToken:
      return "lowered token";
  }
  return "";
}

}  // namespace corvella::app_shell
