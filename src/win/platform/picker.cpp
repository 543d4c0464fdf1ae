/*
 * Turns a pick request into a modal shell dialog and hands the outcome to a callback.
 * PagePicker::pick chooses the owner window and calls pick_path, which blocks in Show until the
 * dialog closes, so `done` has run before pick returns. COM must already be initialised on the
 * calling thread.
 */
#include "win/platform/picker.hpp"

#include <shobjidl.h>

#include <vector>

#include "win/base/owners.hpp"
#include "win/base/text.hpp"

namespace corvella::win {

WinResult<std::optional<std::string>> pick_path(HWND owner, const bridge::PickRequest& request) {
  com_ptr<IFileOpenDialog> dialog;
  HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(dialog.put()));
  if (FAILED(hr)) return win_fail(error_from_hresult(hr));
  FILEOPENDIALOGOPTIONS options = 0;
  // Read first, so the flags added below keep the dialog's default options.
  hr = dialog->GetOptions(&options);
  if (FAILED(hr)) return win_fail(error_from_hresult(hr));
  options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
  if (request.folder)
    options |= FOS_PICKFOLDERS;
  else
    options |= FOS_FILEMUSTEXIST;
  hr = dialog->SetOptions(options);
  if (FAILED(hr)) return win_fail(error_from_hresult(hr));
  // The specs point into these strings: both live until the dialog is done.
  std::vector<std::wstring> names, patterns;
  std::vector<COMDLG_FILTERSPEC> specs;
  if (!request.folder) {
    for (const auto& f : request.filters) {
      std::wstring pattern;
      // Extensions "png" and "jpg" give "*.png;*.jpg".
      for (const auto& e : f.extensions) pattern += (pattern.empty() ? L"*." : L";*.") + to_wide(e);
      if (pattern.empty()) pattern = L"*.*";
      names.push_back(to_wide(f.name));
      patterns.push_back(std::move(pattern));
    }
    // A second pass, because a growing vector moves its strings, and a short string's c_str() can
    // change with the move.
    for (std::size_t i = 0; i < names.size(); ++i)
      specs.push_back({names[i].c_str(), patterns[i].c_str()});
    if (!specs.empty()) dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
  }
  hr = dialog->Show(owner);
  // Cancelling arrives as a failing HRESULT, so this test must precede FAILED or a cancel would be
  // reported as an error.
  if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::optional<std::string>();
  if (FAILED(hr)) return win_fail(error_from_hresult(hr));
  com_ptr<IShellItem> item;
  hr = dialog->GetResult(item.put());
  if (FAILED(hr)) return win_fail(error_from_hresult(hr));
  PWSTR path = nullptr;
  hr = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
  if (FAILED(hr)) return win_fail(error_from_hresult(hr));
  std::string chosen = to_utf8(path);
  // GetDisplayName allocated the path, and the caller has to free it.
  CoTaskMemFree(path);
  return std::optional<std::string>(std::move(chosen));
}

void PagePicker::pick(const bridge::PickRequest& request,
                      std::function<void(bridge::PickAnswer)> done) {
  const std::vector<HWND> page = page_.windows();
  auto chosen = pick_path(page.empty() ? loop_.window() : page.front(), request);
  if (!chosen.ok()) return done(fail(chosen.error()));
  done(std::move(*chosen));
}

}  // namespace corvella::win
