#pragma once
// The system's display settings, as `open_display_settings` opens them.

#include <string>

#include "base/result.hpp"

namespace corvella::win {

// The explorer of this Windows installation: the Windows folder, then "explorer.exe". Never
// looked up on the search path, so a program of that name elsewhere is never started.
std::wstring system_explorer_path();

// Starts the system's explorer with the one argument "ms-settings:display", handing it only
// the standard handles, and waits without a time limit until that process ends; its exit code
// is ignored. Fails with "program not found" when the explorer is missing, else with the
// system error's text ("{} (os error {})"). Blocks: never call it on the main thread.
Status open_display_settings();

}  // namespace corvella::win
