/*
 * Decides the answer to a request from its lines and the place it arrived at, keeping nothing
 * between calls. RouteRequest checks the Host, then the method, then the token, and looks the path
 * up last, so that a caller without the token cannot learn which paths exist. The token first
 * comes in the query of "/" and afterwards in the cookie, so setting and checking must use the
 * same CookieName. The reasons are constants, so an answer stays valid after its request is gone.
 */
#include "hosts/web_requests.h"

#include <sys/random.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>

namespace {

constexpr std::string_view NoToken =
    "This page belongs to a running orbiplot: open the address it printed, with its token.";
constexpr std::string_view WrongToken = "The token is not this run's.";
constexpr std::string_view WrongHost = "The address asked for is not this program's.";
constexpr std::string_view NoHost = "The request names no Host.";
constexpr std::string_view WrongOrigin = "Keys are taken only from the program's own page.";
constexpr std::string_view NoSuchPage = "There is no such page.";
constexpr std::string_view OnlyGet = "Only pages are read here.";
constexpr std::string_view NotASocket = "The page's connection is a WebSocket.";

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: a negative char passed to tolower is undefined behaviour.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Compares in a time that depends on the length alone, so that the time of a refusal tells
// nothing of how much of a guess was right.
bool SameToken(std::string_view given, std::string_view token) {
  // An empty token matches nothing, or a bare "token=" would be let in.
  if (given.size() != token.size() || token.empty()) return false;
  unsigned char differ = 0;
  for (std::size_t i = 0; i < token.size(); ++i) {
    // A differing bit stays set to the end: 'a' against 'c' leaves 2, whatever follows.
    differ |= static_cast<unsigned char>(given[i] ^ token[i]);
  }
  return differ == 0;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The name part of a Host line: "127.0.0.1:8080" -> "127.0.0.1", "[::1]:8080" -> "::1";
// nothing when the port is not a number.
std::optional<std::string_view> HostName(std::string_view host) {
  // Keeps its leading colon, so that "host:" is refused below while "host", with no port at all,
  // passes.
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    port = host.substr(close + 1);
    // In "[::1]:8080" the bracket closes at 4, so the three characters from 1 are the name and
    // ":8080" is the port.
    host = host.substr(1, close - 1);
    if (!port.empty() && port.front() != ':') return std::nullopt;
  } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
    // Splits at the first colon: a bare "::1" leaves "::1" as the port, whose second colon fails
    // the digit test, so IPv6 needs its brackets.
    port = host.substr(colon);
    host = host.substr(0, colon);
  }
  if (!port.empty()) {
    port.remove_prefix(1);
    if (port.empty() || port.size() > 5) return std::nullopt;
    for (char c : port) {
      if (c < '0' || c > '9') return std::nullopt;
    }
  }
  return host;
}

bool HostIsOurs(std::string_view host, const WebPlace& place) {
  const std::optional<std::string_view> name = HostName(host);
  if (!name) return false;
  return EqualNoCase(*name, place.address) || (place.loopback && EqualNoCase(*name, "localhost"));
}

// The value of the cookie `name` among the cookie lines, each of which it is compared with.
bool CookieHasToken(std::string_view cookies, std::string_view name, std::string_view token) {
  bool found = false;
  while (!cookies.empty()) {
    const std::size_t end = cookies.find(';');
    const std::string_view pair = Trim(cookies.substr(0, end));
    // Without the npos case, end + 1 would wrap to 0 and the loop would read the same text
    // forever.
    cookies = end == std::string_view::npos ? std::string_view() : cookies.substr(end + 1);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos || Trim(pair.substr(0, equals)) != name) continue;
    // SameToken stands left of the ||, so it still runs after a match; among cookies of the same
    // name, one right value is enough.
    found = SameToken(Trim(pair.substr(equals + 1)), token) || found;
  }
  return found;
}

// The token=... of a query, when it has one.
std::optional<std::string_view> QueryToken(std::string_view query) {
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view item = query.substr(0, end);
    // The first token= wins and is taken as it stands, without percent-decoding, which hexadecimal
    // digits do not need. An empty value is still a token given, and is refused as wrong.
    if (item.substr(0, 6) == "token=") return item.substr(6);
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
  }
  return std::nullopt;
}

WebAnswer Refuse(int status, std::string_view reason) {
  return {WebRoute::Refused, status, reason};
}

struct Path {
  std::string_view path;
  WebRoute route;
};
// Matched whole and case-sensitively. SetCookie and Refused have no entry, being outcomes of the
// checks.
constexpr Path Paths[] = {
    {"/", WebRoute::Page},
    {"/page.js", WebRoute::Script},
    {"/printout.pdf", WebRoute::Printout},
    {"/screen.png", WebRoute::Screen},
    {"/socket", WebRoute::Socket},
};

}  // namespace

std::string CookieName(int port) {
  return "orbiplot-" + std::to_string(port);
}

std::string SetCookieLine(const WebPlace& place) {
  // HttpOnly keeps the token from scripts, and SameSite=Strict from requests that other sites
  // start.
  return CookieName(place.port) + "=" + place.token + "; Path=/; HttpOnly; SameSite=Strict";
}

WebAnswer RouteRequest(const WebRequest& request, const WebPlace& place) {
  if (!request.host) return Refuse(400, NoHost);
  if (!HostIsOurs(*request.host, place)) return Refuse(403, WrongHost);
  if (request.method != "GET") return Refuse(405, OnlyGet);
  const std::size_t mark = request.target.find('?');
  // With no '?', mark is npos and the whole target is the path; "/?token=ab" gives "/" and
  // "token=ab".
  const std::string_view path = request.target.substr(0, mark);
  const std::string_view query =
      mark == std::string_view::npos ? std::string_view() : request.target.substr(mark + 1);
  // A cookie left by an earlier run on this port fails here too, and opening the new address
  // replaces it.
  if (!CookieHasToken(request.cookie, CookieName(place.port), place.token)) {
    const std::optional<std::string_view> token = QueryToken(query);
    if (path != "/" || !token) return Refuse(403, NoToken);
    if (!SameToken(*token, place.token)) return Refuse(403, WrongToken);
    return {WebRoute::SetCookie, 303, {}};
  }
  for (const Path& p : Paths) {
    if (p.path != path) continue;
    if (p.route == WebRoute::Socket) {
      if (!request.upgrade) return Refuse(400, NotASocket);
      // The page's own origin: this scheme and the very Host its request names.
      const std::string own = "http://" + std::string(*request.host);
      if (!request.origin || !EqualNoCase(*request.origin, own)) return Refuse(403, WrongOrigin);
    }
    // The page opened with the token, the cookie already set: on to the address without it.
    if (p.route == WebRoute::Page && QueryToken(query)) return {WebRoute::SetCookie, 303, {}};
    return {p.route, 200, {}};
  }
  return Refuse(404, NoSuchPage);
}

std::string MakeToken() {
  std::array<std::uint8_t, 16> bits{};
  std::size_t got = 0;
  while (got < bits.size()) {
    // May deliver fewer bytes than asked or be interrupted by a signal, hence the loop and the
    // running count.
    const ssize_t n = getrandom(bits.data() + got, bits.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    got += static_cast<std::size_t>(n);
  }
  static constexpr char Hex[] = "0123456789abcdef";
  std::string token;
  for (std::uint8_t b : bits) {
    // High half first: 0x3f becomes "3f", and 16 bytes make 32 digits.
    token += Hex[b >> 4];
    token += Hex[b & 15];
  }
  return token;
}
