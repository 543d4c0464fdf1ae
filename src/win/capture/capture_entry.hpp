#pragma once
// The capture as the `capture` command runs it on a blocking thread.

#include "capture/capture.hpp"
#include "desktop/desktop.hpp"

namespace corvella::win {

// Initialises COM apartment-threaded on the calling thread for the capture's duration (the
// Explorer listing, app ids and Store names need it), then captures `desktop` with the WSL
// probe running the real wsl.exe. COM is uninitialised at the end only when this call
// initialised it (already initialised counts).
CaptureResult capture_desktop_in_apartment(Desktop& desktop);

}  // namespace corvella::win
