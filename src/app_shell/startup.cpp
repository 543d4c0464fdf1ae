#include "app_shell/startup.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "desktop/quote.hpp"

namespace corvella::app_shell {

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

StartupOutcome decide_startup(const Options& options, InstanceControl& control) {
  // 1. A running instance is found and signalled before any elevation request.
  if (options.replace) {
    control.wait_for_previous_instance();
  } else if (control.signal_running_instance()) {
    return {};
  }
  // 2. A failing elevation query counts as not elevated.
  const Result<bool> elevated = control.is_elevated();
  if (!(elevated.ok() && *elevated) && !options.elevated) {
    if (control.relaunch_elevated(elevated_parameters(options.args))) return {};
    // Declined or failed: go on unelevated, without a word.
  }
  // 3. Claim the name.
  switch (control.create_show_event()) {
    case ShowEventClaim::Created:
      return {true, true};
    case ShowEventClaim::AlreadyThere:
    case ShowEventClaim::Denied:
      control.signal_running_instance();
      return {};
    case ShowEventClaim::Unavailable:
      break;
  }
  return {true, false};
}

bool run_value_starts(std::string_view value, std::string_view program) {
  std::string_view name;
  if (!value.empty() && value.front() == '"') {
    const std::size_t close = value.find('"', 1);
    if (close == std::string_view::npos) return false;  // not a name the shell can start
    name = value.substr(1, close - 1);
  } else {
    name = value.substr(0, value.find_first_of(" \t"));
  }
  return !name.empty() && equals_ascii_ci(name, program);
}

}  // namespace corvella::app_shell
