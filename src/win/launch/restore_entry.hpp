#pragma once
// The restore and the refresh as the blocking pool runs them on Windows: inside a COM
// single-threaded apartment opened and closed around the call (the Explorer listing and the
// desktop-shell start need it).

#include "desktop/desktop.hpp"
#include "model/model.hpp"
#include "restore/summary.hpp"

namespace corvella::win {

// CoInitializeEx(COINIT_APARTMENTTHREADED), the restore with the fixed timings, CoUninitialize
// only when the initialisation succeeded. A failed initialisation does not stop the restore.
LaunchSummary run_restore_in_apartment(Desktop& desktop, const Workspace& workspace);

// The same apartment around update_workspace_from_screen.
Workspace update_from_screen_in_apartment(Desktop& desktop, const Workspace& workspace);

}  // namespace corvella::win
