#include "win/platform/tray_icon.hpp"

#include <shellapi.h>

#include <algorithm>
#include <optional>

#include "app_shell/shell.hpp"
#include "win/base/text.hpp"

namespace corvella::win {

namespace {
constexpr UINT kIconId = 1;
// The balloon's fixed buffers, less their terminating NUL.
constexpr std::size_t kTitleUnits = 63;
constexpr std::size_t kBodyUnits = 255;

void copy_text(wchar_t* to, std::size_t capacity, const std::wstring& from) {
  const std::size_t n = std::min(from.size(), capacity - 1);
  std::copy_n(from.data(), n, to);
  to[n] = L'\0';
}
// A built popup menu, numbered as its CommandMenu says.
struct WinMenu final : tray::CommandMenu {
  explicit WinMenu(const std::vector<tray::MenuEntry>& entries) : tray::CommandMenu(entries) {}
  unique_hmenu menu;
};

WinResult<std::unique_ptr<WinMenu>> build_win_menu(const std::vector<tray::MenuEntry>& entries) {
  auto built = std::make_unique<WinMenu>(entries);
  built->menu.reset(CreatePopupMenu());
  if (!built->menu) return win_fail(last_error());
  UINT_PTR command = 0;
  for (const tray::MenuEntry& e : entries) {
    BOOL ok;
    if (e.kind == tray::EntryKind::Separator) {
      ok = AppendMenuW(built->menu.get(), MF_SEPARATOR, 0, nullptr);
    } else {
      UINT flags = MF_STRING | (e.enabled ? MF_ENABLED : MF_GRAYED);
      if (e.kind == tray::EntryKind::Check && e.checked) flags |= MF_CHECKED;
      const std::wstring label = to_wide(tray::menu_label(e.text));
      ok = AppendMenuW(built->menu.get(), flags, ++command, label.c_str());
    }
    if (!ok) return win_fail(last_error());
  }
  return built;
}
}  // namespace

TrayIcon::TrayIcon(MainLoop& loop, std::function<void(const std::string&)> on_choice)
    : loop_(loop), on_choice_(std::move(on_choice)) {
  taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  // Explorer runs with a user's ordinary rights: without this, an elevated program never
  // hears its broadcast, and its icon is gone for good after Explorer restarts. A failure
  // leaves the icon as it is.
  if (taskbar_created_) {
    ChangeWindowMessageFilterEx(loop_.window(), taskbar_created_, MSGFLT_ALLOW, nullptr);
  }
  loop_.on_message(kTrayMessage, [this](WPARAM, LPARAM lp) -> LRESULT {
    const UINT event = LOWORD(lp);
    if (event == WM_LBUTTONUP || event == WM_RBUTTONUP || event == WM_CONTEXTMENU) open_menu();
    return 0;
  });
  if (taskbar_created_) {
    // Explorer restarted: the icon must be added again.
    loop_.on_message(taskbar_created_, [this](WPARAM, LPARAM) -> LRESULT {
      if (wanted_) {
        added_ = false;
        add();
      }
      return 0;
    });
  }
}

TrayIcon::~TrayIcon() { remove(); }

void TrayIcon::remove() {
  wanted_ = false;
  if (!added_) return;
  NOTIFYICONDATAW d = data(0);
  Shell_NotifyIconW(NIM_DELETE, &d);
  added_ = false;
}

NOTIFYICONDATAW TrayIcon::data(UINT flags) const {
  NOTIFYICONDATAW d{};
  d.cbSize = sizeof(d);
  d.hWnd = loop_.window();
  d.uID = kIconId;
  d.uFlags = flags;
  return d;
}

bool TrayIcon::add() {
  NOTIFYICONDATAW d = data(NIF_MESSAGE | NIF_TIP | (icon_ ? NIF_ICON : 0));
  d.uCallbackMessage = kTrayMessage;
  d.hIcon = icon_;
  copy_text(d.szTip, std::size(d.szTip), tooltip_);
  added_ = Shell_NotifyIconW(NIM_ADD, &d) != FALSE;
  return added_;
}

WinStatus TrayIcon::set_menu(const std::vector<tray::MenuEntry>& entries) {
  auto built = build_win_menu(entries);
  if (!built.ok()) return win_fail(built.error());
  menus_.set(std::move(*built));
  return {};
}

WinStatus TrayIcon::create(HICON icon, const std::wstring& tooltip) {
  icon_ = icon;
  tooltip_ = tooltip;
  if (!add()) return win_fail(last_error());
  wanted_ = true;
  while (!pending_.empty()) {
    auto [title, body] = std::move(pending_.front());
    pending_.pop_front();
    show_balloon(title, body);
  }
  return {};
}

void TrayIcon::balloon(const std::string& title, const std::string& body) {
  if (!added_) {
    pending_.emplace_back(title, body);
    return;
  }
  show_balloon(title, body);
}

void TrayIcon::show_balloon(const std::string& title, const std::string& body) {
  NOTIFYICONDATAW d = data(NIF_INFO);
  copy_text(d.szInfoTitle, std::size(d.szInfoTitle),
            to_wide(app_shell::fit_notification_text(title, kTitleUnits)));
  copy_text(d.szInfo, std::size(d.szInfo),
            to_wide(app_shell::fit_notification_text(body, kBodyUnits)));
  d.dwInfoFlags = NIIF_NONE;
  Shell_NotifyIconW(NIM_MODIFY, &d);  // a balloon that cannot be shown is ignored
}

void TrayIcon::open_menu() {
  if (menus_.empty()) return;
  POINT at{};
  GetCursorPos(&at);
  // The menu closes when the user clicks elsewhere only if its window is in the foreground.
  SetForegroundWindow(loop_.window());
  // The loop of TrackPopupMenuEx runs posted tasks, page commands among them, which may
  // replace the menu; the slot keeps the one shown and reads the choice from it.
  const std::optional<std::string> chosen = menus_.show([&](const tray::CommandMenu& shown) {
    const auto& menu = static_cast<const WinMenu&>(shown);
    return static_cast<unsigned>(TrackPopupMenuEx(menu.menu.get(),
                                                  TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                  at.x, at.y, loop_.window(), nullptr));
  });
  PostMessageW(loop_.window(), WM_NULL, 0, 0);
  if (chosen) on_choice_(*chosen);
}

}  // namespace corvella::win
