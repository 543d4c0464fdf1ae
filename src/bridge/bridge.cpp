#include "bridge/bridge.hpp"

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "bridge/message.hpp"
#include "model/json_writer.hpp"
#include "runtime/beast.hpp"

namespace corvella::bridge {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

std::string_view sv(beast::string_view s) { return {s.data(), s.size()}; }
beast::string_view bv(std::string_view s) { return {s.data(), s.size()}; }

constexpr std::size_t kMaxMessage = 16 * 1024 * 1024;
constexpr std::size_t kMaxPages = 8;
constexpr std::uint16_t kBadToken = 4401;
constexpr std::uint16_t kGoingAway = 1001;
// A response that the other end does not take within this time is dropped with its connection.
constexpr auto kWriteTimeout = std::chrono::seconds(30);
// After a failed accept (out of descriptors, say), the next one waits this long instead of
// failing again at once in a busy loop.
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);

// Late answers travel through the hub: once the bridge is gone they are dropped instead of
// being posted to a stopped io_context.
struct Hub {
  std::mutex mutex;
  bool alive = true;
  net::io_context* io = nullptr;

  template <class F>
  void post(F&& f) {
    std::lock_guard lock(mutex);
    if (alive) net::post(*io, std::forward<F>(f));
  }
};

class Server;

// A message for the page. A command's answer travels as it was written, between the head and
// the tail of its envelope, so that a large one is not copied on its way out.
struct Outgoing {
  std::string head;
  std::string body;
  std::string_view tail;
};
Outgoing whole(std::string message) { return {{}, std::move(message), {}}; }

// One page's WebSocket. Until it has shown the token it is pending: it reads only the one
// small first message, within a short time, and may be closed to make room for a newer one.
// Every handler runs on the bridge's thread; an exception in one fails this socket alone.
class PageSocket : public std::enable_shared_from_this<PageSocket> {
 public:
  PageSocket(tcp::socket&& socket, Server& server)
      : ws_(std::move(socket)), server_(server), deadline_(ws_.get_executor()) {}
  ~PageSocket();
  void start(http::request<http::string_body> request);
  void send(Outgoing message);
  // Closes with `code` once everything queued is written; later messages are dropped.
  void end(std::uint16_t code);
  bool authed() const { return authed_; }
  bool pending() const { return !authed_ && !closing_ && !finished_; }
  void close_with(std::uint16_t code);

 private:
  void read_token();
  void on_token_part(beast::error_code ec);
  void read();
  void on_read(beast::error_code ec);
  void handle(const std::string& text);
  void write_next();
  void start_deadline(std::chrono::milliseconds after);
  void fail_internally();
  void finish();
  Reply reply_for(std::string id);

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  Server& server_;
  std::deque<Outgoing> out_;
  // While pending: the time the token may take. While closing: the time the close handshake
  // may take before the connection is cut.
  net::steady_timer deadline_;
  bool upgraded_ = false;  // the upgrade's answer has gone out
  bool authed_ = false;
  std::optional<std::uint16_t> ending_;
  bool closing_ = false;
  bool finished_ = false;
  bool writing_ = false;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket&& socket, Server& server) : stream_(std::move(socket)), server_(server) {}
  void read();
  // Closes the connection; what is under way ends with it.
  void cut() {
    beast::error_code ec;
    stream_.socket().close(ec);
  }

 private:
  void on_read(beast::error_code ec);
  void handle_request();
  void respond(http::request<http::string_body>& request, http::status status,
               std::string_view text);
  void send(std::shared_ptr<http::response<http::string_body>> response);
  void serve_asset(http::request<http::string_body>& request);

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Server& server_;
};

class Server final : public Bridge {
 public:
  explicit Server(BridgeOptions options) : options_(std::move(options)), acceptor_(io_) {
    hub_->io = &io_;
  }

  ~Server() override {
    {
      std::lock_guard lock(hub_->mutex);
      hub_->alive = false;
    }
    stopping_ = true;
    io_.stop();
    if (thread_.joinable()) thread_.join();
  }

  Status listen() {
    beast::error_code ec;
    const tcp::endpoint where(net::ip::make_address_v4("127.0.0.1"), options_.port);
    acceptor_.open(where.protocol(), ec);
#ifdef _WIN32
    // No other socket may take the port while the bridge listens, SO_REUSEADDR or not.
    if (!ec) {
      acceptor_.set_option(
          net::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>(true), ec);
    }
#endif
    if (!ec) acceptor_.bind(where, ec);
    if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
    if (ec) return fail(fmt::format("Could not listen on 127.0.0.1: {}", ec.message()));
    port_ = acceptor_.local_endpoint().port();
    host_ = fmt::format("127.0.0.1:{}", port_);
    origin_ = "http://" + host_;
    csp_ = fmt::format("default-src 'self'; connect-src ws://{}; img-src 'self' data:", host_);
    accept();
    thread_ = std::thread([this] {
      // A handler that throws (std::bad_alloc in a buffer, say) has lost its operation, and
      // with it its socket; the others go on being served.
      for (;;) {
        try {
          io_.run();
          return;
        } catch (...) {
        }
      }
    });
    return {};
  }

  std::uint16_t port() const override { return port_; }
  std::string page_address() const override { return fmt::format("{}/#{}", origin_, token_); }

  void emit(std::string_view name, std::string_view payload_json) override {
    hub_->post([this, message = event_message(name, payload_json)] {
      for (auto& weak : sockets_) {
        if (auto s = weak.lock(); s && s->authed()) s->send(whole(message));
      }
    });
  }

  std::size_t open_pages() const override { return open_pages_.load(); }

  void close_pages(std::chrono::milliseconds wait) override {
    hub_->post([this, message = event_message(kQuitEvent, "null")] {
      ending_ = true;
      for (auto& weak : sockets_) {
        auto s = weak.lock();
        if (!s) continue;
        if (s->authed()) s->send(whole(message));
        s->end(kGoingAway);
      }
    });
    std::unique_lock lock(closed_mutex_);
    closed_.wait_for(lock, wait, [this] { return open_pages_.load() == 0; });
  }

  // Used by the sessions, on the socket thread.
  const std::string& token() const { return token_; }
  void set_token(std::string token) { token_ = std::move(token); }
  const std::string& host() const { return host_; }
  const std::string& origin() const { return origin_; }
  const BridgeOptions& options() const { return options_; }
  std::shared_ptr<Hub> hub() const { return hub_; }
  bool ending() const { return ending_; }

  template <class Body>
  void secure(http::response<Body>& r) const {
    r.set("Content-Security-Policy", csp_);
    r.set("X-Content-Type-Options", "nosniff");
    r.set(http::field::cache_control, "no-store");
  }
  void secure(websocket::response_type& r) const { secure<http::string_body>(r); }

  // A new socket that has not shown the token yet; the oldest such one is closed when there
  // would be more than the pending places.
  void add_socket(const std::shared_ptr<PageSocket>& s) {
    std::erase_if(sockets_, [](const auto& w) { return w.expired(); });
    sockets_.push_back(s);
    std::erase_if(pending_, [](const auto& w) {
      auto p = w.lock();
      return !p || !p->pending();
    });
    while (!pending_.empty() && pending_.size() >= options_.max_pending_sockets) {
      if (auto oldest = pending_.front().lock()) oldest->close_with(kBadToken);
      pending_.pop_front();
    }
    pending_.push_back(s);
  }
  // Sockets that showed the token and have not finished.
  std::size_t pages() const { return open_pages_.load(); }

  void page_opened() {
    if (open_pages_.fetch_add(1) == 0 && options_.pages) {
      options_.main->post([pages = options_.pages] { pages->page_opened(); });
    }
  }
  void page_closed() {
    if (stopping_) return;  // the bridge is going: nobody is told any more
    const bool last = open_pages_.fetch_sub(1) == 1;
    if (last && options_.pages) {
      options_.main->post([pages = options_.pages] { pages->last_page_closed(); });
    }
    if (last) {
      std::lock_guard lock(closed_mutex_);
      closed_.notify_all();
    }
  }

 private:
  void accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (!acceptor_.is_open()) return;
      if (ec) {
        retry_.expires_after(kAcceptRetry);
        retry_.async_wait([this](beast::error_code e) {
          if (!e && acceptor_.is_open()) accept();
        });
        return;
      }
      try {
        // Answers are written whole: without this, a large one waits out Nagle's delay
        // against the page's delayed acknowledgement (some 40 ms a call).
        socket.set_option(tcp::no_delay(true), ec);
        auto session = std::make_shared<HttpSession>(std::move(socket), *this);
        std::erase_if(http_, [](const auto& w) { return w.expired(); });
        while (!http_.empty() && http_.size() >= options_.max_http_connections) {
          if (auto oldest = http_.front().lock()) oldest->cut();
          http_.pop_front();
        }
        http_.push_back(session);
        session->read();
      } catch (...) {
        // This connection is lost; the next one is accepted all the same.
      }
      accept();
    });
  }

  BridgeOptions options_;
  std::string token_;
  // Declared before io_, so that it is still there while io_'s destruction destroys the
  // sockets whose handlers it held.
  std::atomic<bool> stopping_{false};
  net::io_context io_;
  tcp::acceptor acceptor_;
  net::steady_timer retry_{io_};
  std::thread thread_;
  std::shared_ptr<Hub> hub_ = std::make_shared<Hub>();
  std::uint16_t port_ = 0;
  std::string host_, origin_, csp_;
  std::vector<std::weak_ptr<PageSocket>> sockets_;
  std::deque<std::weak_ptr<PageSocket>> pending_;  // in the order they came
  std::deque<std::weak_ptr<HttpSession>> http_;    // in the order they came
  std::atomic<std::size_t> open_pages_{0};
  bool ending_ = false;  // socket thread only
  std::mutex closed_mutex_;
  std::condition_variable closed_;
};

// ---- HTTP ----

void HttpSession::read() {
  parser_.emplace();
  parser_->body_limit(64 * 1024);
  // Idle or slow: the whole next request must have come by then.
  stream_.expires_after(server_.options().http_idle_timeout);
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
}

void HttpSession::on_read(beast::error_code ec) {
  if (ec) {
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    return;
  }
  try {
    handle_request();
  } catch (...) {
    cut();  // this request fails with its connection; the bridge goes on
  }
}

void HttpSession::handle_request() {
  http::request<http::string_body> request = parser_->release();
  // DNS rebinding: a page of another site that resolves its own name to 127.0.0.1 still
  // sends its own name as Host.
  if (request[http::field::host] != server_.host()) {
    return respond(request, http::status::misdirected_request, "Misdirected request");
  }
  const auto origin = request.find(http::field::origin);
  if (origin != request.end() && origin->value() != server_.origin()) {
    return respond(request, http::status::forbidden, "Forbidden");
  }
  const std::string_view target = sv(request.target());
  const std::string_view path = target.substr(0, target.find('?'));
  if (websocket::is_upgrade(request)) {
    if (path != "/bridge") return respond(request, http::status::not_found, "Not found");
    // A socket needs the page's own origin: browsers always send it on an upgrade, so
    // its absence means a client that is not our page.
    if (origin == request.end()) return respond(request, http::status::forbidden, "Forbidden");
    if (server_.ending()) {
      return respond(request, http::status::service_unavailable, "Corvella is quitting");
    }
    if (server_.pages() >= kMaxPages) {
      return respond(request, http::status::service_unavailable, "Too many pages");
    }
    stream_.expires_never();
    auto socket = std::make_shared<PageSocket>(stream_.release_socket(), server_);
    server_.add_socket(socket);
    socket->start(std::move(request));
    return;
  }
  if (request.method() != http::verb::get) {
    return respond(request, http::status::method_not_allowed, "Method not allowed");
  }
  if (path == "/bridge") return respond(request, http::status::upgrade_required, "WebSocket only");
  serve_asset(request);
}

void HttpSession::serve_asset(http::request<http::string_body>& request) {
  const std::string_view target = sv(request.target());
  const config::Asset* asset = server_.options().assets->find(target.substr(0, target.find('?')));
  if (asset == nullptr) return respond(request, http::status::not_found, "Not found");
  auto response =
      std::make_shared<http::response<http::string_body>>(http::status::ok, request.version());
  if (!asset->encoding.empty()) response->set(http::field::vary, "Accept-Encoding");
  if (config::accepts_encoding(sv(request[http::field::accept_encoding]), asset->encoding)) {
    response->body().assign(reinterpret_cast<const char*>(asset->stored.data()),
                            asset->stored.size());
    if (!asset->encoding.empty()) response->set(http::field::content_encoding, bv(asset->encoding));
  } else {
    auto decoded = config::decode(*asset);
    if (!decoded.ok()) {
      return respond(request, http::status::internal_server_error, decoded.error().message);
    }
    response->body() = std::move(*decoded);
  }
  response->set(http::field::content_type, bv(asset->content_type));
  response->keep_alive(request.keep_alive());
  server_.secure(*response);
  response->prepare_payload();
  send(std::move(response));
}

void HttpSession::respond(http::request<http::string_body>& request, http::status status,
                          std::string_view text) {
  auto response = std::make_shared<http::response<http::string_body>>(status, request.version());
  response->set(http::field::content_type, "text/plain; charset=utf-8");
  if (status == http::status::method_not_allowed) response->set(http::field::allow, "GET");
  response->body() = std::string(text);
  response->keep_alive(request.keep_alive());
  server_.secure(*response);
  response->prepare_payload();
  send(std::move(response));
}

void HttpSession::send(std::shared_ptr<http::response<http::string_body>> response) {
  stream_.expires_after(kWriteTimeout);
  http::async_write(stream_, *response,
                    [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
                      if (ec || response->need_eof()) {
                        self->stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
                        return;
                      }
                      self->read();
                    });
}

// ---- WebSocket ----

PageSocket::~PageSocket() {
  // Gone without finishing: a handler threw and took the last hold on this socket with it.
  if (authed_ && !finished_) server_.page_closed();
}

void PageSocket::start(http::request<http::string_body> request) {
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws_.set_option(websocket::stream_base::decorator(
      [&server = server_](websocket::response_type& r) { server.secure(r); }));
  // A message goes out as one frame in one write. Beast's default cuts it into 4 KiB
  // fragments, each a write of its own: under Wine a round trip into its server apiece, so
  // that a list of a few hundred workspaces took some 30 times what its bytes need.
  ws_.auto_fragment(false);
  ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return self->finish();
    self->upgraded_ = true;
    self->start_deadline(self->server_.options().token_timeout);
    self->read_token();
  });
}

// The first message is read in small parts, never more than one byte past its limit: whatever
// the frame claims, a sender without the token gets no large buffer.
void PageSocket::read_token() {
  ws_.read_message_max(0);  // the parts below are the limit
  const std::size_t room = server_.options().max_token_message + 1 - buffer_.size();
  ws_.async_read_some(
      buffer_, room,
      [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_token_part(ec); });
}

void PageSocket::on_token_part(beast::error_code ec) {
  if (ec) return finish();
  if (closing_) return;
  try {
    if (buffer_.size() > server_.options().max_token_message) return close_with(kBadToken);
    if (!ws_.is_message_done()) return read_token();
    const std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    auto token = ws_.got_text() ? read_token_message(text) : std::nullopt;
    if (!token || !same_token(*token, server_.token())) return close_with(kBadToken);
    // Pages that showed the token take the page places; past them this one is turned away.
    if (server_.pages() >= kMaxPages) return close_with(websocket::close_code::try_again_later);
    authed_ = true;
    deadline_.cancel();
    ws_.read_message_max(kMaxMessage);
    server_.page_opened();
    read();
  } catch (...) {
    fail_internally();
  }
}

void PageSocket::read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    self->on_read(ec);
  });
}

void PageSocket::on_read(beast::error_code ec) {
  // An oversize message fails the read; Beast has already sent close 1009 by then.
  if (ec) return finish();
  if (closing_) return;
  try {
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    if (!ws_.got_text()) {
      send(whole(err_message("null", "Invalid message: not a text message")));
    } else {
      handle(text);
    }
    if (!closing_) read();
  } catch (...) {
    fail_internally();
  }
}

void PageSocket::fail_internally() {
  if (!closing_ && !finished_) close_with(websocket::close_code::internal_error);
}

Reply PageSocket::reply_for(std::string id) {
  return Reply([hub = server_.hub(), weak = weak_from_this(),
                id = std::move(id)](Result<std::string> answer) {
    Outgoing message = answer.ok() ? Outgoing{ok_head(id), std::move(answer).value(), kOkTail}
                                   : whole(err_message(id, answer.error().message));
    hub->post([weak, message = std::move(message)]() mutable {
      if (auto self = weak.lock()) self->send(std::move(message));
    });
  });
}

void PageSocket::handle(const std::string& text) {
  PageMessage message = read_page_message(text);
  // Not JSON at all: there is no call to answer, and an answer the page cannot match would
  // leave its call waiting for good. Closing settles every call of the socket.
  if (!message.json) return close_with(websocket::close_code::bad_payload);
  const std::string id = message.id.value_or("null");
  if (!message.body.ok()) return send(whole(err_message(id, message.body.error().message)));
  Reply reply = reply_for(id);
  const BridgeOptions& options = server_.options();
  bool posted;
  if (auto* call = std::get_if<InvokeMessage>(&*message.body)) {
    posted = options.main->post([commands = options.commands, call = std::move(*call), reply] {
      commands->invoke(call.command, call.args_json, reply);
    });
  } else {
    auto& pick = std::get<PickMessage>(*message.body);
    posted =
        options.main->post([picker = options.picker, request = std::move(pick.request), reply] {
          if (picker == nullptr) return reply.ok("null");
          picker->pick(request, [reply](PickAnswer path) {
            if (!path.ok()) return reply.err(path.error().message);
            reply.ok(*path ? json_string(**path) : "null");
          });
        });
  }
  if (!posted) reply.err("The program is closing");
}

void PageSocket::send(Outgoing message) {
  if (closing_ || finished_ || ending_) return;
  out_.push_back(std::move(message));
  if (!writing_) write_next();
}

void PageSocket::write_next() {
  writing_ = true;
  ws_.text(true);
  const Outgoing& next = out_.front();  // stays in place until its write is done
  const std::array<net::const_buffer, 3> parts{net::buffer(next.head), net::buffer(next.body),
                                               net::buffer(next.tail)};
  ws_.async_write(parts, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    self->out_.pop_front();
    if (ec) return self->finish();
    if (self->out_.empty() || self->closing_) {
      self->writing_ = false;
      if (self->ending_ && !self->closing_) self->close_with(*self->ending_);
    } else {
      self->write_next();
    }
  });
}

void PageSocket::end(std::uint16_t code) {
  if (closing_ || finished_ || ending_) return;
  ending_ = code;
  if (!writing_) close_with(code);
}

void PageSocket::close_with(std::uint16_t code) {
  if (closing_ || finished_) return;
  closing_ = true;
  if (!upgraded_) {
    // Still answering the upgrade: there is no socket to send a close on yet.
    beast::get_lowest_layer(ws_).close();
    return;
  }
  // The other end may never answer the close: it gets a little while, then the cut.
  start_deadline(server_.options().close_timeout);
  ws_.async_close(websocket::close_reason(code),
                  [self = shared_from_this()](beast::error_code) { self->finish(); });
}

void PageSocket::start_deadline(std::chrono::milliseconds after) {
  deadline_.expires_after(after);
  deadline_.async_wait([weak = weak_from_this()](beast::error_code ec) {
    auto self = weak.lock();
    if (ec || !self || self->finished_) return;
    if (self->closing_) {
      beast::get_lowest_layer(self->ws_).close();  // what is pending ends, and finishes
    } else if (!self->authed_) {
      self->close_with(kBadToken);
    }
  });
}

void PageSocket::finish() {
  if (finished_) return;
  finished_ = true;
  deadline_.cancel();
  if (authed_) server_.page_closed();
}

}  // namespace

Result<std::unique_ptr<Bridge>> Bridge::start(BridgeOptions options) {
  if (!options.assets || !options.main || !options.commands) {
    return fail("the bridge needs assets, a main thread and a command handler");
  }
  std::string token = options.token;
  if (token.empty()) {
    auto made = make_token();
    if (!made.ok()) return fail(made.error().message);
    token = std::move(*made);
  }
  auto server = std::make_unique<Server>(std::move(options));
  server->set_token(std::move(token));
  if (Status s = server->listen(); !s.ok()) return fail(s.error().message);
  return std::unique_ptr<Bridge>(std::move(server));
}

}  // namespace corvella::bridge
