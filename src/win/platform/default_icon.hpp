#pragma once
// The program's default window icon (icon group 32512) as RGBA pixels.

#include <windows.h>

#include "base/result.hpp"
#include "config/app_config.hpp"

namespace corvella::win {

// Icon group 32512 of `module` at the system's large-icon size (32 when the metric is below
// 1), as 8-bit RGBA by config::icon_to_rgba. An error when it cannot be loaded or converted;
// the program then runs without a default icon.
Result<config::RgbaImage> default_icon_rgba(HMODULE module);

}  // namespace corvella::win
