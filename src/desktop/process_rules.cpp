/*
 * Turns error codes and raw bytes from process probes into ProbeErrors and text, without making
 * system calls. The classifiers test for access denied first, then for a process that has gone,
 * and fall back to a text otherwise. The byte readers copy with memcpy, so the input needs no
 * alignment.
 */
#include "desktop/process_rules.hpp"

#include <fmt/format.h>

#include <cstring>

#include "base/text.hpp"

namespace corvella {

std::uint32_t hresult_from_last_error(std::uint32_t code) {
  // Code 5 becomes 0x80070005, which is kEAccessDenied; the classifiers compare against this
  // converted form, so convert before calling them.
  if (static_cast<std::int32_t>(code) <= 0) return code;
  return 0x80070000u | (code & 0xFFFFu);
}

// The width of 10 includes the "0x", which leaves eight digits: 5 prints as 0x00000005.
std::string ntstatus_text(std::uint32_t status) { return fmt::format("NTSTATUS {:#010x}", status); }

std::string_view trim_message_end(std::string_view message) {
  const auto end = message.find_last_not_of("\t\n\v\f\r ");
  return end == std::string_view::npos ? std::string_view{} : message.substr(0, end + 1);
}

ProbeError classify_open_failure(std::uint32_t hresult, std::string message) {
  if (hresult == kEAccessDenied) return ProbeError::access_denied();
  // OpenProcess reports an invalid parameter for a process id that does not exist.
  if (hresult == kEInvalidArg) return ProbeError::gone();
  return ProbeError::other(std::move(message));
}

ProbeError classify_process_error(std::uint32_t hresult, std::optional<std::uint32_t> exit_code,
                                  std::string message) {
  // Access denied wins even when the exit code shows that the process has ended.
  if (hresult == kEAccessDenied) return ProbeError::access_denied();
  if (has_exited(exit_code)) return ProbeError::gone();
  return ProbeError::other(std::move(message));
}

ProbeError classify_ntstatus(std::uint32_t status, std::optional<std::uint32_t> exit_code) {
  if (status == kStatusAccessDenied) return ProbeError::access_denied();
  if (status == kStatusProcessIsTerminating) return ProbeError::gone();
  if (has_exited(exit_code)) return ProbeError::gone();
  return ProbeError::other(ntstatus_text(status));
}

std::string trim_cwd(std::string cwd) {
  const bool drive_root = cwd.size() == 3 && cwd[1] == ':';
  // "C:\Users\" becomes "C:\Users", while "C:\" keeps its backslash; without it "C:" would mean
  // the drive's current directory.
  if (!cwd.empty() && cwd.back() == '\\' && !drive_root) cwd.pop_back();
  return cwd;
}

std::optional<std::string> app_id_from_text(std::string_view decoded) {
  const std::string_view trimmed = trim_white_space(decoded);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::uint64_t read_u64(std::span<const std::byte> bytes, std::size_t offset) {
  std::uint64_t v = 0;
  // A read past the end gives 0, which callers cannot tell from a stored 0.
  if (offset + 8 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 8);
  return v;
}

UnicodeStringFacts parse_unicode_string(std::span<const std::byte, 16> bytes) {
  UnicodeStringFacts u;
  std::memcpy(&u.length_bytes, bytes.data(), 2);
  // The pointer starts at byte 8; bytes 2 to 7 hold the maximum length and padding and are
  // skipped.
  std::memcpy(&u.buffer, bytes.data() + 8, 8);
  return u;
}

std::string command_line_from_buffer(std::span<const std::byte> buffer,
                                     std::uint64_t base_address) {
  if (buffer.size() < 16) return {};
  const UnicodeStringFacts u = parse_unicode_string(buffer.first<16>());
  if (u.length_bytes == 0 || u.buffer == 0) return {};
  // The lower bound is tested first, because the unsigned subtraction would wrap for a smaller
  // pointer.
  if (u.buffer < base_address || u.buffer - base_address >= buffer.size()) return {};
  const std::size_t offset = u.buffer - base_address;
  std::size_t units = u.length_bytes / 2;
  // Limits the count to whole units inside the buffer: with 40 bytes, offset 16 and length 100, 50
  // units become 12.
  units = std::min(units, (buffer.size() - offset) / 2);
  std::u16string text(units, u'\0');
  std::memcpy(text.data(), buffer.data() + offset, units * 2);
  return utf16_to_utf8(text);
}

}  // namespace corvella
