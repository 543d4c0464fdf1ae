/*
 * Builds a WinError from a last-error code or an HRESULT. Both ways lead through hresult_message,
 * which chooses the message table and leaves the system call, the freeing of its buffer and the
 * trimming to format_message. A text that cannot be found comes back empty, and the code is still
 * reported.
 */
#include "win/base/error.hpp"

#include <fmt/format.h>

#include "desktop/process_rules.hpp"
#include "win/base/owners.hpp"
#include "win/base/text.hpp"

namespace corvella::win {

namespace {

std::string format_message(DWORD flags, HMODULE module, DWORD id) {
  wchar_t* buffer = nullptr;
  const DWORD n =
      FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, module,
                     id, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // Takes the buffer before the result is tested, so both returns free it.
  unique_hlocal owner(buffer);
  if (n == 0 || !buffer) return {};
  return std::string(trim_message_end(to_utf8(std::wstring_view(buffer, n))));
}

}  // namespace

std::string WinError::text() const { return fmt::format("{} (os error {})", message, code); }

std::string hresult_message(std::uint32_t hresult) {
  if (hresult & kFacilityNtBit) {
    unique_hmodule ntdll(LoadLibraryExW(L"ntdll.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
    if (!ntdll) return {};
    // With the bit cleared, 0xD0000022 is looked up as 0xC0000022, the plain NTSTATUS.
    return format_message(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM, ntdll.get(),
                          hresult & ~kFacilityNtBit);
  }
  std::string text = format_message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, hresult);
  // Windows knows the HRESULT form of every last-error code; Wine's message table does not,
  // so fall back to the code's own text, which is the same message.
  if (text.empty() && (hresult & 0xFFFF0000u) == 0x80070000u) {
    text = format_message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, hresult & 0xFFFFu);
  }
  return text;
}

WinError error_from_code(DWORD code) {
  const std::uint32_t hr = hresult_from_last_error(code);
  return WinError{code, hr, hresult_message(hr)};
}

WinError error_from_hresult(HRESULT hr) {
  const auto v = static_cast<std::uint32_t>(hr);
  // The HRESULT is also the code, so text() prints it in decimal: 0x80004005 shows as 2147500037.
  return WinError{v, v, hresult_message(v)};
}

}  // namespace corvella::win
