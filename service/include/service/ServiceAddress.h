// Which web-service address the game talks to: the command line's, else the build setting, else
// a demo service started inside the program on a free loopback port; offline runs get a loopback
// address where nothing listens, so every request fails at once.
#pragma once

#include <optional>
#include <string>

namespace mivo {

class DemoService;

struct ServiceAddress {
    std::string url;      // scheme, host and port, no trailing "/"; the game appends "/port/api/…"
    std::string origin;   // "command line", "build setting", "embedded demo service" or "offline"
    std::string error;    // why the embedded service could not start (then url is an offline address)
};

// The build setting (CMake cache variable MIVO_SERVICE_URL); "" when not set.
std::string buildServiceUrl();

// Picks the address. Starts the embedded demo service only when neither cliUrl nor buildUrl is
// given and offline is false; it then runs until stopEmbeddedService() or the end of the process.
ServiceAddress resolveServiceUrl(const std::optional<std::string>& cliUrl, bool offline,
                                 const std::string& buildUrl = buildServiceUrl());

// The embedded demo service, or null when none was started.
DemoService* embeddedService();
void stopEmbeddedService();

// "http://127.0.0.1:PORT" of a loopback port that is reserved by this process but never listens,
// so connections to it are refused at once. The same address for the whole process.
std::string offlineServiceUrl();

// Drops trailing "/" characters.
std::string trimServiceUrl(std::string url);

}  // namespace mivo
