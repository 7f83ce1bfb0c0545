// Any bytes as requests to the web service (one or more, as a client would send them on one
// connection): parsing and answering never crash, every answer is a well-formed HTTP response, and
// no answer carries a byte of a file outside the catalogue, whatever the path (a symbolic link
// inside the catalogue points at such a file).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <httplib.h>

#include "Catalogue.h"
#include "Routes.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSecret = "SECRET-OUTSIDE-THE-CATALOGUE";

// A request stream over the input; what the server writes is kept.
class MemoryStream : public httplib::Stream {
public:
    explicit MemoryStream(std::string in) : in_(std::move(in)) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        size_t n = std::min(size, in_.size() - pos_);
        std::copy(in_.data() + pos_, in_.data() + pos_ + n, ptr);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 8080;
    }
    socket_t socket() const override { return INVALID_SOCKET; }
    bool atEnd() const { return pos_ >= in_.size(); }

    std::string out;

private:
    std::string in_;
    size_t pos_ = 0;
};

class FuzzServer : public httplib::Server {
public:
    // Answers the requests in the stream one after another, as on a kept-alive connection.
    void answer(MemoryStream& stream) {
        for (int i = 0; i < 8 && !stream.atEnd(); ++i) {
            bool closed = false;
            if (!process_request(stream, false, closed, nullptr) || closed) break;
        }
    }
};

std::string makeCatalogue() {
    char tmpl[] = "/tmp/service-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    fs::path root = tmpl;
    fs::create_directories(root / "cat" / "icons");
    std::ofstream(root / "cat" / "applist-1.json")
        << R"({"data":{"apps":[{"app_id":1,"app_name":"A","app_link":"x=a.b","app_image":"icons/a.png"}]}})";
    std::ofstream(root / "cat" / "policy-1.html") << "<p>policy</p>";
    std::ofstream(root / "cat" / "icons" / "a.png") << "\x89PNG";
    std::ofstream(root / "secret.txt") << kSecret;
    fs::create_symlink(root / "secret.txt", root / "cat" / "icons" / "link.png");
    fs::create_symlink(root, root / "cat" / "up");
    static std::string remove = root.string();
    std::atexit([] { fs::remove_all(remove); });
    return (root / "cat").string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static mivo::Catalogue catalogue(makeCatalogue());
    static FuzzServer* server = [] {
        auto* s = new FuzzServer();
        mivo::addServiceRoutes(*s, catalogue, [] { return std::string("http://127.0.0.1:8080"); },
                               [](httplib::Response&) { return true; });
        return s;
    }();
    MemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
    server->answer(stream);
    if (stream.out.find(kSecret) != std::string::npos) std::abort();
    if (!stream.out.empty() && stream.out.rfind("HTTP/1.1 ", 0) != 0) std::abort();
    return 0;
}
