// The web service's answers as routes of an HTTP server: the app lists, the policy text and the
// catalogue's files. Shared by the service and its fuzz target, which feeds raw requests to them.
#pragma once

#include <functional>
#include <string>

#include <httplib.h>

#include "Catalogue.h"

namespace mivo {

// The largest request body the service takes (and drops: it answers only GET, HEAD and OPTIONS).
constexpr size_t kRequestBodyLimit = 64 * 1024;

// Adds the three routes to `server`, with the service's request size limit and default headers,
// and ahead of them the answer to a request whose body is not taken (any Transfer-Encoding, a
// Content-Length over the limit or unreadable: "413" or "400" saying the connection closes, which
// ServiceServer does before reading the body). `ahead`, if given, runs next, before the routes.
// `baseUrl` gives the address icon URLs are built on; `prepare` runs first for every request
// (delay, failure injection) and returns false when it has answered already. The catalogue must
// outlive the server.
void addServiceRoutes(httplib::Server& server, const Catalogue& catalogue, std::function<std::string()> baseUrl,
                      std::function<bool(httplib::Response&)> prepare,
                      httplib::Server::HandlerWithResponse ahead = nullptr);

}  // namespace mivo
