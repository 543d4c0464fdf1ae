// corvella.exe: decides whether this process runs (single instance, --replace, the elevated
// restart), then sets up the shell, serves the page and runs the main thread's loop.

#include <windows.h>

#include <cstdio>
#include <memory>

#include "app_commands.hpp"
#include "bridge/bridge.hpp"
#include "config/assets.hpp"
#include "lib/shell.hpp"
#include "lib/startup.hpp"
#include "runtime/runtime.hpp"
#include "win/base/owners.hpp"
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
  const shell::Options options = shell::read_options(win::command_line_args());
  win::WinStartupPlatform startup;
  const shell::StartupOutcome outcome = shell::decide_startup(options, startup);
  if (!outcome.run) return 0;

  // The main thread is apartment-threaded for the picker; the blocking threads set up their
  // own apartments.
  win::com_apartment com;
  auto loop = win::MainLoop::create();
  if (!loop.ok()) fatal("the main window: " + loop.error().text());
  runtime::Runtime runtime;
  win::Win32FileSystem files;
  auto platform = std::make_unique<win::WinShellPlatform>(**loop, startup.take_show_event());
  shell::Shell shell(*platform, files, options, outcome);
  app::ShellCommands commands(shell.startup_capture());

  bridge::BridgeOptions bridge_options;
  bridge_options.assets = &config::page_assets();
  bridge_options.main = loop->get();
  bridge_options.commands = &commands;
  bridge_options.picker = platform.get();
  bridge_options.pages = platform.get();
  auto bridge = bridge::Bridge::start(std::move(bridge_options));
  if (!bridge.ok()) fatal(bridge.error().message);
  platform->attach(shell, **bridge);

  if (Status setup = shell.setup(); !setup.ok()) fatal(setup.error().message);
  const int code = (*loop)->run();

  // The bridge first (no more calls into the platform), then the tray icon goes with the
  // platform. Work still running on the runtime is not waited for.
  bridge->reset();
  platform.reset();
  std::fflush(stderr);
  ExitProcess(static_cast<UINT>(code));
}
