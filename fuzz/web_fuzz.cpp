// The web host's page messages and requests. An even first byte: the rest is key messages
// as the page sends them, one a line, decoded and taken through the Ctrl-F prefix as the
// host takes them, then typed into the program on the example drive after the two start-up
// answers. An odd one: the rest is one HTTP request, read by Beast under the server's
// limits and answered as the server answers it; no request without the run's token may be
// answered with anything but a refusal, and every refusal is a 4xx.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "hosts/web_http.h"
#include "hosts/web_keys.h"

namespace {

constexpr std::size_t MaxInput = 16384;
constexpr const char* Token = "0123456789abcdef0123456789abcdef";

void Keys(std::string_view messages) {
  using namespace fuzz;
  std::vector<std::string> keys = StartKeys();
  FunctionKeyPrefix prefix;
  bool quit = false;
  while (!messages.empty() && !quit) {
    const std::size_t end = messages.find('\n');
    for (const PageKey& key : DecodePageKey(messages.substr(0, end))) {
      if (key.action == PageKeyAction::Key &&
          (key.key.empty() || key.key.size() > 2 || (key.key.size() == 2 && key.key[0] != 0))) {
        Fault("a page key that is no PC key");
      }
      const PageKeyEffect effect = TakePageKey(key, prefix);
      quit = quit || effect.quit;
      if (quit) break;
      if (effect.toggleScrollLock) keys.push_back(ScrollLockToggle);
      if (!effect.key.empty()) keys.push_back(effect.key);
    }
    messages = end == std::string_view::npos ? std::string_view() : messages.substr(end + 1);
  }
  RunOnExampleDrive(std::move(keys));
}

void Request(std::string_view bytes) {
  WebHttpParser parser;
  LimitRequest(parser);
  parser.eager(true);
  boost::beast::error_code error;
  while (!bytes.empty() && !parser.is_done()) {
    const std::size_t used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), error);
    if (error == boost::beast::http::error::need_more) return;  // waits for more: no answer yet
    if (error) {
      const int status = UnreadableStatus(error);
      if (status < 400 || status > 499) fuzz::Fault("an unreadable request not answered 4xx");
      return;
    }
    if (used == 0) return;
    bytes.remove_prefix(used);
  }
  if (!parser.is_done()) return;
  std::string cookies;
  const WebRequest lines = RequestLines(parser.get(), cookies);
  const WebAnswer answer = RouteRequest(lines, WebPlace{"127.0.0.1", true, 8080, Token});
  if (answer.route == WebRoute::Refused) {
    if (answer.status < 400 || answer.status > 499) fuzz::Fault("a refusal that is not 4xx");
    return;
  }
  const std::string cookie = std::string("orbiplot-8080=") + Token;
  const bool withToken = lines.cookie.find(cookie) != std::string_view::npos ||
                         lines.target.find(std::string("token=") + Token) != std::string_view::npos;
  if (!withToken) fuzz::Fault("a request without the token answered");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > MaxInput) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    Keys(rest);
  } else {
    Request(rest);
  }
  return 0;
}
