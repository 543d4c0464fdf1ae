// A local process that is not the page against the bridge, before it has shown a token: eight
// silent page sockets, one 16 MiB first message without a token and 1,000 idle HTTP
// connections, all held open. Then the real page connects and makes one call. Prints how
// long the page took from its connection to its answer, and how much the bridge's process
// grew (targets: a call within a few milliseconds; growth under a few MiB).
//
// The bridge runs in a child process of its own, so that its memory is the program's and
// not the attacker's. A plain timing program (one scenario, not a Google Benchmark loop):
//
//   scripts/bench bridge_flood

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bridge/bridge.hpp"
#include "runtime/beast.hpp"
#include "runtime/main_thread.hpp"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

const std::string kToken(64, 'c');
constexpr int kSilentSockets = 8;
constexpr int kIdleConnections = 1000;

class Echo final : public corvella::bridge::CommandHandler {
 public:
  void invoke(std::string_view, std::string_view args, corvella::bridge::Reply reply) override {
    reply.ok(std::string(args));
  }
};

// The child: the bridge with a main thread of its own, until it is killed. Writes its port.
[[noreturn]] void serve(int port_pipe) {
  using namespace corvella;
  runtime::TaskQueue main;
  Echo echo;
  config::StaticAssetTable assets({});
  bridge::BridgeOptions options;
  options.assets = &assets;
  options.main = &main;
  options.commands = &echo;
  options.token = kToken;
  auto started = bridge::Bridge::start(std::move(options));
  std::uint16_t port = started.ok() ? (*started)->port() : 0;
  if (write(port_pipe, &port, sizeof(port)) != sizeof(port)) _exit(1);
  close(port_pipe);
  if (port == 0) _exit(1);
  main.run();
  _exit(0);
}

// VmRSS or VmHWM of a process, in KiB.
long status_kib(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

struct Socket {
  net::io_context io;
  websocket::stream<tcp::socket> ws{io};
};

// A page socket with the page's Origin; nullptr when the upgrade is refused.
std::unique_ptr<Socket> upgrade(std::uint16_t port) {
  auto s = std::make_unique<Socket>();
  const std::string host = "127.0.0.1:" + std::to_string(port);
  beast::error_code ec;
  s->ws.next_layer().connect({net::ip::make_address("127.0.0.1"), port}, ec);
  if (ec) return nullptr;
  s->ws.next_layer().set_option(tcp::no_delay(true), ec);  // as the browser does
  s->ws.set_option(websocket::stream_base::decorator(
      [host](websocket::request_type& r) { r.set(http::field::origin, "http://" + host); }));
  s->ws.handshake(host, "/bridge", ec);
  if (ec) return nullptr;
  return s;
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  // Every connection is a descriptor on this side too.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return 1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    serve(pipe_ends[1]);
  }
  close(pipe_ends[1]);
  std::uint16_t port = 0;
  if (read(pipe_ends[0], &port, sizeof(port)) != sizeof(port) || port == 0) {
    std::fprintf(stderr, "the bridge did not start\n");
    return 1;
  }
  // Made before the first figure is taken, and in this process: not the bridge's memory.
  std::string flood = "{\"token\":[";
  while (flood.size() < 16 * 1024 * 1024 - 4) flood += "0,";
  flood += "0]}";
  const long rss_before = status_kib(child, "VmRSS");

  auto flooder = upgrade(port);
  std::thread flooding([&] {
    beast::error_code ec;
    if (flooder) flooder->ws.write(net::buffer(flood), ec);
  });
  std::vector<std::unique_ptr<Socket>> silent;
  for (int i = 0; i < kSilentSockets; ++i) {
    if (auto s = upgrade(port)) silent.push_back(std::move(s));
  }
  net::io_context idle_io;
  std::vector<tcp::socket> idle;
  for (int i = 0; i < kIdleConnections; ++i) {
    tcp::socket s(idle_io);
    beast::error_code ec;
    s.connect({net::ip::make_address("127.0.0.1"), port}, ec);
    if (!ec) idle.push_back(std::move(s));
  }
  const long rss_flooded = status_kib(child, "VmRSS");

  // The real page: upgrades (again, while it is refused), shows its token, makes one call.
  const auto start = Clock::now();
  int refused = 0;
  std::unique_ptr<Socket> page;
  std::string answer;
  while (Clock::now() - start < std::chrono::seconds(90)) {
    page = upgrade(port);
    if (!page) {
      ++refused;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    beast::error_code ec;
    page->ws.write(net::buffer("{\"token\":\"" + kToken + "\"}"), ec);
    if (!ec) page->ws.write(net::buffer(std::string(R"({"id":1,"invoke":"echo","args":7})")), ec);
    beast::flat_buffer b;
    if (!ec) page->ws.read(b, ec);
    if (!ec) {
      answer = beast::buffers_to_string(b.data());
      break;
    }
    ++refused;
  }
  const double call_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const long rss_after = status_kib(child, "VmRSS");
  const long rss_peak = status_kib(child, "VmHWM");

  std::printf("connections held: %zu silent page sockets, %s, %zu idle HTTP connections\n",
              silent.size(), flooder ? "one 16 MiB tokenless message" : "no flood socket",
              idle.size());
  if (answer == R"({"id":1,"ok":7})") {
    std::printf("page's call answered after %.1f ms (%d refused attempts); target: a few ms\n",
                call_ms, refused);
  } else {
    std::printf("page's call NOT answered within %.0f ms (%d refused attempts)\n", call_ms,
                refused);
  }
  std::printf(
      "bridge resident memory: %.1f MiB before, %.1f MiB flooded, %.1f MiB after the call, "
      "peak %.1f MiB; growth %.1f MiB (target: under a few MiB)\n",
      rss_before / 1024.0, rss_flooded / 1024.0, rss_after / 1024.0, rss_peak / 1024.0,
      (std::max(rss_after, rss_peak) - rss_before) / 1024.0);

  // Gone with the bridge, the flood's write fails and its thread ends.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  flooding.join();
  return answer == R"({"id":1,"ok":7})" ? 0 : 1;
}
