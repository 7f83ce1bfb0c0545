// The HTTP client's transport in the browser (WebAssembly builds): the page's own fetch.
#pragma once

#include <memory>

#include "net/HttpTransport.h"

namespace petal {

// The browser transport (WebAssembly builds): every transfer is one call of the page's fetch, with
// the same limits as the libcurl one: http and https only (also after redirects), the connect and
// total timeouts, and the body limit, which aborts the download as soon as it is passed. The
// browser verifies TLS peers itself and caps redirects at its own limit.
std::unique_ptr<HttpTransport> makeFetchTransport();

}  // namespace petal
