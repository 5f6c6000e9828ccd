/*
 * Bounds the parser before it reads, turns a parsed request into the views that routing works on,
 * and maps a failed read to a status.
 */
#include "hosts/web_http.h"

#include <boost/beast/websocket/rfc6455.hpp>

namespace http = boost::beast::http;

void LimitRequest(WebHttpParser& parser) {
  parser.header_limit(MaxHeaderBytes);
  parser.body_limit(MaxBodyBytes);
}

WebRequest RequestLines(const WebHttpRequest& request, std::string& cookies) {
  WebRequest lines;
  lines.method = request.method_string();
  lines.target = request.target();
  // An absent Host stays nullopt, which RouteRequest answers with 400; an empty one gets 403.
  if (const auto host = request.find(http::field::host); host != request.end()) {
    lines.host = host->value();
  }
  if (const auto origin = request.find(http::field::origin); origin != request.end()) {
    lines.origin = origin->value();
  }
  cookies.clear();
  for (auto [line, end] = request.equal_range(http::field::cookie); line != end; ++line) {
    if (!cookies.empty()) cookies += "; ";
    cookies += line->value();
  }
  // Taken after the last append, because a growing string may move its buffer and leave the view
  // dangling.
  lines.cookie = cookies;
  lines.upgrade = boost::beast::websocket::is_upgrade(request);
  return lines;
}

int UnreadableStatus(const boost::beast::error_code& error) {
  if (error == http::error::header_limit || error == http::error::buffer_overflow) return 431;
  if (error == http::error::body_limit) return 413;
  return 400;
}
