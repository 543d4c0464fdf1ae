#pragma once
// The decisions of the process probes, over the codes and bytes the Windows calls return.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "desktop/desktop.hpp"

namespace corvella {

inline constexpr std::uint32_t kEAccessDenied = 0x80070005;
inline constexpr std::uint32_t kEInvalidArg = 0x80070057;
inline constexpr std::uint32_t kStatusAccessDenied = 0xC0000022;
inline constexpr std::uint32_t kStatusProcessIsTerminating = 0xC000010A;
inline constexpr std::uint32_t kStatusBufferTooSmall = 0xC0000023;
inline constexpr std::uint32_t kStatusInfoLengthMismatch = 0xC0000004;
inline constexpr std::uint32_t kStillActive = 259;
inline constexpr std::uint32_t kFacilityNtBit = 0x10000000;

// A last-error code as an HRESULT: c > 0 gives 0x80070000 | (c & 0xFFFF); 0 and codes that
// are negative as 32-bit numbers are kept (0 stands for message id 0).
std::uint32_t hresult_from_last_error(std::uint32_t code);

// "NTSTATUS 0xc0000005": the word, a blank, 0x and eight lower-case hex digits.
std::string ntstatus_text(std::uint32_t status);

// Removes trailing tab, line feed, vertical tab, form feed, carriage return and space (what
// FormatMessageW leaves after a system message).
std::string_view trim_message_end(std::string_view message);

// OpenProcess failed with this HRESULT: no handle, so no exit-code test.
ProbeError classify_open_failure(std::uint32_t hresult, std::string message);
// A call on an open process failed with this HRESULT; `exit_code` is what GetExitCodeProcess
// gave (none when it failed).
ProbeError classify_process_error(std::uint32_t hresult, std::optional<std::uint32_t> exit_code,
                                  std::string message);
// NtQueryInformationProcess answered a negative status.
ProbeError classify_ntstatus(std::uint32_t status, std::optional<std::uint32_t> exit_code);
// Whether GetExitCodeProcess's answer says the process has ended.
inline bool has_exited(std::optional<std::uint32_t> exit_code) {
  return exit_code && *exit_code != kStillActive;
}

// A current directory as the process keeps it, made comparable: one trailing backslash is
// removed, except from a drive root such as "C:\".
std::string trim_cwd(std::string cwd);

// An AppUserModelID as read from a window's property store: trimmed of Unicode white space at
// both ends; none when nothing is left.
std::optional<std::string> app_id_from_text(std::string_view decoded);

// The ProcessCommandLineInformation buffer: a UNICODE_STRING (Length, MaximumLength, 4 bytes
// of alignment, Buffer) whose text lies in the same buffer, which starts at `base_address` in
// this process. Length 0 or a null pointer give the empty text. A pointer or length that
// leaves the buffer is not followed: only the units inside the buffer are read.
std::string command_line_from_buffer(std::span<const std::byte> buffer, std::uint64_t base_address);

// The fields of another 64-bit process that the current-directory and command-line probes read.
inline constexpr std::size_t kPebAddressOffset = 8;  // in PROCESS_BASIC_INFORMATION
inline constexpr std::size_t kBasicInformationSize = 48;
inline constexpr std::uint64_t kProcessParametersOffset = 0x20;  // in the PEB
inline constexpr std::uint64_t kCurrentDirectoryOffset = 0x38;   // in the process parameters
inline constexpr std::uint64_t kCommandLineOffset = 0x70;        // in the process parameters

struct UnicodeStringFacts {
  std::uint16_t length_bytes = 0;
  std::uint64_t buffer = 0;
};
// Reads the 16 bytes of a 64-bit UNICODE_STRING.
UnicodeStringFacts parse_unicode_string(std::span<const std::byte, 16> bytes);
std::uint64_t read_u64(std::span<const std::byte> bytes, std::size_t offset);

}  // namespace corvella
