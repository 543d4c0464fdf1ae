/*
 * Turns an app id into a shell item by parsing its name in the apps folder; an empty id or a
 * failed parse gives an empty pointer.
 */
#include "win/icon/shell_item.hpp"

#include <shlobj.h>

#include "win/base/text.hpp"

namespace corvella::win {

com_ptr<IShellItem> store_app_shell_item(std::string_view app_id) {
  com_ptr<IShellItem> item;
  if (app_id.empty()) return item;
  const std::wstring name = L"shell:AppsFolder\\" + to_wide(app_id);
  if (FAILED(SHCreateItemFromParsingName(name.c_str(), nullptr, __uuidof(IShellItem),
                                         item.put_void()))) {
    item.reset();
  }
  return item;
}

}  // namespace corvella::win
