// corvella.exe: decides whether this process runs (single instance, --replace, the elevated
// restart), then sets up the shell, serves the page and runs the main thread's loop.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "app_shell/shell.hpp"
#include "app_shell/startup.hpp"
#include "bridge/bridge.hpp"
#include "commands/commands.hpp"
#include "config/app_config.hpp"
#include "config/assets.hpp"
#include "restore/launch.hpp"
#include "runtime/runtime.hpp"
#include "store/store.hpp"
#include "win/base/owners.hpp"
#include "win/commands/icon_source.hpp"
#include "win/commands/win_services.hpp"
#include "win/desktop/win_desktop.hpp"
#include "win/platform/main_loop.hpp"
#include "win/platform/page_close.hpp"
#include "win/platform/page_window.hpp"
#include "win/platform/picker.hpp"
#include "win/platform/shell_services.hpp"
#include "win/platform/startup.hpp"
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
  win::WinInstanceControl instance_control;
  const app_shell::StartupOutcome outcome = app_shell::decide_startup(options, instance_control);
  if (!outcome.run) return 0;

  // The main thread is apartment-threaded for the picker; the blocking threads set up their
  // own apartments.
  win::com_apartment com;
  auto loop = win::MainLoop::create();
  if (!loop.ok()) fatal("the main window: " + loop.error().text());
  runtime::Runtime runtime;

  // The store first: the shell and the commands work on AppState from the start. The load
  // never fails; what it has to say is shown by the setup step.
  win::Win32FileSystem files;
  LoadResult loaded = load_config(files);
  std::optional<std::string> load_message = std::move(loaded.message);
  AppState state(files, std::move(loaded));

  // The page's window and the shell's services: tray, balloons, start-with-Windows, exit.
  win::WinDesktop desktop;
  win::PageWindow page = win::own_page_window();
  win::WinShellServices shell_services(**loop, instance_control.take_show_event(), page);

  // The launch entry, shared by the page and the tray: it copies the workspace out of
  // AppState and restores it on a blocking thread.
  LaunchServices launch;
  launch.run_blocking = [&runtime](std::function<LaunchSummary()> work) {
    return runtime.run_blocking(std::move(work));
  };
  launch.notify = [&shell_services](const std::string& title, const std::string& body) {
    shell_services.notify(title, body);
  };
  launch.run_restore = [&desktop](const Workspace& workspace) {
    return win::in_com_apartment([&] { return run_restore(desktop, workspace); });
  };
  app_shell::Shell shell(
      shell_services, state, std::move(load_message), options, outcome,
      [&runtime, &state, launch](const std::string& id) {
        runtime.spawn([&state, launch, id] { launch_from_tray(state, id, launch); });
      });

  // The commands of the page, over the live desktop.
  win::WinAppControl app(shell, shell_services, instance_control);
  win::WinDesktopWork work(state, desktop, launch);
  win::WinIconSource icons;
  commands::CommandContext context{state,
                                   shell.startup_capture(),
                                   app,
                                   work,
                                   icons,
                                   runtime,
                                   std::string(config::kAppConfig.version),
                                   std::string(config::build_commit())};
  commands::Commands commands(context);

  // The bridge serves the page; its calls reach the commands on the main thread once the
  // loop runs. The setup step then shows the page at the bridge's address.
  win::PagePicker picker(**loop, page);
  win::PageCloseWatch close_watch(**loop, page, shell_services, shell);
  bridge::BridgeOptions bridge_options;
  bridge_options.assets = &config::page_assets();
  bridge_options.main = loop->get();
  bridge_options.commands = &commands;
  bridge_options.picker = &picker;
  bridge_options.pages = &close_watch;
  auto bridge = bridge::Bridge::start(std::move(bridge_options));
  if (!bridge.ok()) fatal(bridge.error().message);
  shell_services.show_pages_of(**bridge);

  if (Status setup = shell.setup(); !setup.ok()) fatal(setup.error().message);
  const int code = (*loop)->run();

  // Every end the program asks for comes here (the tray's Quit, the close action quit, the
  // elevated restart, a request to end the program): the page is told first and closes its
  // window, so that no dead window stays behind.
  (*bridge)->close_pages(std::chrono::milliseconds(1500));
  page.close_windows();
  // Then the bridge (no more calls into the shell's services), then the tray icon. Work still
  // running on the runtime and the listener thread are not waited for.
  bridge->reset();
  shell_services.remove_tray_icon();
  std::fflush(stderr);
  ExitProcess(static_cast<UINT>(code));
}
