/*
 * Reads, writes and deletes one per-user Run value whose data is the command line Windows starts
 * at sign-in. Nothing is cached, so enabled() reads the registry afresh and sees changes made
 * elsewhere. The three operations open the key through open_run_key with just the access they
 * need, and hand a failure on as a Windows error.
 */
#include "win/platform/autostart.hpp"

#include "app_shell/startup.hpp"
#include "win/base/buffer.hpp"
#include "win/base/owners.hpp"
#include "win/base/text.hpp"

namespace corvella::win {

namespace {
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// RegCreateKeyExW opens the key or creates it when it is missing, so an absent Run key is no
// error, even for a query.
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

// The quotes keep a path with spaces in one piece. Nothing is escaped, since a Windows file name
// cannot hold a quote.
std::wstring Autostart::command() const {
  std::wstring c = L"\"" + program_ + L"\"";
  if (!arguments_.empty()) c += L" " + arguments_;
  return c;
}

WinResult<bool> Autostart::enabled() const {
  auto key = open_run_key(KEY_QUERY_VALUE);
  if (!key.ok()) return win_fail(key.error());
  // Lives outside the lambda because read_growing answers just text or nothing: the code of the
  // last attempt tells a missing value from a real error.
  LSTATUS rc = ERROR_SUCCESS;
  const std::optional<std::wstring> value = read_growing([&](wchar_t* buffer, std::size_t units) {
    DWORD bytes = static_cast<DWORD>(units * sizeof(wchar_t));
    // REG_SZ, or REG_EXPAND_SZ with its variables expanded.
    rc = RegGetValueW(key->get(), nullptr, value_name_.c_str(), RRF_RT_REG_SZ, nullptr, buffer,
                      &bytes);
    // The size counts the terminating NUL.
    if (rc == ERROR_SUCCESS) return Fill{Fill::Done, bytes < 2 ? 0 : bytes / 2 - 1};
    if (rc == ERROR_MORE_DATA) return Fill{Fill::TooSmall, bytes / 2};
    return Fill{Fill::Failed, 0};
  });
  // No value, or one that is no command line: nothing starts this program.
  if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_UNSUPPORTED_TYPE) return false;
  if (!value) return win_fail(error_from_code(static_cast<DWORD>(rc)));
  // A value left by a copy of the program that has moved starts nothing of this one.
  return app_shell::run_value_starts(to_utf8(*value), to_utf8(program_));
}

WinStatus Autostart::enable() const {
  auto key = open_run_key(KEY_SET_VALUE);
  if (!key.ok()) return win_fail(key.error());
  const std::wstring data = command();
  // The size is in bytes and includes the NUL: a command of 10 characters is stored as 22 bytes.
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
