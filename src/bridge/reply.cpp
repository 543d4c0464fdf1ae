/*
 * Implements Reply as a shared state around one sink, with ok and err both going through
 * operator().
 */
#include <atomic>

#include "bridge/command_handler.hpp"

namespace corvella::bridge {

struct Reply::State {
  Sink sink;
  std::atomic<bool> answered{false};
};

Reply::Reply(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

void Reply::operator()(Result<std::string> answer) const {
  // The exchange lets just one caller see false, so copies racing on several threads cannot both
  // reach the sink.
  if (state_->answered.exchange(true)) return;
  if (state_->sink) state_->sink(std::move(answer));
}

void Reply::ok(std::string compact_json) const {
  (*this)(Result<std::string>(std::move(compact_json)));
}

void Reply::err(std::string message) const {
  (*this)(Result<std::string>(fail(std::move(message))));
}

}  // namespace corvella::bridge
