/*
 * Holds a COM apartment in a local object around the restore and the screen refresh, so COM stays
 * open until the result is built and closes on every way out.
 */
#include "win/launch/restore_entry.hpp"

#include "restore/launch.hpp"
#include "restore/restore.hpp"
#include "win/base/owners.hpp"

namespace corvella::win {

LaunchSummary run_restore_in_apartment(Desktop& desktop, const Workspace& workspace) {
  const com_apartment apartment(COINIT_APARTMENTTHREADED);
  return run_restore(desktop, workspace);
}

Workspace update_from_screen_in_apartment(Desktop& desktop, const Workspace& workspace) {
  const com_apartment apartment(COINIT_APARTMENTTHREADED);
  return update_workspace_from_screen(desktop, workspace);
}

}  // namespace corvella::win
