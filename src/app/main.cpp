// corvella.exe: decides whether this process runs (single instance, --replace, the elevated
// restart), then sets up the shell, serves the page and runs the main thread's loop.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "app_commands.hpp"
#include "app_shell/shell.hpp"
#include "app_shell/startup.hpp"
#include "bridge/bridge.hpp"
#include "commands/commands.hpp"
#include "config/app_config.hpp"
#include "config/assets.hpp"
#include "restore/launch.hpp"
#include "runtime/runtime.hpp"
#include "win/base/owners.hpp"
#include "win/commands/icon_source.hpp"
#include "win/commands/win_services.hpp"
#include "win/desktop/win_desktop.hpp"
#include "win/platform/main_loop.hpp"
#include "win/platform/startup.hpp"
#include "win/platform/win_platform.hpp"
#include "win/store/win32_file_system.hpp"

namespace {

// An internal fault: the program cannot go on, and nothing is built to survive it.
[[noreturn]] void fatal(const std::string& what) {
  std::fprintf(stderr, "Corvella cannot start: %s\n", what.c_str());
  std::fflush(stderr);
  ExitProcess(1);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace corvella;
  const app_shell::Options options = app_shell::read_options(win::command_line_args());
  win::WinStartupPlatform startup;
  const app_shell::StartupOutcome outcome = app_shell::decide_startup(options, startup);
  if (!outcome.run) return 0;

  // The main thread is apartment-threaded for the picker; the blocking threads set up their
  // own apartments.
  win::com_apartment com;
  auto loop = win::MainLoop::create();
  if (!loop.ok()) fatal("the main window: " + loop.error().text());
  runtime::Runtime runtime;
  win::Win32FileSystem files;
  auto platform = std::make_unique<win::WinShellPlatform>(**loop, startup.take_show_event());
  app_shell::Shell shell(*platform, files, options, outcome);

  // The commands of the page, over the live desktop. The launch entry is shared with the
  // tray: it copies the workspace out of AppState and restores it on a blocking thread.
  win::WinDesktop desktop;
  LaunchServices launch;
  launch.run_blocking = [&runtime](std::function<LaunchSummary()> work) {
    return runtime.run_blocking(std::move(work));
  };
  launch.notify = [p = platform.get()](const std::string& title, const std::string& body) {
    p->notify(title, body);
  };
  launch.run_restore = [&desktop](const Workspace& workspace) {
    return win::in_com_apartment([&] { return run_restore(desktop, workspace); });
  };
  platform->set_tray_launch([&runtime, &shell, launch](const std::string& id) {
    runtime.spawn([&shell, launch, id] { launch_from_tray(shell.state(), id, launch); });
  });

  // Calls reach the main thread only once its loop runs, after the setup step: by then the
  // commands exist.
  app::Forward deliver;
  bridge::BridgeOptions bridge_options;
  bridge_options.assets = &config::page_assets();
  bridge_options.main = loop->get();
  bridge_options.commands = &deliver;
  bridge_options.picker = platform.get();
  bridge_options.pages = platform.get();
  auto bridge = bridge::Bridge::start(std::move(bridge_options));
  if (!bridge.ok()) fatal(bridge.error().message);
  platform->attach(shell, **bridge);

  if (Status setup = shell.setup(); !setup.ok()) fatal(setup.error().message);
  win::WinCommandServices services(shell, *platform, startup, desktop, launch);
  win::WinIconSource icons;
  commands::CommandContext context{shell.state(),
                                   shell.startup_capture(),
                                   services,
                                   services,
                                   icons,
                                   runtime,
                                   std::string(config::kAppConfig.version),
                                   std::string(config::build_commit())};
  commands::Commands commands(context);
  deliver.target = &commands;
  const int code = (*loop)->run();

  // Every end the program asks for comes here (the tray's Quit, the close action quit, the
  // elevated restart, a request to end the program): the page is told first and closes its
  // window, so that no dead window stays behind.
  (*bridge)->close_pages(std::chrono::milliseconds(1500));
  platform->close_page_windows();
  // Then the bridge (no more calls into the platform), then the tray icon. Work still
  // running on the runtime and the listener thread are not waited for.
  bridge->reset();
  platform->remove_tray_icon();
  std::fflush(stderr);
  ExitProcess(static_cast<UINT>(code));
}
