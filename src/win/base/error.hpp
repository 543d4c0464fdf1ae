#pragma once
// The error of the Windows layer: a failing call becomes one on the very next line.

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/result.hpp"

namespace corvella::win {

struct WinError {
  std::uint32_t code = 0;     // the last-error code (or the HRESULT of a COM call)
  std::uint32_t hresult = 0;  // code as an HRESULT (0x8007xxxx for last-error codes)
  std::string message;        // the system's text, trailing white space removed; may be empty

  // "{message} (os error {code})": how an operating-system error reaches the user.
  std::string text() const;
  Error to_error() const { return Error{text()}; }
  friend bool operator==(const WinError&, const WinError&) = default;
};

template <class T>
using WinResult = Result<T, WinError>;
using WinStatus = Result<void, WinError>;

inline Unexpected<WinError> win_fail(WinError e) { return {std::move(e)}; }

// Where a Windows failure leaves this layer: the core's error, with the text above
// (`return fail(last_error());`). The core's `fail(message)` stays visible beside it.
using corvella::fail;
inline Unexpected<Error> fail(const WinError& e) { return {e.to_error()}; }

// The error of a last-error code (GetLastError right after the failing call).
WinError error_from_code(DWORD code);
inline WinError last_error() { return error_from_code(GetLastError()); }
// The error of an HRESULT from a COM or shell call.
WinError error_from_hresult(HRESULT hr);

// The system's message text for an HRESULT: FormatMessageW from the system, or from ntdll for
// the NT facility (bit 0x10000000, cleared for the lookup); trailing white space removed;
// empty when the system has none. 0 is looked up as message id 0.
std::string hresult_message(std::uint32_t hresult);

}  // namespace corvella::win
