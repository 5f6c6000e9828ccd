// The web host's server, on Boost.Beast over one Asio io_context run by one thread: it
// sleeps in the system's wait until a socket, a timer of its own or the program's thread
// (posting a new screen) wakes it. HTTP requests are read by Beast's parser, bounded in
// size and time, answered once and closed; the page's WebSocket stays open.
#include "hosts/web_server.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>  // before Asio, whose awaitable.hpp of Boost 1.74 uses std::exchange unasked

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "hosts/end_signals.h"
#include "hosts/png_writer.h"
#include "hosts/web_frames.h"
#include "hosts/web_http.h"
#include "hosts/web_page.h"
#include "hosts/web_requests.h"
#include "platform/picture.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

namespace {

// A request's whole arrival may take this long (its size is bounded in web_http.h); more
// connections than this at once are closed at once.
constexpr auto RequestTime = 10s;
constexpr int MaxConnections = 32;
// The page's messages are keys, a few bytes each.
constexpr std::size_t MaxPageMessage = MaxKeyMessage;
// The page answers a ping after a minute without a key, or its connection is closed after
// two: a keep-alive, and no wake-up more often than that while nothing happens.
constexpr auto PageIdleTime = 120s;
constexpr auto HandshakeTime = 10s;
// Keys the program has not taken yet, at most: more are dropped.
constexpr std::size_t MaxWaitingKeys = 4096;
// How long the end waits for the page to be told.
constexpr auto EndTime = 2s;

class PageSocket;

}  // namespace

struct WebServer::Impl {
  WebServerSettings settings;
  std::string token;
  int port = 0;
  bool loopback = true;
  std::string url;
  std::string script;  // the page's script, with the font

  // Shared with the program's thread.
  std::mutex mutex;
  ConsoleState screen;
  bool scrollLock = false;
  std::uint64_t serial = 0;  // grows with each screen shown
  std::vector<PageKey> keys;
  std::atomic<bool> refreshPosted{false};

  // The server's thread alone.
  std::weak_ptr<PageSocket> driver;  // the page that drives the program
  int connections = 0;
  bool ended = false;
  std::thread printing;  // makes the printout, which may take a while, off this thread
  bool printingBusy = false;

  // Declared last, so that the connections still waiting in it, destroyed with it, find
  // the state above as it was.
  net::io_context io{1};
  tcp::acceptor acceptor{io};
  std::thread thread;

  void Accept();
  void TakeOver(const std::shared_ptr<PageSocket>& page);
  void TakeKeys(std::string_view message, const PageSocket* from);
  void Stop();
};

namespace {

using Response = http::response<http::vector_body<std::uint8_t>>;

// The server's threads take no signal: the program's thread answers them.
void BlockSignals() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The headers of every answer: never kept by a cache, never shown inside another site's
// page, never sniffed for another type than it says; the connection closed after it.
std::shared_ptr<Response> Answer(http::status status, std::string_view type,
                                 std::vector<std::uint8_t> body) {
  auto response = std::make_shared<Response>(status, 11);
  response->set(http::field::content_type, type);
  response->set(http::field::cache_control, "no-store");
  response->set("X-Content-Type-Options", "nosniff");
  response->set("X-Frame-Options", "DENY");
  response->set("Referrer-Policy", "no-referrer");
  response->keep_alive(false);
  response->body() = std::move(body);
  response->prepare_payload();
  return response;
}

std::shared_ptr<Response> Refusal(int status, std::string_view reason) {
  return Answer(static_cast<http::status>(status), "text/plain; charset=utf-8",
                Bytes(std::string(reason) + "\n"));
}

// The page's own policy: its script and styles from itself, its connection to itself.
std::string PagePolicy(std::string_view host) {
  return "default-src 'none'; script-src 'self'; style-src 'unsafe-inline'; img-src 'self' "
         "data:; connect-src 'self' ws://" +
         std::string(host) + "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

// The local address a connection arrived on, as a Host line names it.
std::string AddressText(const tcp::endpoint& local) {
  net::ip::address address = local.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    address = net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
  }
  return address.to_string();
}

bool IsLoopback(const net::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6()).is_loopback();
  }
  return address.is_loopback();
}

// The page's WebSocket: the screen and the program's news out, keys in. Writes go one at
// a time; of the screens, only the latest is sent.
class PageSocket : public std::enable_shared_from_this<PageSocket> {
 public:
  PageSocket(WebServer::Impl& server, tcp::socket socket)
      : server_(server), socket_(std::move(socket)) {}

  void Accept(WebHttpRequest request) {
    request_ = std::move(request);
    socket_.next_layer().expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = HandshakeTime;
    timeout.idle_timeout = PageIdleTime;
    timeout.keep_alive_pings = true;
    socket_.set_option(timeout);
    websocket::permessage_deflate deflate;
    deflate.server_enable = true;
    socket_.set_option(deflate);
    socket_.read_message_max(MaxPageMessage);
    socket_.async_accept(request_, [self = shared_from_this()](beast::error_code error) {
      if (error) return;
      self->server_.TakeOver(self);
      self->Read();
      self->Send();
    });
  }

  // Something changed: send what the page has not seen.
  void Send() {
    if (writing_ || closed_) return;
    if (closing_) {
      Close();
      return;
    }
    std::string message;
    bool binary = false;
    {
      std::lock_guard<std::mutex> lock(server_.mutex);
      if (server_.scrollLock != shownScrollLock_ || !statusSent_) {
        message = StatusMessage(server_.scrollLock);
        shownScrollLock_ = server_.scrollLock;
        statusSent_ = true;
      } else if (server_.serial != shownSerial_) {
        message = ScreenMessage(server_.screen);
        shownSerial_ = server_.serial;
        binary = true;
      }
    }
    if (message.empty() && bellsDue_ > 0) {
      message = BellMessage;
      --bellsDue_;
    }
    if (message.empty() && farewell_) {
      message = std::move(*farewell_);
      farewell_.reset();
      closing_ = true;
    }
    if (message.empty()) return;
    Write(std::move(message), binary);
  }

  void Ring() {
    ++bellsDue_;
    Send();
  }

  // The last message this page gets (the program ended, or another page took over), then
  // the close; `done` runs once the connection is closed.
  void Finish(std::string_view farewell, std::function<void()> done = {}) {
    farewell_ = std::string(farewell);
    done_ = std::move(done);
    Send();
  }

  ~PageSocket() {
    if (done_) done_();
  }

 private:
  void Read() {
    socket_.async_read(input_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (error) {
        self->closed_ = true;
        return;
      }
      if (self->socket_.got_text()) {
        self->server_.TakeKeys(beast::buffers_to_string(self->input_.data()), self.get());
      }
      self->input_.consume(self->input_.size());
      self->Read();
    });
  }

  void Write(std::string message, bool binary) {
    writing_ = true;
    output_ = std::move(message);
    socket_.binary(binary);
    socket_.async_write(net::buffer(output_),
                        [self = shared_from_this()](beast::error_code error, std::size_t) {
                          self->writing_ = false;
                          if (error) {
                            self->closed_ = true;
                            return;
                          }
                          self->Send();
                        });
  }

  void Close() {
    closed_ = true;
    socket_.async_close(websocket::close_code::normal,
                        [self = shared_from_this()](beast::error_code) {});
  }

  WebServer::Impl& server_;
  websocket::stream<beast::tcp_stream> socket_;
  WebHttpRequest request_;
  beast::flat_buffer input_;
  std::string output_;
  bool writing_ = false;
  bool closed_ = false;
  bool closing_ = false;
  bool statusSent_ = false;
  bool shownScrollLock_ = false;
  std::uint64_t shownSerial_ = ~std::uint64_t{0};
  int bellsDue_ = 0;  // bells rung that the page has not heard: each is a message of its own
  std::optional<std::string> farewell_;
  std::function<void()> done_;
};

// One HTTP request on a connection of its own: read, answered, closed; or, for the page's
// WebSocket, handed on.
class Request : public std::enable_shared_from_this<Request> {
 public:
  Request(WebServer::Impl& server, tcp::socket socket)
      : server_(server), stream_(std::move(socket)) {
    ++server_.connections;
  }
  ~Request() { --server_.connections; }

  void Start() {
    parser_.emplace();
    LimitRequest(*parser_);
    stream_.expires_after(RequestTime);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
  }

 private:
  void OnRead(const beast::error_code& error) {
    if (error == http::error::end_of_stream || error == beast::error::timeout ||
        error == net::error::operation_aborted || error == net::error::eof ||
        error == net::error::connection_reset) {
      return;  // nobody to answer
    }
    if (error) {
      Send(Refusal(UnreadableStatus(error), "The request cannot be read."));
      return;
    }
    beast::error_code ignored;
    const tcp::endpoint local = stream_.socket().local_endpoint(ignored);
    const WebPlace place{AddressText(local), IsLoopback(local.address()), server_.port,
                         server_.token};
    const WebRequest lines = RequestLines(parser_->get(), cookies_);
    Route(RouteRequest(lines, place), lines, place);
  }

  void Route(const WebAnswer& answer, const WebRequest& facts, const WebPlace& place) {
    switch (answer.route) {
      case WebRoute::Refused:
        Send(Refusal(answer.status, answer.reason));
        return;
      case WebRoute::SetCookie: {
        auto response = Answer(http::status::see_other, "text/plain; charset=utf-8", {});
        response->set(http::field::location, "/");
        response->set(http::field::set_cookie, SetCookieLine(place));
        Send(response);
        return;
      }
      case WebRoute::Page: {
        auto response = Answer(http::status::ok, "text/html; charset=utf-8", Bytes(WebPageHtml));
        response->set("Content-Security-Policy", PagePolicy(*facts.host));
        Send(response);
        return;
      }
      case WebRoute::Script:
        Send(Answer(http::status::ok, "text/javascript; charset=utf-8", Bytes(server_.script)));
        return;
      case WebRoute::Screen:
        SendScreen();
        return;
      case WebRoute::Printout:
        SendPrintout();
        return;
      case WebRoute::Socket:
        if (server_.ended) return;
        std::make_shared<PageSocket>(server_, stream_.release_socket())->Accept(parser_->release());
        return;
    }
  }

  void SendScreen() {
    ConsoleState screen;
    {
      std::lock_guard<std::mutex> lock(server_.mutex);
      screen = server_.screen;
    }
    auto response = Answer(http::status::ok, "image/png",
                           EncodeTwoLevelPng(ScreenBits(screen), ScreenWidth, ScreenHeight));
    response->set(http::field::content_disposition, "inline; filename=\"orbiplot-screen.png\"");
    Send(response);
  }

  // The printout is made on a thread of its own, one at a time, and answered here.
  void SendPrintout() {
    if (server_.printingBusy || !server_.settings.printout) {
      Send(Refusal(503, "The printout is being made for another request; try again."));
      return;
    }
    if (server_.printing.joinable()) server_.printing.join();
    server_.printingBusy = true;
    // The thread hands its hold on this request on to the answer, so that the request ends
    // on the server's thread.
    server_.printing =
        std::thread([self = shared_from_this(), make = server_.settings.printout]() mutable {
          BlockSignals();
          WebDocument document = make();
          net::io_context& io = self->server_.io;
          net::post(io, [self = std::move(self), document = std::move(document)]() mutable {
            self->server_.printingBusy = false;
            if (!document.refusal.empty()) {
              self->Send(Refusal(404, document.refusal));
              return;
            }
            auto response = Answer(http::status::ok, "application/pdf", std::move(document.bytes));
            response->set(http::field::content_disposition,
                          "inline; filename=\"orbiplot-printout.pdf\"");
            self->Send(response);
          });
        });
  }

  // Answers, then reads what else comes until the other side closes (within the request's
  // time), so that the answer is not lost to a reset of unread bytes.
  void Send(std::shared_ptr<Response> response) {
    stream_.expires_after(RequestTime);
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response](beast::error_code error, std::size_t) {
                        if (error) return;
                        beast::error_code ignored;
                        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                        self->Drain();
                      });
  }

  void Drain() {
    stream_.async_read_some(net::buffer(scratch_),
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                              if (!error) self->Drain();
                            });
  }

  WebServer::Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_{MaxHeaderBytes + MaxBodyBytes};
  std::optional<WebHttpParser> parser_;
  std::string cookies_;
  std::array<char, 4096> scratch_;
};

}  // namespace

void WebServer::Impl::Accept() {
  acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (error == net::error::operation_aborted || ended) return;
    if (!error && connections < MaxConnections) {
      std::make_shared<Request>(*this, std::move(socket))->Start();
    }
    Accept();
  });
}

// A new page drives the program: the one before is told, and closed. One that opened as
// the program ended only hears that.
void WebServer::Impl::TakeOver(const std::shared_ptr<PageSocket>& page) {
  if (ended) {
    page->Finish(EndedMessage);
    return;
  }
  if (std::shared_ptr<PageSocket> before = driver.lock()) before->Finish(TakenOverMessage);
  driver = page;
}

void WebServer::Impl::TakeKeys(std::string_view message, const PageSocket* from) {
  if (driver.lock().get() != from || ended) return;  // a page taken over types nothing
  std::vector<PageKey> decoded = DecodePageKey(message);
  if (decoded.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (PageKey& key : decoded) {
      if (keys.size() < MaxWaitingKeys) keys.push_back(std::move(key));
    }
  }
  WakeHost();
}

void WebServer::Impl::Stop() {
  if (!thread.joinable()) return;
  io.stop();
  thread.join();
  if (printing.joinable()) printing.join();
}

std::unique_ptr<WebServer> WebServer::Start(const WebServerSettings& settings, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->settings = settings;
  impl->token = MakeToken();
  if (impl->token.empty()) {
    error = "cannot start the web host: the system gives no random bytes for the token";
    return nullptr;
  }
  beast::error_code fault;
  const net::ip::address address = net::ip::make_address(settings.address, fault);
  const std::string where = (address.is_v6() ? "[" + settings.address + "]" : settings.address) +
                            ":" + std::to_string(settings.port);
  if (fault) {
    error = "cannot listen on " + where + ": not an address";
    return nullptr;
  }
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(settings.port));
  impl->acceptor.open(endpoint.protocol(), fault);
  if (!fault) impl->acceptor.set_option(net::socket_base::reuse_address(true), fault);
  if (!fault) impl->acceptor.bind(endpoint, fault);
  if (!fault) impl->acceptor.listen(net::socket_base::max_listen_connections, fault);
  if (fault) {
    error = "cannot listen on " + where + ": " + fault.message();
    return nullptr;
  }
  impl->port = impl->acceptor.local_endpoint().port();
  impl->loopback = IsLoopback(address);
  // An address that stands for every one of the machine's is reached here as the loopback.
  std::string shown = address.to_string();
  if (address.is_unspecified()) shown = address.is_v6() ? "::1" : "127.0.0.1";
  if (shown.find(':') != std::string::npos) shown = "[" + shown + "]";
  impl->url = "http://" + shown + ":" + std::to_string(impl->port) + "/?token=" + impl->token;
  impl->script = ScriptWithFont(WebPageScript);
  impl->Accept();
  Impl* server = impl.get();
  try {
    impl->thread = std::thread([server] {
      BlockSignals();
      server->io.run();
    });
  } catch (const std::system_error& e) {
    error = std::string("cannot start the web host: ") + e.what();
    return nullptr;
  }
  return std::unique_ptr<WebServer>(new WebServer(std::move(impl)));
}

WebServer::WebServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebServer::~WebServer() {
  End();
}

std::string WebServer::Url() const {
  return impl_->url;
}

bool WebServer::Loopback() const {
  return impl_->loopback;
}

void WebServer::Show(const ConsoleState& console, bool scrollLock) {
  Impl& server = *impl_;
  {
    std::lock_guard<std::mutex> lock(server.mutex);
    server.screen = console;
    server.scrollLock = scrollLock;
    ++server.serial;
  }
  if (server.refreshPosted.exchange(true)) return;
  net::post(server.io, [&server] {
    server.refreshPosted = false;
    if (std::shared_ptr<PageSocket> page = server.driver.lock()) page->Send();
  });
}

void WebServer::Ring() {
  Impl& server = *impl_;
  net::post(server.io, [&server] {
    if (std::shared_ptr<PageSocket> page = server.driver.lock()) page->Ring();
  });
}

std::vector<PageKey> WebServer::TakeKeys() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return std::exchange(impl_->keys, {});
}

void WebServer::End() {
  Impl& server = *impl_;
  if (!server.thread.joinable()) return;
  auto told = std::make_shared<std::promise<void>>();
  std::future<void> heard = told->get_future();
  net::post(server.io, [&server, told] {
    server.ended = true;
    beast::error_code ignored;
    server.acceptor.close(ignored);
    std::shared_ptr<PageSocket> page = server.driver.lock();
    if (!page) {
      told->set_value();
      return;
    }
    page->Finish(EndedMessage, [told] { told->set_value(); });
  });
  heard.wait_for(EndTime);
  server.Stop();
}
