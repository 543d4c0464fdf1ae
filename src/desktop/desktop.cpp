/*
 * Holds the plain-value logic beside the Desktop interface: error wording, the path handed to the
 * shell, and snapshot caching. The listing functions share the caller's ProbeCache: list_windows
 * empties it, and the other two fill their own half on first use. Callers list windows first and
 * then ask for processes and folders, so that both snapshots are taken after that listing.
 */
#include "desktop/desktop.hpp"

namespace corvella {

std::string probe_error_text(const ProbeError& e) {
  switch (e.kind) {
    case ProbeError::Kind::AccessDenied:
      return "access denied";
    case ProbeError::Kind::Gone:
      return "process is gone";
    case ProbeError::Kind::Other:
      break;
  }
  return e.text;
}

std::string placement_error_text(const PlacementError& e) {
  switch (e.kind) {
    case PlacementError::Kind::ElevatedWindow:
      return "elevated window";
    case PlacementError::Kind::Other:
      break;
  }
  return e.text;
}

std::string program_path(const LaunchSpec& launch, const SystemFolders& folders) {
  const auto joined = [&](const std::string& folder, std::string_view middle) {
    // An unknown folder gives an empty path, not the bare file name, which the shell would go and
    // search for.
    if (folder.empty()) return std::string();
    std::string path = folder;
    // The separator is added only when absent: "C:\Windows" and "C:\Windows\" both give
    // "C:\Windows\explorer.exe".
    if (path.back() != '\\') path += '\\';
    path += middle;
    path += launch.file;
    return path;
  };
  switch (launch.folder) {
    case ProgramFolder::Named:
      return launch.file;
    case ProgramFolder::Windows:
      return joined(folders.windows, "");
    case ProgramFolder::System:
      return joined(folders.system, "");
    case ProgramFolder::WindowsPowerShell:
      return joined(folders.system, "WindowsPowerShell\\v1.0\\");
  }
  return launch.file;
}

std::vector<WindowInfo> list_windows(Desktop& desktop, ProbeCache& cache) {
  cache.processes.reset();
  cache.explorer_windows.reset();
  return desktop.windows();
}

std::vector<ProcessEntry> list_processes(Desktop& desktop, ProbeCache& cache) {
  // Tests whether the optional is set, not whether the list has entries, so an empty snapshot
  // counts as taken.
  if (!cache.processes) cache.processes = desktop.processes();
  return *cache.processes;
}

std::vector<ExplorerWindow> list_explorer_windows(Desktop& desktop, ProbeCache& cache) {
  if (!cache.explorer_windows) cache.explorer_windows = desktop.explorer_windows();
  return *cache.explorer_windows;
}

WindowHandle remembered_foreground(Desktop& desktop) {
  WindowHandle last = desktop.last_foreground();
  return last != kNoWindow ? last : desktop.foreground_window();
}

}  // namespace corvella
