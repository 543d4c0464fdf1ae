// The bridge end to end on a real loopback socket, with a Beast client standing in for the
// page and a queue standing in for the main thread's message loop.

#include "bridge/bridge.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

#ifndef _WIN32
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#endif

#include "bridge/message.hpp"
#include "runtime/beast.hpp"

namespace corvella::bridge {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

const std::string kToken(64, 'a');
const std::string kTokenMessage = R"({"token":")" + kToken + R"("})";

// Runs one asynchronous operation of a client, started by `start` with the handler it is
// given, for at most 10 s: its error, or timed_out after cancelling it.
template <class Start>
beast::error_code within(net::io_context& io, tcp::socket& socket, Start start) {
  beast::error_code result = net::error::timed_out;
  bool done = false;
  start([&](beast::error_code ec, auto&&...) {
    result = ec;
    done = true;
  });
  io.restart();
  io.run_for(10s);
  if (!done) {
    socket.cancel();
    io.restart();
    io.run();
    result = net::error::timed_out;
  }
  return result;
}

std::string to_string(beast::string_view s) { return std::string(s.data(), s.size()); }

// Commands of the test table: "echo" answers its args, "fail" fails, "hold" keeps its reply
// for the test to answer later, "release" answers every held reply after its own.
class TestCommands final : public CommandHandler {
 public:
  void invoke(std::string_view command, std::string_view args, Reply reply) override {
    std::lock_guard lock(mutex_);
    on_main = std::this_thread::get_id();
    ++calls;
    if (command == "echo") return reply.ok(std::string(args));
    if (command == "fail") return reply.err("Workspace 'x' not found");
    if (command == "hold") return held.push_back(reply);
    if (command == "release") {
      reply.ok("\"released\"");
      for (auto& r : held) r.ok("\"held\"");
      held.clear();
      return;
    }
    reply.err(command_not_found(command));
  }
  std::mutex mutex_;
  std::vector<Reply> held;
  std::thread::id on_main;
  std::atomic<int> calls = 0;
};

// Folders are cancelled, a filter named "Broken" fails as a dialog that cannot be made would,
// and every other pick chooses one program.
class TestPicker final : public Picker {
 public:
  void pick(const PickRequest& r, std::function<void(PickAnswer)> done) override {
    last = r;
    if (r.folder) return done(std::optional<std::string>());
    if (!r.filters.empty() && r.filters[0].name == "Broken") {
      return done(fail("Class not registered (os error 2147746132)"));
    }
    done(std::optional<std::string>("C:\\Tools\\a.exe"));
  }
  PickRequest last;
};

// The main thread's queue, whose next post can be made to throw as an allocation would.
class FlakyMain final : public runtime::MainThread {
 public:
  explicit FlakyMain(runtime::TaskQueue& queue) : queue_(queue) {}
  bool post(std::function<void()> task) override {
    if (throw_next.exchange(false)) throw std::bad_alloc();
    return queue_.post(std::move(task));
  }
  std::atomic<bool> throw_next{false};

 private:
  runtime::TaskQueue& queue_;
};

// The test's files, and one path whose lookup throws as an allocation would.
class FlakyAssets final : public config::AssetTable {
 public:
  explicit FlakyAssets(const config::AssetTable& real) : real_(real) {}
  const config::Asset* find(std::string_view path) const override {
    if (path == "/out-of-memory") throw std::bad_alloc();
    return real_.find(path);
  }

 private:
  const config::AssetTable& real_;
};

class Pages final : public PageObserver {
 public:
  void page_opened() override { ++opened; }
  void last_page_closed() override { ++closed; }
  std::atomic<int> opened = 0, closed = 0;
};

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    index_ = "<!doctype html><title>Corvella</title>" + std::string(2000, ' ');
    packed_ = config::gzip(index_);
    assets_ = std::make_unique<config::StaticAssetTable>(std::vector<config::Asset>{
        {"/index.html",
         "text/html",
         "gzip",
         {reinterpret_cast<const unsigned char*>(packed_.data()), packed_.size()},
         index_.size()},
        {"/assets/mark.png",
         "image/png",
         "",
         {reinterpret_cast<const unsigned char*>(png_.data()), png_.size()},
         png_.size()},
    });
    flaky_assets_ = std::make_unique<FlakyAssets>(*assets_);
    main_thread_ = std::thread([this] {
      main_id_ = std::this_thread::get_id();
      main_.run();
    });
    restart([](BridgeOptions&) {});
  }
  // A bridge with the test's options, changed by `change`, in place of the one running.
  void restart(const std::function<void(BridgeOptions&)>& change) {
    bridge_.reset();
    BridgeOptions o;
    o.assets = flaky_assets_.get();
    o.main = &flaky_main_;
    o.commands = &commands_;
    o.picker = &picker_;
    o.pages = &pages_;
    o.token = kToken;
    o.token_timeout = std::chrono::milliseconds(300);
    change(o);
    auto b = Bridge::start(std::move(o));
    ASSERT_TRUE(b.ok()) << b.error().message;
    bridge_ = std::move(*b);
    host_ = "127.0.0.1:" + std::to_string(bridge_->port());
  }
  void TearDown() override {
    bridge_.reset();
    main_.quit();
    main_thread_.join();
  }

  // Whether the program closes this connection within 10 s without answering on it.
  bool closed_by_program(tcp::socket& s) {
    char byte;
    auto& io = static_cast<net::io_context&>(s.get_executor().context());
    const beast::error_code ec = within(
        io, s, [&](auto handler) { s.async_read_some(net::buffer(&byte, 1), std::move(handler)); });
    return ec == net::error::eof || ec == net::error::connection_reset;
  }

  http::response<http::string_body> get(std::string target,
                                        std::vector<std::pair<std::string, std::string>> headers,
                                        http::verb verb = http::verb::get) {
    net::io_context io;
    tcp::socket s(io);
    s.connect({net::ip::make_address("127.0.0.1"), bridge_->port()});
    http::request<http::string_body> req(verb, target, 11);
    for (auto& [k, v] : headers) req.set(k, v);
    http::write(s, req);
    beast::flat_buffer buf;
    http::response<http::string_body> res;
    http::read(s, buf, res);
    return res;
  }

  struct Client {
    net::io_context io;
    websocket::stream<tcp::socket> ws{io};
    // The next message; empty when none came within 10 s.
    std::string read() {
      beast::flat_buffer b;
      const beast::error_code ec =
          within(io, ws.next_layer(), [&](auto handler) { ws.async_read(b, std::move(handler)); });
      return ec ? std::string() : beast::buffers_to_string(b.data());
    }
    void send(std::string_view text) { ws.write(net::buffer(text)); }
    // The close code the program sent, reading until the socket ends; -1 when it did not end
    // within 10 s.
    int close_code() {
      beast::flat_buffer b;
      beast::error_code ec;
      while (!ec) {
        ec = within(io, ws.next_layer(),
                    [&](auto handler) { ws.async_read(b, std::move(handler)); });
      }
      return ec == net::error::timed_out ? -1 : ws.reason().code;
    }
  };

  std::unique_ptr<Client> connect(std::string origin, bool send_token = true) {
    auto c = std::make_unique<Client>();
    c->ws.next_layer().connect({net::ip::make_address("127.0.0.1"), bridge_->port()});
    c->ws.set_option(websocket::stream_base::decorator([origin](websocket::request_type& r) {
      if (!origin.empty()) r.set(http::field::origin, origin);
    }));
    c->ws.handshake(host_, "/bridge");
    if (send_token) c->send(kTokenMessage);
    return c;
  }
  std::string origin() const { return "http://" + host_; }
  // One call of `c`, answered: its token was taken and it is served.
  static void expect_served(Client& c, int id) {
    const std::string n = std::to_string(id);
    c.send(R"({"id":)" + n + R"(,"invoke":"echo","args":)" + n + "}");
    EXPECT_EQ(c.read(), R"({"id":)" + n + R"(,"ok":)" + n + "}");
  }

  std::string index_, packed_, png_ = std::string("\x89PNG\r\n\x1a\nrest", 12);
  std::unique_ptr<config::StaticAssetTable> assets_;
  std::unique_ptr<FlakyAssets> flaky_assets_;
  runtime::TaskQueue main_;
  FlakyMain flaky_main_{main_};
  std::thread main_thread_;
  std::thread::id main_id_;
  TestCommands commands_;
  TestPicker picker_;
  Pages pages_;
  std::unique_ptr<Bridge> bridge_;
  std::string host_;
};

TEST_F(BridgeTest, ACallIsDeliveredOnTheMainThreadAndAnswered) {
  auto c = connect(origin());
  c->send(R"({"id":1,"invoke":"echo","args":{"name":"R&D \"x\"","n":[1,2.5e3]}})");
  EXPECT_EQ(c->read(), R"({"id":1,"ok":{"name":"R&D \"x\"","n":[1,2.5e3]}})");
  EXPECT_EQ(commands_.on_main, main_id_);
  c->send(R"({"id":2,"invoke":"echo"})");
  EXPECT_EQ(c->read(), R"({"id":2,"ok":{}})");
  c->send(R"({"id":3,"invoke":"fail","args":{}})");
  EXPECT_EQ(c->read(), R"({"id":3,"err":"Workspace 'x' not found"})");
  c->send(R"({"id":4,"invoke":"nope","args":{}})");
  EXPECT_EQ(c->read(), R"({"id":4,"err":"Command nope not found"})");
}

#ifdef _WIN32
// This process's socket that listens on `port`, found among its handles; INVALID_SOCKET when
// there is none.
SOCKET listening_socket(std::uint16_t port) {
  for (std::uintptr_t h = 4; h < 65536; h += 4) {
    const SOCKET s = static_cast<SOCKET>(h);
    sockaddr_in local{}, peer{};
    int n = sizeof(local), m = sizeof(peer);
    if (getsockname(s, reinterpret_cast<sockaddr*>(&local), &n) != 0 ||
        local.sin_family != AF_INET || ntohs(local.sin_port) != port ||
        getpeername(s, reinterpret_cast<sockaddr*>(&peer), &m) == 0) {
      continue;
    }
    return s;
  }
  return INVALID_SOCKET;
}

// On Windows a socket with SO_REUSEADDR may take a port that another one listens on, and then
// receive its connections, unless that one is bound exclusively.
TEST_F(BridgeTest, TheListeningSocketIsBoundExclusively) {
  const SOCKET s = listening_socket(bridge_->port());
  ASSERT_NE(s, INVALID_SOCKET);
  BOOL exclusive = FALSE;
  int size = sizeof(exclusive);
  ASSERT_EQ(
      getsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<char*>(&exclusive), &size), 0)
      << WSAGetLastError();
  EXPECT_TRUE(exclusive);
}
#endif

#ifndef _WIN32
// The program's end of a loopback connection, found among this process's descriptors by its
// two ports; -1 when there is none.
int accepted_socket(std::uint16_t server_port, std::uint16_t client_port) {
  for (int fd = 0; fd < 4096; ++fd) {
    sockaddr_in local{}, peer{};
    socklen_t n = sizeof(local), m = sizeof(peer);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &n) != 0 ||
        local.sin_family != AF_INET ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &m) != 0) {
      continue;
    }
    if (ntohs(local.sin_port) == server_port && ntohs(peer.sin_port) == client_port) return fd;
  }
  return -1;
}

// A large answer is written at once instead of waiting out Nagle's delay.
TEST_F(BridgeTest, AcceptedSocketsSendWithoutDelay) {
  auto c = connect(origin());
  c->send(R"({"id":1,"invoke":"echo","args":{}})");
  ASSERT_EQ(c->read(), R"({"id":1,"ok":{}})");
  const int fd = accepted_socket(bridge_->port(), c->ws.next_layer().local_endpoint().port());
  ASSERT_GE(fd, 0);
  int on = 0;
  socklen_t size = sizeof(on);
  ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &size), 0);
  EXPECT_NE(on, 0);
}
#endif

// A large answer goes out as one frame, so one write: in 4 KiB fragments a list of a few
// hundred workspaces was some 300 writes, each a round trip into Wine's server.
TEST_F(BridgeTest, ALargeAnswerIsOneFrame) {
  auto c = connect(origin());
  const std::string args = "\"" + std::string(1 << 20, 'x') + "\"";
  c->send(R"({"id":1,"invoke":"echo","args":)" + args + "}");
  const std::uint64_t size = std::string_view(R"({"id":1,"ok":})").size() + args.size();
  // The frame header as it is on the wire: FIN and text, no mask, a 64-bit length.
  unsigned char header[10];
  net::read(c->ws.next_layer(), net::buffer(header));
  EXPECT_EQ(header[0], 0x81);
  EXPECT_EQ(header[1], 127);
  std::uint64_t length = 0;
  for (int i = 2; i < 10; ++i) length = length << 8 | header[i];
  EXPECT_EQ(length, size);
}

TEST_F(BridgeTest, UnreadableMessagesAreAnsweredWithAnError) {
  struct Case {
    std::string_view name, message, id;
  };
  const Case cases[] = {
      {"not an object", "[1]", "null"},
      {"no id", R"({"invoke":"echo"})", "null"},
      {"fractional id", R"({"id":1.5,"invoke":"echo"})", "null"},
      {"neither invoke nor pick", R"({"id":6})", "6"},
      {"command not a name", R"({"id":7,"invoke":3})", "7"},
      {"bad pick", R"({"id":8,"pick":{"folder":"yes"}})", "8"},
  };
  auto c = connect(origin());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c->send(k.message);
    std::string answer = c->read();
    EXPECT_EQ(answer.rfind("{\"id\":" + std::string(k.id) + ",\"err\":\"Invalid message", 0), 0u)
        << answer;
  }
  EXPECT_EQ(commands_.calls, 0);
}

// No call can be matched to an answer: the socket closes, which fails every call of the page
// at once instead of leaving one waiting for an answer that never comes.
TEST_F(BridgeTest, AMessageThatIsNotJsonClosesTheSocketWith1007) {
  for (std::string_view message : {"hello", R"({"id":5,"invoke":"echo","args":{"a":}})"}) {
    SCOPED_TRACE(message);
    auto c = connect(origin());
    c->send(message);
    EXPECT_EQ(c->close_code(), 1007);
  }
  EXPECT_EQ(commands_.calls, 0);
}

TEST_F(BridgeTest, AWrongTokenClosesWith4401AndRunsNothing) {
  struct Case {
    std::string_view name;
    std::string first;
  };
  const Case cases[] = {
      {"wrong token", R"({"token":"bbbb"})"},
      {"one digit off", R"({"token":")" + std::string(63, 'a') + R"(b"})"},
      {"a call first", R"({"id":1,"invoke":"echo","args":{}})"},
      {"not json", "token"},
      {"the token in a message over 1 KiB",
       kTokenMessage + std::string(1025 - kTokenMessage.size(), ' ')},
      {"a call beside the token", R"({"token":")" + kToken + R"(","id":1,"invoke":"echo"})"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = connect(origin(), false);
    c->send(k.first);
    EXPECT_EQ(c->close_code(), 4401);
  }
  EXPECT_EQ(commands_.calls, 0);
  EXPECT_EQ(pages_.opened, 0);
}

TEST_F(BridgeTest, TheTokenMessageMayFillItsLimit) {
  auto c = connect(origin(), false);
  c->send(kTokenMessage + std::string(1024 - kTokenMessage.size(), ' '));
  c->send(R"({"id":1,"invoke":"echo","args":1})");
  EXPECT_EQ(c->read(), R"({"id":1,"ok":1})");
}

TEST_F(BridgeTest, ASocketThatNeverSendsItsTokenIsClosedWith4401) {
  auto silent = connect(origin(), false);
  EXPECT_EQ(silent->close_code(), 4401);
  // One that did send it stays open past the deadline.
  auto page = connect(origin());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  page->send(R"({"id":1,"invoke":"echo","args":2})");
  EXPECT_EQ(page->read(), R"({"id":1,"ok":2})");
}

TEST_F(BridgeTest, OverlappingCallsAreAnsweredInAnyOrder) {
  auto c = connect(origin());
  c->send(R"({"id":1,"invoke":"hold","args":{}})");
  c->send(R"({"id":2,"invoke":"release","args":{}})");
  EXPECT_EQ(c->read(), R"({"id":2,"ok":"released"})");
  EXPECT_EQ(c->read(), R"({"id":1,"ok":"held"})");
}

TEST_F(BridgeTest, AnAnswerForAClosedSocketIsDropped) {
  auto first = connect(origin());
  first->send(R"({"id":1,"invoke":"hold","args":{}})");
  ASSERT_TRUE(main_.post([] {}));
  // Wait until the call is held, then close the page.
  for (int i = 0; i < 1000 && commands_.calls == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(commands_.calls, 1);
  first->ws.close(websocket::close_code::normal);
  first.reset();
  auto second = connect(origin());
  second->send(R"({"id":9,"invoke":"release","args":{}})");
  // The held answer was for the closed page: the new one sees only its own.
  EXPECT_EQ(second->read(), R"({"id":9,"ok":"released"})");
  second->send(R"({"id":10,"invoke":"echo","args":1})");
  EXPECT_EQ(second->read(), R"({"id":10,"ok":1})");
}

TEST_F(BridgeTest, AMessageOver16MiBClosesTheSocket) {
  auto c = connect(origin());
  std::string big =
      R"({"id":1,"invoke":"echo","args":")" + std::string(16 * 1024 * 1024, 'x') + "\"}";
  beast::error_code ec;
  c->ws.write(net::buffer(big), ec);
  EXPECT_EQ(c->close_code(), static_cast<int>(websocket::close_code::too_big));
  EXPECT_EQ(commands_.calls, 0);
}

TEST_F(BridgeTest, PickAnswersAPathNullOrTheFailure) {
  auto c = connect(origin());
  c->send(
      R"({"id":1,"pick":{"folder":false,"filters":[{"name":"Programs","extensions":["exe"]}]}})");
  EXPECT_EQ(c->read(), R"({"id":1,"ok":"C:\\Tools\\a.exe"})");
  EXPECT_EQ(picker_.last, (PickRequest{false, {{"Programs", {"exe"}}}}));
  c->send(R"({"id":2,"pick":{"folder":true}})");
  EXPECT_EQ(c->read(), R"({"id":2,"ok":null})");
  // A picker that failed is not a cancel: the page's call fails with its text.
  c->send(R"({"id":3,"pick":{"filters":[{"name":"Broken","extensions":[]}]}})");
  EXPECT_EQ(c->read(), R"x({"id":3,"err":"Class not registered (os error 2147746132)"})x");
}

TEST_F(BridgeTest, EventsReachEveryOpenPageAndTheWindowCountsOpenWhileOneIs) {
  auto a = connect(origin());
  auto b = connect(origin());
  // A call answered proves each token was taken before the event goes out.
  for (auto* c : {a.get(), b.get()}) {
    c->send(R"({"id":1,"invoke":"echo","args":0})");
    EXPECT_EQ(c->read(), R"({"id":1,"ok":0})");
  }
  EXPECT_EQ(bridge_->open_pages(), 2u);
  bridge_->emit("open-capture", "null");
  EXPECT_EQ(a->read(), R"({"event":"open-capture","payload":null})");
  EXPECT_EQ(b->read(), R"({"event":"open-capture","payload":null})");
  a->ws.close(websocket::close_code::normal);
  b->ws.close(websocket::close_code::normal);
  a.reset();
  b.reset();
  ASSERT_TRUE(main_.post([] {}));
  for (int i = 0; i < 2000 && pages_.closed == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(pages_.opened, 1);
  EXPECT_EQ(pages_.closed, 1);
  EXPECT_EQ(bridge_->open_pages(), 0u);
}

TEST_F(BridgeTest, ClosingThePagesTellsThemToQuitClosesWith1001AndWaitsForThem) {
  auto page = connect(origin());
  page->send(R"({"id":1,"invoke":"hold","args":{}})");
  page->send(R"({"id":2,"invoke":"echo","args":0})");
  EXPECT_EQ(page->read(), R"({"id":2,"ok":0})");
  std::string quit;
  int code = 0;
  std::thread reader([&] {
    quit = page->read();
    code = page->close_code();
  });
  const auto start = std::chrono::steady_clock::now();
  bridge_->close_pages(std::chrono::seconds(5));
  const auto waited = std::chrono::steady_clock::now() - start;
  reader.join();
  EXPECT_EQ(quit, R"({"event":"quit","payload":null})");
  EXPECT_EQ(code, 1001);
  EXPECT_EQ(bridge_->open_pages(), 0u);
  EXPECT_LT(waited, std::chrono::seconds(4));
  // An answer that comes after the quit is not sent, and a new page is turned away.
  for (auto& r : commands_.held) r.ok("null");
  auto late = std::make_unique<Client>();
  late->ws.next_layer().connect({net::ip::make_address("127.0.0.1"), bridge_->port()});
  late->ws.set_option(websocket::stream_base::decorator(
      [o = origin()](websocket::request_type& r) { r.set(http::field::origin, o); }));
  beast::error_code ec;
  late->ws.handshake(host_, "/bridge", ec);
  EXPECT_TRUE(ec);
}

TEST_F(BridgeTest, ClosingThePagesGivesUpOnAPageThatDoesNotAnswer) {
  auto page = connect(origin());
  page->send(R"({"id":1,"invoke":"echo","args":0})");
  EXPECT_EQ(page->read(), R"({"id":1,"ok":0})");
  // The page reads nothing: it never answers the close.
  const auto start = std::chrono::steady_clock::now();
  bridge_->close_pages(std::chrono::milliseconds(300));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  EXPECT_EQ(bridge_->open_pages(), 1u);
}

TEST_F(BridgeTest, ClosingWithNoPageOpenReturnsAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  bridge_->close_pages(std::chrono::seconds(5));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(BridgeTest, AtMostEightPageSocketsAtOnce) {
  restart([](BridgeOptions& o) { o.token_timeout = 5min; });
  auto late = connect(origin(), false);
  std::vector<std::unique_ptr<Client>> pages;
  for (int i = 0; i < 8; ++i) {
    pages.push_back(connect(origin()));
    expect_served(*pages.back(), 1);
  }
  // One that waited for its token: all page places are taken by then.
  late->send(kTokenMessage);
  EXPECT_EQ(late->close_code(), static_cast<int>(websocket::close_code::try_again_later));
  auto ninth = std::make_unique<Client>();
  ninth->ws.next_layer().connect({net::ip::make_address("127.0.0.1"), bridge_->port()});
  ninth->ws.set_option(websocket::stream_base::decorator(
      [o = origin()](websocket::request_type& r) { r.set(http::field::origin, o); }));
  beast::error_code ec;
  ninth->ws.handshake(host_, "/bridge", ec);
  EXPECT_TRUE(ec);
}

// Sockets that have not shown the token never take a page's place: they have a few places of
// their own, and a new one closes the oldest.
TEST_F(BridgeTest, SocketsWithoutTheTokenTakeNoPagePlaceAndTheOldestGoesFirst) {
  restart([](BridgeOptions& o) {
    o.token_timeout = 5min;
    o.max_pending_sockets = 2;
  });
  auto first = connect(origin(), false);
  auto second = connect(origin(), false);
  auto third = connect(origin(), false);
  EXPECT_EQ(first->close_code(), 4401);
  third->send(kTokenMessage);
  expect_served(*third, 1);
  second->send(kTokenMessage);
  expect_served(*second, 1);
}

// A local process that is not the page (web pages are refused by their Origin first) holds
// connections open before any token: eight silent page sockets, a 16 MiB first message without
// a token and 1,000 idle HTTP connections. The page still gets in and its call is answered,
// with every time limit far away: the places, not the clock, let it in.
TEST_F(BridgeTest, ALocalProcessCannotKeepThePageOut) {
  restart([](BridgeOptions& o) {
    o.token_timeout = 5min;
    o.close_timeout = 5min;
    o.http_idle_timeout = 5min;
  });
#ifndef _WIN32
  rlimit files{};  // both ends of every connection are descriptors of this process
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  const std::size_t idle_count = std::min<std::size_t>(1000, (files.rlim_cur - 100) / 2);
#else
  const std::size_t idle_count = 1000;
#endif
  std::vector<std::unique_ptr<Client>> silent;
  for (int i = 0; i < 8; ++i) silent.push_back(connect(origin(), false));
  auto flooder = connect(origin(), false);
  std::thread flood([&] {
    std::string huge = R"({"token":[)";
    while (huge.size() < 16 * 1024 * 1024) huge += "0,";
    huge += "0]}";
    beast::error_code ec;
    flooder->ws.write(net::buffer(huge), ec);
  });
  net::io_context idle_io;
  std::vector<tcp::socket> idle;
  for (std::size_t i = 0; i < idle_count; ++i) {
    idle.emplace_back(idle_io);
    idle.back().connect({net::ip::make_address("127.0.0.1"), bridge_->port()});
  }

  Client page;
  tcp::socket& s = page.ws.next_layer();
  ASSERT_FALSE(within(page.io, s, [&](auto handler) {
    s.async_connect({net::ip::make_address("127.0.0.1"), bridge_->port()}, std::move(handler));
  }));
  page.ws.set_option(websocket::stream_base::decorator(
      [o = origin()](websocket::request_type& r) { r.set(http::field::origin, o); }));
  ASSERT_FALSE(within(page.io, s, [&](auto h) { page.ws.async_handshake(host_, "/bridge", h); }));
  page.send(kTokenMessage);
  page.send(R"({"id":1,"invoke":"echo","args":7})");
  beast::flat_buffer answer;
  ASSERT_FALSE(within(page.io, s, [&](auto h) { page.ws.async_read(answer, h); }));
  EXPECT_EQ(beast::buffers_to_string(answer.data()), R"({"id":1,"ok":7})");

  bridge_.reset();  // ends the flood's write, if it is still under way
  flood.join();
}

// Idle or half-sent requests do not hold connections for long, nor more than a few of them.
TEST_F(BridgeTest, HttpConnectionsAreFewAndIdleOnesAreClosed) {
  restart([](BridgeOptions& o) {
    o.max_http_connections = 2;
    o.http_idle_timeout = 5min;
  });
  net::io_context io;
  std::vector<tcp::socket> held;
  for (int i = 0; i < 3; ++i) {
    held.emplace_back(io);
    held.back().connect({net::ip::make_address("127.0.0.1"), bridge_->port()});
  }
  EXPECT_TRUE(closed_by_program(held[0]));  // the oldest, for the third
  http::request<http::string_body> request(http::verb::get, "/", 11);
  request.set(http::field::host, host_);
  http::write(held[2], request);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(held[2], buffer, response);
  EXPECT_EQ(response.result_int(), 200u);

  restart([](BridgeOptions& o) { o.http_idle_timeout = 200ms; });
  request.set(http::field::host, host_);
  tcp::socket silent(io), after_answer(io);
  silent.connect({net::ip::make_address("127.0.0.1"), bridge_->port()});
  after_answer.connect({net::ip::make_address("127.0.0.1"), bridge_->port()});
  http::write(after_answer, request);
  http::read(after_answer, buffer, response);
  EXPECT_EQ(response.result_int(), 200u);
  EXPECT_TRUE(response.keep_alive());
  EXPECT_TRUE(closed_by_program(silent));
  EXPECT_TRUE(closed_by_program(after_answer));
}

// Out of memory (here: while a call is handed to the main thread, and while a file is looked
// up) fails the one socket or request it happened on; the bridge serves the others.
TEST_F(BridgeTest, AnExceptionOnTheBridgeThreadFailsOnlyItsOwnSocket) {
  auto other = connect(origin());
  auto doomed = connect(origin());
  expect_served(*other, 1);
  expect_served(*doomed, 1);
  flaky_main_.throw_next = true;
  doomed->send(R"({"id":2,"invoke":"echo","args":2})");
  EXPECT_EQ(doomed->close_code(), static_cast<int>(websocket::close_code::internal_error));
  expect_served(*other, 2);

  net::io_context io;
  tcp::socket s(io);
  s.connect({net::ip::make_address("127.0.0.1"), bridge_->port()});
  http::request<http::string_body> request(http::verb::get, "/out-of-memory", 11);
  request.set(http::field::host, host_);
  http::write(s, request);
  EXPECT_TRUE(closed_by_program(s));
  EXPECT_EQ(get("/", {{"Host", host_}}).result_int(), 200u);
}

TEST_F(BridgeTest, RequestsFromElsewhereAreRefused) {
  struct Case {
    std::string_view name;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    http::verb verb;
    unsigned status;
  };
  const std::string host = host_;
  const Case cases[] = {
      {"the page", "/", {{"Host", host}}, http::verb::get, 200},
      {"its own origin",
       "/assets/mark.png",
       {{"Host", host}, {"Origin", origin()}},
       http::verb::get,
       200},
      {"rebound name",
       "/",
       {{"Host", "evil.example:" + std::to_string(bridge_->port())}},
       http::verb::get,
       421},
      {"localhost is another name",
       "/",
       {{"Host", "localhost:" + std::to_string(bridge_->port())}},
       http::verb::get,
       421},
      {"no host", "/", {}, http::verb::get, 421},
      {"host without port", "/", {{"Host", "127.0.0.1"}}, http::verb::get, 421},
      {"foreign origin",
       "/",
       {{"Host", host}, {"Origin", "http://evil.example"}},
       http::verb::get,
       403},
      {"origin of another port",
       "/",
       {{"Host", host}, {"Origin", "http://127.0.0.1:1"}},
       http::verb::get,
       403},
      {"null origin", "/", {{"Host", host}, {"Origin", "null"}}, http::verb::get, 403},
      {"preflight", "/", {{"Host", host}, {"Origin", origin()}}, http::verb::options, 405},
      {"post", "/", {{"Host", host}}, http::verb::post, 405},
      {"unknown file", "/secret.txt", {{"Host", host}}, http::verb::get, 404},
      {"path case", "/INDEX.HTML", {{"Host", host}}, http::verb::get, 404},
      {"bridge without upgrade", "/bridge", {{"Host", host}}, http::verb::get, 426},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = get(c.target, c.headers, c.verb);
    EXPECT_EQ(res.result_int(), c.status);
    EXPECT_EQ(to_string(res["Content-Security-Policy"]),
              "default-src 'self'; connect-src ws://" + host + "; img-src 'self' data:");
    EXPECT_EQ(to_string(res["X-Content-Type-Options"]), "nosniff");
    EXPECT_EQ(to_string(res["Cache-Control"]), "no-store");
    for (auto& field : res) {
      EXPECT_NE(to_string(field.name_string()).rfind("Access-Control-", 0), 0u);
    }
  }
}

TEST_F(BridgeTest, SocketsNeedTheExactOrigin) {
  const std::string port = std::to_string(bridge_->port());
  for (std::string o : {std::string(), std::string("http://evil.example"),
                        "http://localhost:" + port, "https://127.0.0.1:" + port}) {
    SCOPED_TRACE(o);
    std::vector<std::pair<std::string, std::string>> upgrade = {
        {"Host", host_},
        {"Connection", "Upgrade"},
        {"Upgrade", "websocket"},
        {"Sec-WebSocket-Version", "13"},
        {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="}};
    if (!o.empty()) upgrade.emplace_back("Origin", o);
    EXPECT_EQ(get("/bridge", upgrade).result_int(), 403u);
  }
  EXPECT_EQ(pages_.opened, 0);
}

TEST_F(BridgeTest, ACompressedFileIsPassedThroughOnlyWhenAccepted) {
  auto encoded = get("/", {{"Host", host_}, {"Accept-Encoding", "gzip, deflate, br, zstd"}});
  EXPECT_EQ(encoded.result_int(), 200u);
  EXPECT_EQ(to_string(encoded[http::field::content_encoding]), "gzip");
  EXPECT_EQ(to_string(encoded[http::field::content_type]), "text/html");
  EXPECT_EQ(encoded.body(), packed_);

  auto plain = get("/index.html", {{"Host", host_}, {"Accept-Encoding", "br"}});
  EXPECT_EQ(plain.result_int(), 200u);
  EXPECT_EQ(plain.find(http::field::content_encoding), plain.end());
  EXPECT_EQ(plain.body(), index_);

  auto png = get("/assets/mark.png", {{"Host", host_}, {"Accept-Encoding", "gzip"}});
  EXPECT_EQ(png.find(http::field::content_encoding), png.end());
  EXPECT_EQ(to_string(png[http::field::content_type]), "image/png");
  EXPECT_EQ(png.body(), png_);
}

TEST(Token, IsSixtyFourHexDigitsAndFreshEachTime) {
  auto a = make_token();
  auto b = make_token();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->size(), 64u);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(same_token(*a, *a));
  EXPECT_FALSE(same_token(*a, *b));
  EXPECT_FALSE(same_token(*a, a->substr(0, 63)));
  EXPECT_FALSE(same_token("", *a));
}

TEST(PageAddress, CarriesTheTokenOnlyInTheFragment) {
  runtime::TaskQueue main;
  config::StaticAssetTable none({});
  struct NoCommands : CommandHandler {
    void invoke(std::string_view, std::string_view, Reply r) override { r.err("none"); }
  } commands;
  BridgeOptions o;
  o.assets = &none;
  o.main = &main;
  o.commands = &commands;
  auto b = Bridge::start(std::move(o));
  ASSERT_TRUE(b.ok());
  const std::string address = (*b)->page_address();
  const std::string prefix = "http://127.0.0.1:" + std::to_string((*b)->port()) + "/#";
  ASSERT_EQ(address.rfind(prefix, 0), 0u);
  EXPECT_EQ(address.size(), prefix.size() + 64);
}

}  // namespace
}  // namespace corvella::bridge
