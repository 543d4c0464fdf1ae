#pragma once
// The one two-call buffer loop: APIs that fill a caller's UTF-16 buffer and say, in their own
// way, that it was too small. Each caller turns its API's answer into a Fill.

#include <cstddef>
#include <optional>
#include <string>

namespace corvella::win {

struct Fill {
  enum Status { Done, TooSmall, Failed } status = Failed;
  std::size_t length =
      0;  // Done: units written (without NUL); TooSmall: units needed, 0 if unknown
};

// Calls fill(buffer, capacity) with a growing buffer until it is Done (the text), Failed or
// the capacity would pass max_units (none). Each round at least doubles the capacity.
template <class F>
std::optional<std::wstring> read_growing(F&& fill, std::size_t initial_units = 260,
                                         std::size_t max_units = 32768) {
  std::wstring buffer(initial_units == 0 ? 1 : initial_units, L'\0');
  for (;;) {
    const Fill r = fill(buffer.data(), buffer.size());
    if (r.status == Fill::Failed) return std::nullopt;
    if (r.status == Fill::Done) {
      if (r.length > buffer.size()) return std::nullopt;
      buffer.resize(r.length);
      return buffer;
    }
    if (buffer.size() >= max_units) return std::nullopt;
    std::size_t next = buffer.size() * 2;
    if (r.length + 1 > next) next = r.length + 1;
    if (next > max_units) next = max_units;
    buffer.assign(next, L'\0');
  }
}

}  // namespace corvella::win
