/*
 * Serves the web page's files from one folder, ahead of the service's own routes. The handler
 * turns the request path into a plain file name, lets isWebFileName decide whether it may be
 * looked up, and leaves what it does not serve to the routes. For a file that exists it picks a
 * compressed copy by the Accept-Encoding header, then sets the caching headers and the content
 * type from the requested name, not from the copy's name.
 */
#include "WebPage.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <sstream>

namespace mivo {

namespace fs = std::filesystem;

std::string webContentType(const std::string& name) {
    auto ends = [&](const char* ext) {
        std::string e = ext;
        return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".html")) return "text/html; charset=utf-8";
    if (ends(".js")) return "text/javascript; charset=utf-8";
    if (ends(".wasm")) return "application/wasm";
    if (ends(".css")) return "text/css; charset=utf-8";
    if (ends(".png")) return "image/png";
    if (ends(".json")) return "application/json; charset=utf-8";
    if (ends(".webmanifest")) return "application/manifest+json; charset=utf-8";
    if (ends(".ico")) return "image/x-icon";
    // Also the type of ".data" files, which isWebFileName lets through.
    return "application/octet-stream";
}

// Slashes are refused and so is a leading dot, so a name can neither be ".." nor reach another
// folder.
bool isWebFileName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == '_';
        if (!ok) return false;
    }
    // Only what a page is made of: the build folder's other files (CMake's cache, makefiles) stay private.
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    // Only the last extension counts: app.js.br ends in ".br" and is refused, so a compressed copy
    // is reached only through the name of its original.
    std::string ext = name.substr(dot);
    for (const char* allowed : {".html", ".js", ".wasm", ".data", ".css", ".png", ".ico", ".webmanifest"})
        if (ext == allowed) return true;
    return false;
}

bool isContentNamedWebFile(const std::string& name) {
    // Matches app.0123456789abcdef.js but not app.js. Being static, the pattern is compiled once.
    static const std::regex named(R"(^[A-Za-z0-9_-]+\.[0-9a-f]{16}\.[a-z]+$)");
    return std::regex_match(name, named);
}

std::string webCacheControl(const std::string& name) {
    // 31536000 seconds are 365 days, during which a browser need not ask again, so the contents
    // behind such a name must not change. Other names may be stored but are checked with the
    // server before each reuse.
    if (isContentNamedWebFile(name)) return "public, max-age=31536000, immutable";
    return "no-cache";
}

// Weights are only tested against zero and do not rank the codings: "gzip;q=0.5, br" gives "br"
// when both copies exist, and "gzip" when only that one does. An empty result means the plain
// file.
std::string acceptedWebEncoding(const std::string& acceptEncoding, bool haveBrotli, bool haveGzip) {
    // The codings listed, each with its weight (q=0 refuses it).
    auto accepts = [&](const std::string& coding) {
        size_t pos = 0;
        // The last item sets pos to size + 1, which ends the loop; an empty header makes one pass
        // with an empty token and accepts nothing.
        while (pos <= acceptEncoding.size()) {
            size_t end = acceptEncoding.find(',', pos);
            if (end == std::string::npos) end = acceptEncoding.size();
            std::string item = acceptEncoding.substr(pos, end - pos);
            pos = end + 1;
            size_t semi = item.find(';');
            std::string token = item.substr(0, semi);
            token.erase(0, token.find_first_not_of(" \t"));
            // For a blank item the search finds nothing, and npos + 1 wraps to 0, which is valid
            // on the empty token.
            token.erase(token.find_last_not_of(" \t") + 1);
            for (char& c : token) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (token != coding && token != "*") continue;
            if (semi == std::string::npos) return true;
            std::string params = item.substr(semi + 1);
            size_t q = params.find("q=");
            if (q == std::string::npos) return true;
            // strtod stops at the first character that is not part of the number, so parameters
            // after the weight do no harm.
            return std::strtod(params.c_str() + q + 2, nullptr) > 0.0;
        }
        return false;
    };
    if (haveBrotli && accepts("br")) return "br";
    if (haveGzip && accepts("gzip")) return "gzip";
    return "";
}

httplib::Server::HandlerWithResponse webPageHandler(const std::string& dir,
                                                    std::function<bool(httplib::Response&)> prepare) {
    // Returns false only when there is no such file, so the request can go on to the routes.
    // Folder and callback are captured by value because the handler outlives this call.
    auto serve = [dir, prepare](const std::string& name, const httplib::Request& req, httplib::Response& res) {
        std::error_code ec;
        fs::path path = fs::path(dir) / name;
        if (!fs::is_regular_file(path, ec)) return false;
        // Runs after the file check, so a request passed on to the routes has not been through it
        // here. False means that it has answered already, hence the request counts as handled.
        if (!prepare(res)) return true;
        // The copy compressed at build time that the browser accepts, sent as it is.
        fs::path br = path.string() + ".br", gz = path.string() + ".gz";
        const bool haveBr = fs::is_regular_file(br, ec), haveGz = fs::is_regular_file(gz, ec);
        std::string coding = acceptedWebEncoding(req.get_header_value("Accept-Encoding"), haveBr, haveGz);
        fs::path sent = coding == "br" ? br : coding == "gzip" ? gz : path;
        std::ifstream in(sent, std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        // Reached when the file passed the check above but could not be opened.
        if (!in && !in.eof()) {
            res.status = 500;
            res.set_content("{\"error\":\"unreadable\"}", "application/json; charset=utf-8");
            return true;
        }
        // Headers are a multimap and set_header adds an entry, so a value set earlier would be
        // sent as well.
        res.headers.erase("Cache-Control");
        res.set_header("Cache-Control", webCacheControl(name));
        // Set even when the plain file is sent, since a cache must not give one browser's variant
        // to another that accepts different codings.
        if (haveBr || haveGz) res.set_header("Vary", "Accept-Encoding");
        if (!coding.empty()) res.set_header("Content-Encoding", coding);
        // A body of known length from a provider: the server never compresses it again on the way out.
        auto data = std::make_shared<std::string>(body.str());
        res.set_content_provider(data->size(), webContentType(name),
                                 [data](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return sink.write(data->data() + offset, length);
                                 });
        return true;
    };
    // Ahead of every route: "/" and the plain names of the page's files; the rest (the catalogue,
    // its API) goes on to the service's routes.
    return [serve](const httplib::Request& req, httplib::Response& res) {
        using Answer = httplib::Server::HandlerResponse;
        if (req.method != "GET" && req.method != "HEAD") return Answer::Unhandled;
        std::string name = req.path == "/" ? std::string(kWebPageFile) : req.path.substr(1);
        if (!isWebFileName(name)) return Answer::Unhandled;
        return serve(name, req, res) ? Answer::Handled : Answer::Unhandled;
    };
}

}  // namespace mivo
