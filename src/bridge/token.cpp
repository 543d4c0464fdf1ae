/*
 * Makes the bridge's token from the system's random generator and compares tokens. _CRT_RAND_S
 * must be defined before stdlib.h is included, or rand_s is not declared.
 */
#if defined(_WIN32)
#define _CRT_RAND_S  // rand_s: the C run-time's face of the system's cryptographic generator
#include <stdlib.h>
#else
#include <sys/random.h>
#endif

#include <array>
#include <cstdint>

#include "bridge/bridge.hpp"

namespace corvella::bridge {

Result<std::string> make_token() {
  std::array<std::uint8_t, 32> bytes{};
#if defined(_WIN32)
  // Each rand_s call gives 32 bits, cut into four bytes, so the array's size must stay a multiple
  // of 4.
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    unsigned int word = 0;
    if (rand_s(&word) != 0) return fail("the system's random generator failed");
    for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
#else
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked for.
  while (filled < bytes.size()) {
    ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n <= 0) return fail("the system's random generator failed");
    filled += static_cast<std::size_t>(n);
  }
#endif
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  token.reserve(64);
  for (std::uint8_t b : bytes) {
    // High half first: 0xAF becomes "af".
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 15]);
  }
  return token;
}

bool same_token(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Gathers the differences over the whole length instead of stopping at the first one; volatile
  // keeps each step in place.
  volatile unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

}  // namespace corvella::bridge
