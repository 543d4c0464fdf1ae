/*
 * Runs a desktop capture inside a COM apartment, with a WSL runner that lives only for that call.
 */
#include "win/capture/capture_entry.hpp"

#include <windows.h>

#include "win/base/owners.hpp"
#include "win/capture/wsl_runner.hpp"

namespace corvella::win {

CaptureResult capture_desktop_in_apartment(Desktop& desktop) {
  return in_com_apartment([&] {
    WinWslRunner wsl;
    return capture_desktop(desktop, wsl);
  });
}

}  // namespace corvella::win
