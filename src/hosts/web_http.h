// The web host's requests as Beast reads them: the limits every request is read under, its
// lines as the answer is decided from them, and the answer to one that cannot be read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>  // before Asio, whose awaitable.hpp of Boost 1.74 uses std::exchange unasked

#include <boost/beast/http.hpp>

#include "hosts/web_requests.h"

using WebHttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using WebHttpParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// A request's lines may take this many bytes, and its body (which no page sends) this many.
inline constexpr std::uint32_t MaxHeaderBytes = 8192;
inline constexpr std::uint64_t MaxBodyBytes = 1024;

void LimitRequest(WebHttpParser& parser);

// The lines RouteRequest decides from; the Cookie lines joined into `cookies`, which the
// answer points into.
WebRequest RequestLines(const WebHttpRequest& request, std::string& cookies);

// The status of the answer to a request that cannot be read: 431 for lines too long, 413
// for a body too large, 400 for the rest.
int UnreadableStatus(const boost::beast::error_code& error);
