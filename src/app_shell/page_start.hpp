#pragma once
// How the program that shows the page is started. This program normally runs elevated, and a
// plain start hands its elevated token to what it starts: the page's program must run with
// the user's ordinary rights instead. An elevated program therefore asks the desktop shell
// to start it (the shell runs with the desktop's rights), else starts it with its own token
// lowered to a normal user's; only where this system can lower no token at all does the
// plain start remain. A lowered token that exists but cannot start the program is never
// traded for the elevated one.

#include <optional>
#include <span>
#include <string_view>

namespace corvella::app_shell {

enum class PageStartRoad {
  Plain,         // a plain process start: this program's own rights
  DesktopShell,  // the desktop shell starts it, with the desktop's rights
  LoweredToken,  // started with this program's token lowered to a normal user's
};

enum class RoadOutcome {
  Started,
  Failed,       // the road exists here, and did not start the program
  Unavailable,  // the road does not exist here: no token can be lowered on this system
};

struct RoadTried {
  PageStartRoad road;
  RoadOutcome outcome;
};

// The road to try after those tried so far, or none: the program was started, or no road is
// left that keeps the elevated rights out. `elevated` is none when this process's token
// could not be read, which counts as elevated.
std::optional<PageStartRoad> next_page_start_road(std::optional<bool> elevated,
                                                  std::span<const RoadTried> tried);

// "plain start", "desktop shell", "lowered token": for the messages.
std::string_view road_name(PageStartRoad road);

}  // namespace corvella::app_shell
