#pragma once

#include <memory>

#include "net/HttpTransport.h"

namespace petal {

// The libcurl transport: one worker thread running every transfer at once (curl multi). Only http
// and https are allowed, also after redirects; TLS peers and host names are verified.
std::unique_ptr<HttpTransport> makeCurlTransport();

}  // namespace petal
