// The page has no libcurl. The desktop session asks for the libcurl transport only for --ca-file,
// which the page never passes: it gets the browser's fetch, which checks https peers against the
// browser's own authorities (a page cannot bring its own).
#include "net/curl/CurlTransport.h"
#include "net/fetch/FetchTransport.h"

namespace petal {

std::unique_ptr<HttpTransport> makeCurlTransport(const CurlSettings&) { return makeFetchTransport(); }

}  // namespace petal
