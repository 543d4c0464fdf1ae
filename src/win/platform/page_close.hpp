#pragma once
// The close of the page's window, told by the bridge's page sockets: once none has come back
// within a grace, and no window of the page's browser is left, the shell's close handling
// runs. Main thread.

#include "app_shell/shell.hpp"
#include "bridge/command_handler.hpp"
#include "win/platform/main_loop.hpp"
#include "win/platform/page_window.hpp"

namespace corvella::win {

class PageCloseWatch final : public bridge::PageObserver {
 public:
  // `services` says whether a page socket is open.
  PageCloseWatch(MainLoop& loop, PageWindow& page, app_shell::ShellServices& services,
                 app_shell::Shell& shell)
      : loop_(loop), page_(page), services_(services), shell_(shell) {}

  void page_opened() override { page_.page_connected(); }
  void last_page_closed() override;

 private:
  MainLoop& loop_;
  PageWindow& page_;
  app_shell::ShellServices& services_;
  app_shell::Shell& shell_;
};

}  // namespace corvella::win
