#pragma once
// The page's file and folder picker: IFileOpenDialog, modal, on the main thread (which is
// apartment-threaded), owned by the page's window.

#include <windows.h>

#include <optional>
#include <string>

#include "bridge/command_handler.hpp"
#include "win/base/error.hpp"
#include "win/platform/main_loop.hpp"
#include "win/platform/page_window.hpp"

namespace corvella::win {

// The chosen file-system path; nothing when the user cancelled; the error of the step that
// failed otherwise (no dialog, a dialog that could not be shown, no result). The dialog is
// owned by `owner`: it stays in front of that window and keeps input from it while it is up.
WinResult<std::optional<std::string>> pick_path(HWND owner, const bridge::PickRequest& request);

// The bridge's picker. Owned by the page's window, the dialog comes up in front of it rather
// than behind it (the program is not the foreground process when the page asks); without
// one, by the program's own hidden window.
class PagePicker final : public bridge::Picker {
 public:
  PagePicker(MainLoop& loop, const PageWindow& page) : loop_(loop), page_(page) {}
  void pick(const bridge::PickRequest& request,
            std::function<void(bridge::PickAnswer)> done) override;

 private:
  MainLoop& loop_;
  const PageWindow& page_;
};

}  // namespace corvella::win
