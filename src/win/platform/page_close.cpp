#include "win/platform/page_close.hpp"

namespace corvella::win {

namespace {
// A reload of the page closes its socket and opens a new one at once; only a socket that
// stays closed this long is the window's close.
constexpr UINT kCloseGraceMs = 1500;
}  // namespace

void PageCloseWatch::last_page_closed() {
  loop_.run_after(kCloseGraceMs, [this] {
    if (services_.page_open()) return;
    // A window of the page's browser still there is a page reloading slowly or one whose
    // renderer crashed: the window is open until it goes or connects again.
    if (!page_.windows().empty()) return last_page_closed();
    shell_.on_main_window_close();
  });
}

}  // namespace corvella::win
