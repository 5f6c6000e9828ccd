// What the web host answers to a request, decided from the request's lines alone: every
// request must come with the run's token (the page's cookie, or the address the program
// printed); its Host must be the address the connection arrived on (or localhost, on the
// loopback), so that a name of another site that leads here is refused (DNS rebinding);
// and the page's connection for keys must come from the page's own origin.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The request, as the HTTP library read it.
struct WebRequest {
  std::string_view method;
  std::string_view target;
  std::optional<std::string_view> host;
  std::optional<std::string_view> origin;
  std::string_view cookie;  // every Cookie line, joined by "; "
  bool upgrade = false;     // asks for a WebSocket
};

// Where the request arrived and what the run's token is.
struct WebPlace {
  std::string address;  // the local address of the connection: 127.0.0.1, ::1 ...
  bool loopback = true;
  int port = 0;
  std::string token;
};

enum class WebRoute {
  Page,       // GET /: the page
  Script,     // GET /page.js
  Printout,   // GET /printout.pdf: the printer's output so far
  Screen,     // GET /screen.png: the screen as it stands
  Socket,     // GET /socket, a WebSocket: the page's screen and keys
  SetCookie,  // GET /?token=TOKEN: the cookie set, and on to /
  Refused,    // `status` and `reason` say why
};

struct WebAnswer {
  WebRoute route = WebRoute::Refused;
  int status = 200;
  std::string_view reason;  // for Refused: a sentence for the person reading it
};

WebAnswer RouteRequest(const WebRequest& request, const WebPlace& place);

// The cookie that carries the token: named after the port, since a browser sends a host's
// cookies to all its ports.
std::string CookieName(int port);
std::string SetCookieLine(const WebPlace& place);

// The token of a run: 32 hexadecimal digits, 128 random bits. Empty when the system gives
// no random bytes.
std::string MakeToken();
