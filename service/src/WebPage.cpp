#include "WebPage.h"

#include <filesystem>
#include <fstream>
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
    return "application/octet-stream";
}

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
    std::string ext = name.substr(dot);
    for (const char* allowed : {".html", ".js", ".wasm", ".data", ".css", ".png", ".ico"})
        if (ext == allowed) return true;
    return false;
}

httplib::Server::HandlerWithResponse webPageHandler(const std::string& dir,
                                                    std::function<bool(httplib::Response&)> prepare) {
    auto serve = [dir, prepare](const std::string& name, httplib::Response& res) {
        std::error_code ec;
        fs::path path = fs::path(dir) / name;
        if (!fs::is_regular_file(path, ec)) return false;
        if (!prepare(res)) return true;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        if (!in && !in.eof()) {
            res.status = 500;
            res.set_content("{\"error\":\"unreadable\"}", "application/json; charset=utf-8");
            return true;
        }
        res.set_content(body.str(), webContentType(name).c_str());
        return true;
    };
    // Ahead of every route: "/" and the plain names of the page's files; the rest (the catalogue,
    // its API) goes on to the service's routes.
    return [serve](const httplib::Request& req, httplib::Response& res) {
        using Answer = httplib::Server::HandlerResponse;
        if (req.method != "GET" && req.method != "HEAD") return Answer::Unhandled;
        std::string name = req.path == "/" ? std::string(kWebPageFile) : req.path.substr(1);
        if (!isWebFileName(name)) return Answer::Unhandled;
        return serve(name, res) ? Answer::Handled : Answer::Unhandled;
    };
}

}  // namespace mivo
