// The web service's answers as routes of an HTTP server: the app lists, the policy text and the
// catalogue's files. Shared by the service and its fuzz target, which feeds raw requests to them.
#pragma once

#include <functional>
#include <string>

#include <httplib.h>

#include "Catalogue.h"

namespace mivo {

// Adds the three routes to `server`, with the service's request size limit and default headers. `baseUrl` gives the address icon URLs are built on;
// `prepare` runs first for every request (delay, failure injection) and returns false when it has
// answered already. The catalogue must outlive the server.
void addServiceRoutes(httplib::Server& server, const Catalogue& catalogue, std::function<std::string()> baseUrl,
                      std::function<bool(httplib::Response&)> prepare);

}  // namespace mivo
