#pragma once
// What the page bridge delivers to. The bridge reads a call from the page's socket, posts it
// to the main thread and hands it to the CommandHandler there; the handler answers through
// the Reply from whichever thread the command ends on.
//
//   void invoke(std::string_view name, std::string_view args, Reply reply) override {
//     if (name == "app_info") return reply.ok(R"({"version":"0.1.0"})");
//     runtime.spawn([reply, a = std::string(args)] { reply(run_capture(a)); });
//   }

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace corvella::bridge {

// The answer to one call of the page. Cheap to copy, safe to use from any thread. Only the
// first answer counts; a later one, and any answer for a page whose socket has closed, is
// dropped. A Reply that is destroyed without an answer leaves the page's call waiting, so
// every path of a command must answer.
class Reply {
 public:
  // Gets the compact JSON text of a success, or the message of a failure.
  using Sink = std::function<void(Result<std::string>)>;
  explicit Reply(Sink sink);

  // `compact_json` is spliced into the answer as it stands: it must be one JSON value.
  void ok(std::string compact_json) const;
  void err(std::string message) const;
  void operator()(Result<std::string> answer) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The answer to a call whose name no command has.
inline std::string command_not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

class CommandHandler {
 public:
  virtual ~CommandHandler() = default;
  // Runs on the main thread. `args_json` is the call's "args" member as JSON text, "{}" when
  // the call had none. A name that no command has answers "Command {} not found".
  virtual void invoke(std::string_view command, std::string_view args_json, Reply reply) = 0;
};

// The page's file and folder picker ("Browse").
struct PickFilter {
  std::string name;                     // "Programs"
  std::vector<std::string> extensions;  // {"exe"}, without dots
  friend bool operator==(const PickFilter&, const PickFilter&) = default;
};
struct PickRequest {
  bool folder = false;
  std::vector<PickFilter> filters;
  friend bool operator==(const PickRequest&, const PickRequest&) = default;
};

// The chosen path; nothing when the user cancelled; the error's text when the picker failed.
using PickAnswer = Result<std::optional<std::string>>;

class Picker {
 public:
  virtual ~Picker() = default;
  // Runs on the main thread; `done` gets the answer once.
  virtual void pick(const PickRequest& request, std::function<void(PickAnswer)> done) = 0;
};

// Told on the main thread when the page's window opens and closes: the window counts as open
// while at least one page socket has passed its token check.
class PageObserver {
 public:
  virtual ~PageObserver() = default;
  virtual void page_opened() {}
  virtual void last_page_closed() {}
};

}  // namespace corvella::bridge
