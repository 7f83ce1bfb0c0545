// The HTTP client's transport on native builds: libcurl on a worker thread of its own, with the
// trust settings a host can give it (a private certificate authority).
#pragma once

#include <memory>
#include <string>

#include "net/HttpTransport.h"

namespace petal {

struct CurlSettings {
    // A PEM file of certificate authorities trusted for https peers in place of the system's CA
    // bundle (e.g. the authority of a private server); empty: the system bundle. The system's
    // certificate folder, where libcurl was built with one (Debian: /etc/ssl/certs), stays trusted.
    // Verification of peers and host names is never switched off.
    std::string caFile;
};

// The libcurl transport: one worker thread running every transfer at once (curl multi). Only http
// and https are allowed, also after redirects; TLS peers and host names are verified.
std::unique_ptr<HttpTransport> makeCurlTransport(const CurlSettings& settings = {});

}  // namespace petal
