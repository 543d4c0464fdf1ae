#include "lib/startup.hpp"

#include <algorithm>

#include "desktop/quote.hpp"

namespace corvella::shell {

Options read_options(std::vector<std::string> args) {
  Options o;
  const auto has = [&](std::string_view option) {
    return std::find(args.begin(), args.end(), option) != args.end();
  };
  o.replace = has("--replace");
  o.elevated = has("--elevated");
  o.capture = has("--capture");
  o.hidden = has("--hidden");
  o.args = std::move(args);
  return o;
}

std::string elevated_parameters(std::span<const std::string> args) {
  std::string text;
  for (const std::string& a : args) text += quote_arg(a) + " ";
  return text + "--elevated";
}

StartupOutcome decide_startup(const Options& options, StartupPlatform& platform) {
  // 1. A running instance is found and signalled before any elevation request.
  if (options.replace) {
    platform.wait_for_previous_instance();
  } else if (platform.signal_running_instance()) {
    return {};
  }
  // 2. A failing elevation query counts as not elevated.
  const Result<bool> elevated = platform.is_elevated();
  if (!(elevated.ok() && *elevated) && !options.elevated) {
    if (platform.relaunch_elevated(elevated_parameters(options.args))) return {};
    // Declined or failed: go on unelevated, without a word.
  }
  // 3. Claim the name.
  switch (platform.create_show_event()) {
    case ShowEventClaim::Created:
      return {true, true};
    case ShowEventClaim::AlreadyThere:
    case ShowEventClaim::Denied:
      platform.signal_running_instance();
      return {};
    case ShowEventClaim::Unavailable:
      break;
  }
  return {true, false};
}

}  // namespace corvella::shell
