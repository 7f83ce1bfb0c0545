// The browser page served beside the catalogue (`mivo-service --web DIR`): the page at "/" and the
// files of DIR by their plain names, so the page talks to the service at its own origin.
#pragma once

#include <functional>
#include <string>

#include <httplib.h>

namespace mivo {

// The page every web folder must have.
constexpr const char* kWebPageFile = "mivo.html";

// Answers "/" (the page) and "/NAME" for the page's regular files directly in `dir` (no sub-folders,
// no hidden files, see isWebFileName); handed to addServiceRoutes, which runs it ahead of the
// catalogue's routes. Where the build wrote NAME.br or NAME.gz beside a file, the one the request
// accepts is sent as it is (with its Content-Encoding); nothing is compressed per request. Files
// named by their contents may be kept for a year, the others are revalidated (webCacheControl);
// the service's own answers stay "no-store". `prepare` as for the service routes.
httplib::Server::HandlerWithResponse webPageHandler(const std::string& dir,
                                                    std::function<bool(httplib::Response&)> prepare);

// The content type of a page file by its extension (application/wasm for the program, which
// browsers insist on for streaming compilation).
std::string webContentType(const std::string& name);

// True for a name that changes with the file's contents: NAME.<16 hex digits>.EXT.
bool isContentNamedWebFile(const std::string& name);

// The Cache-Control of a page file: kept for a year when named by its contents, else "no-cache".
std::string webCacheControl(const std::string& name);

// The coding to send for an Accept-Encoding header: "br" or "gzip" when accepted (q above 0, or
// "*") and the copy is there, brotli first; "" for the file itself.
std::string acceptedWebEncoding(const std::string& acceptEncoding, bool haveBrotli, bool haveGzip);

// True for a name that may be served from the web folder: letters, digits, ".", "-" and "_", not
// starting with ".", ending in one of the page's extensions (.html .js .wasm .data .css .png .ico
// .webmanifest).
bool isWebFileName(const std::string& name);

}  // namespace mivo
