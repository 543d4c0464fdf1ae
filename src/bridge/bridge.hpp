#pragma once
// The page bridge: serves the embedded page and carries its commands and events over one
// WebSocket per page, on 127.0.0.1 only. See README.md for the checks every request passes.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "bridge/command_handler.hpp"
#include "config/assets.hpp"
#include "runtime/main_thread.hpp"

namespace corvella::bridge {

struct BridgeOptions {
  const config::AssetTable* assets = nullptr;  // required
  runtime::MainThread* main = nullptr;         // required: calls are delivered there
  CommandHandler* commands = nullptr;          // required
  Picker* picker = nullptr;                    // optional: picks answer null without one
  PageObserver* pages = nullptr;               // optional
  std::uint16_t port = 0;                      // 0: the system picks one
  std::string token;                           // empty: a fresh random token (tests set one)

  // Until a page socket has shown the token, any local process may be at its other end: its
  // one message may hold this many bytes (more closes it with 4401), it must come within
  // `token_timeout` (else 4401), and such sockets have places of their own, not the pages':
  // a new one beyond `max_pending_sockets` closes the oldest.
  std::size_t max_token_message = 1024;
  std::chrono::milliseconds token_timeout = std::chrono::seconds(5);
  std::size_t max_pending_sockets = 4;
  // A socket that has not finished its close handshake by then is cut.
  std::chrono::milliseconds close_timeout = std::chrono::seconds(2);
  // HTTP connections: a new one beyond `max_http_connections` closes the oldest, and one
  // whose next request has not come within `http_idle_timeout` is closed.
  std::size_t max_http_connections = 32;
  std::chrono::milliseconds http_idle_timeout = std::chrono::seconds(5);
};

class Bridge {
 public:
  // Listens at once; the socket thread runs until the Bridge is destroyed.
  static Result<std::unique_ptr<Bridge>> start(BridgeOptions options);
  virtual ~Bridge() = default;

  virtual std::uint16_t port() const = 0;
  // "http://127.0.0.1:{port}/#{token}": what the page's window opens. Never print it.
  virtual std::string page_address() const = 0;
  // Sends {"event":name,"payload":payload_json} to every open page; any thread.
  virtual void emit(std::string_view name, std::string_view payload_json) = 0;
  // Page sockets that passed the token check and are still open.
  virtual std::size_t open_pages() const = 0;
  // The program ends on purpose: every open page gets {"event":"quit","payload":null} and then
  // a close with 1001 (going away) once all that was queued for it is written, so that it
  // closes its window instead of looking alive. New sockets are refused from then on. Waits
  // until the pages have closed their sockets, for at most `wait`. Not on the bridge's thread.
  virtual void close_pages(std::chrono::milliseconds wait) = 0;
};

inline constexpr std::string_view kQuitEvent = "quit";

// 32 bytes from the system's cryptographic generator, as 64 lower-case hex digits.
Result<std::string> make_token();
// Equal length and equal bytes, in time that depends only on the lengths.
bool same_token(std::string_view a, std::string_view b);

}  // namespace corvella::bridge
