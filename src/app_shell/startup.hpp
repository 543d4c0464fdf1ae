#pragma once
// Whether this process runs at all: the command-line options and the start-up sequence
// (hand over to a running instance, wait for it with --replace, restart elevated, claim the
// show event), decided over a small interface to the system.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace corvella::app_shell {

// An option is present when one argument equals it exactly; position and repeats do not
// matter. `args` keeps every argument for the elevated restart.
struct Options {
  std::vector<std::string> args;
  bool replace = false;
  bool elevated = false;
  bool capture = false;
  bool hidden = false;
};
Options read_options(std::vector<std::string> args);

// What the creation of the show event found.
enum class ShowEventClaim {
  Created,       // the name is ours: keep the handle, start the listener later
  AlreadyThere,  // another instance owns it
  Denied,        // access denied: another instance, of another integrity level
  Unavailable,   // any other failure: run without the single-instance guard
};

// What start-up asks of the system to decide whether this process runs: the running
// instance (signalled, or waited for), this process's elevation and its elevated restart,
// and the claim of the show event.
class InstanceControl {
 public:
  virtual ~InstanceControl() = default;
  // Opens the show event for signalling; true when it existed and was signalled.
  virtual bool signal_running_instance() = 0;
  // Polls every 100 ms, for at most 10 s, until the show event is gone.
  virtual void wait_for_previous_instance() = 0;
  virtual Result<bool> is_elevated() = 0;
  // Starts the program file again elevated ("runas") with `parameters`; true when started.
  virtual bool relaunch_elevated(const std::string& parameters) = 0;
  virtual ShowEventClaim create_show_event() = 0;
};

struct StartupOutcome {
  bool run = false;             // false: end now with exit code 0
  bool has_show_event = false;  // the listener thread may be started
};

StartupOutcome decide_startup(const Options& options, InstanceControl& control);

// Every argument quoted for the command line, then "--elevated", joined by one space.
std::string elevated_parameters(std::span<const std::string> args);

// Whether a start-with-Windows Run value starts `program`: its program name (up to the
// closing quote when it begins with one, else up to the first space or tab) is that path,
// compared as paths are (ASCII letters without case). A value left by a copy of the program
// in another folder does not.
bool run_value_starts(std::string_view run_value, std::string_view program);

}  // namespace corvella::app_shell
