// Settings the host passes to the game before start-up; read where the requests are made.
#pragma once

#include <string>

class MivoConfig {
public:
    // Base address (scheme and host, optionally a port; no trailing path) of the publisher's web
    // service, used by the policy and app-list requests. Default: empty (every request then fails
    // at once as not http).
    static void setServiceUrl(const std::string& url);
    static const std::string& getServiceUrl();
    // getServiceUrl() + path, with exactly one "/" between them.
    static std::string serviceUrlFor(const std::string& pathAndQuery);
};
