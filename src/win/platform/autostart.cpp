#include "win/platform/autostart.hpp"

#include "win/base/owners.hpp"

namespace corvella::win {

namespace {
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

WinResult<unique_hkey> open_run_key(REGSAM access) {
  unique_hkey key;
  const LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, access, nullptr,
                                     key.put(), nullptr);
  if (rc != ERROR_SUCCESS) return win_fail(error_from_code(static_cast<DWORD>(rc)));
  return key;
}
}  // namespace

Autostart::Autostart(std::wstring value_name, std::wstring program, std::wstring arguments)
    : value_name_(std::move(value_name)),
      program_(std::move(program)),
      arguments_(std::move(arguments)) {}

std::wstring Autostart::command() const {
  std::wstring c = L"\"" + program_ + L"\"";
  if (!arguments_.empty()) c += L" " + arguments_;
  return c;
}

WinResult<bool> Autostart::enabled() const {
  auto key = open_run_key(KEY_QUERY_VALUE);
  if (!key.ok()) return win_fail(key.error());
  const LSTATUS rc =
      RegQueryValueExW(key->get(), value_name_.c_str(), nullptr, nullptr, nullptr, nullptr);
  if (rc == ERROR_FILE_NOT_FOUND) return false;
  if (rc != ERROR_SUCCESS) return win_fail(error_from_code(static_cast<DWORD>(rc)));
  return true;
}

WinStatus Autostart::enable() const {
  auto key = open_run_key(KEY_SET_VALUE);
  if (!key.ok()) return win_fail(key.error());
  const std::wstring data = command();
  const LSTATUS rc = RegSetValueExW(key->get(), value_name_.c_str(), 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(data.c_str()),
                                    static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  if (rc != ERROR_SUCCESS) return win_fail(error_from_code(static_cast<DWORD>(rc)));
  return {};
}

WinStatus Autostart::disable() const {
  auto key = open_run_key(KEY_SET_VALUE);
  if (!key.ok()) return win_fail(key.error());
  const LSTATUS rc = RegDeleteValueW(key->get(), value_name_.c_str());
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) {
    return win_fail(error_from_code(static_cast<DWORD>(rc)));
  }
  return {};
}

}  // namespace corvella::win
