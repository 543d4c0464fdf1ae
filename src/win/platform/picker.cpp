#include "win/platform/picker.hpp"

#include <shobjidl.h>

#include <vector>

#include "win/base/owners.hpp"
#include "win/base/text.hpp"

namespace corvella::win {

std::optional<std::string> pick_path(HWND owner, const bridge::PickRequest& request) {
  com_ptr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(dialog.put())))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
  if (request.folder)
    options |= FOS_PICKFOLDERS;
  else
    options |= FOS_FILEMUSTEXIST;
  dialog->SetOptions(options);
  // The specs point into these strings: both live until the dialog is done.
  std::vector<std::wstring> names, patterns;
  std::vector<COMDLG_FILTERSPEC> specs;
  if (!request.folder) {
    for (const auto& f : request.filters) {
      std::wstring pattern;
      for (const auto& e : f.extensions) pattern += (pattern.empty() ? L"*." : L";*.") + to_wide(e);
      if (pattern.empty()) pattern = L"*.*";
      names.push_back(to_wide(f.name));
      patterns.push_back(std::move(pattern));
    }
    for (std::size_t i = 0; i < names.size(); ++i)
      specs.push_back({names[i].c_str(), patterns[i].c_str()});
    if (!specs.empty()) dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
  }
  if (FAILED(dialog->Show(owner))) return std::nullopt;  // cancelled, or could not show
  com_ptr<IShellItem> item;
  if (FAILED(dialog->GetResult(item.put()))) return std::nullopt;
  PWSTR path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
  std::string chosen = to_utf8(path);
  CoTaskMemFree(path);
  return chosen;
}

}  // namespace corvella::win
