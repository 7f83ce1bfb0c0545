#include "HostileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>

#include <zlib.h>

namespace mivo::faults {

namespace {



// The bit-by-bit CRC-32 that PNG chunks use. Empty input gives 0.
uint32_t crc32(const std::string& bytes) {
    uint32_t c = 0xffffffffu;
    // The bytes are read as unsigned, since a negative char would be sign-extended and change the
    // upper bits of c.
    for (unsigned char b : bytes) {
        c ^= b;
        // 0 - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

// Most significant byte first, as PNG wants: 60000 is 0xEA60 and becomes 00 00 EA 60.
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers type and data. A chunk with no data
// is therefore 12 bytes long.
std::string pngChunk(const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

// A PNG whose header claims 60000 x 60000 RGBA pixels, with a few bytes of image data.
std::string hugeIcon() {
    // The explicit lengths here and below keep the zero bytes, at which a plain literal would end.
    std::string ihdr = be32(60000) + be32(60000) + std::string("\x08\x06\x00\x00\x00", 5);
    // The checksums are correct, so the header passes a CRC check and the decoder has to deal with
    // the size itself: 60000 x 60000 x 4 is 14.4 billion bytes.
    return kPngSignature + pngChunk("IHDR", ihdr) + pngChunk("IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) +
           pngChunk("IEND", "");
}

// A valid PNG of one colour, w x h RGBA, compressed as tightly as zlib can (a 4096 x 4096 one is
// about 66 KB), made row by row so the raw picture is never held.
std::string solidPng(uint32_t w, uint32_t h) {
    std::string ihdr = be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
    std::string row(1 + size_t(w) * 4, '\0');  // filter byte 0, then the pixels
    for (size_t x = 0; x < w; ++x) row.replace(1 + x * 4, 4, "\x3c\x8c\xd2\xff", 4);
    z_stream z{};
    deflateInit(&z, 9);
    std::string idat;
    char out[65536];
    for (uint32_t y = 0; y < h; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == h ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, flush);
            idat.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return kPngSignature + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat) + pngChunk("IEND", "");
}

const std::string& smallIcon() {
    static const std::string png = solidPng(64, 64);
    return png;
}

const std::string& icon4096() {
    static const std::string png = solidPng(4096, 4096);
    return png;
}

const std::string& icon1024() {
    static const std::string png = solidPng(1024, 1024);
    return png;
}

// The fixed seed gives the same 3000 bytes on every call, so a failure can be repeated. The
// unsigned multiplication wraps, and bits 16 to 23 of each value become the byte.
std::string brokenIcon() {
    std::string noise;
    uint32_t x = 12345;
    for (int i = 0; i < 3000; ++i) {
        x = x * 1103515245u + 12345u;
        noise += static_cast<char>(x >> 16);
    }
    return kPngSignature + noise;
}

std::string listType(const std::string& path) {
    return path.substr(path.find("type=") == std::string::npos ? path.size() : path.find("type=") + 5);
}

// A good list of `apps` apps whose icons are "/icon/TYPE_N.png" on this server. Long lists leave
// out the promotional pictures, so 30 000 apps stay under the 4 MB body limit.
std::string listFor(const std::string& base, const std::string& path, int apps) {
    std::string type = listType(path);
    std::string body = R"({"code":200,"msg":"ok","data":{"type":)" + (type.empty() ? std::string("1") : type) + R"(,"apps":[)";
    const bool compact = apps > 100;
    for (int i = 0; i < apps; ++i) {
        std::string n = type + "_" + std::to_string(i);
        if (i) body += ",";
        body += R"({"app_id":)" + std::to_string(i + 1) + R"(,"app_name":"Hostile )" + n +
                R"(","app_link":"l?id=h)" + n + R"(","app_image":")" + base + "/icon/" + n + ".png\"";
        if (!compact)
            body += R"(,"ac_image1":")" + base + "/icon/a" + n + R"(.png","ac_image2":")" + base + "/icon/b" + n + R"(.png")";
        body += "}";
    }
    return body + "]}}";
}

// The Content-Length is taken from the body, so the HTTP framing is right and the trouble lies in
// the status or the content.
std::string answer(int status, const std::string& reason, const std::string& body,
                   const std::string& type = "application/json") {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

const char* hostileName(Hostile mode) {
    switch (mode) {
        case Hostile::Silent: return "silent";
        case Hostile::Drip: return "drip";
        case Hostile::Status500: return "status500";
        case Hostile::Truncated: return "truncated";
        case Hostile::Huge: return "huge";
        case Hostile::Garbage: return "garbage";
        case Hostile::WrongShape: return "wrong_shape";
        case Hostile::DeepNesting: return "deep_nesting";
        case Hostile::HugeStrings: return "huge_strings";
        case Hostile::BrokenIcon: return "broken_icon";
        case Hostile::HugeIcon: return "huge_icon";
        case Hostile::RedirectFile: return "redirect_file";
        case Hostile::RedirectFtp: return "redirect_ftp";
        case Hostile::HugeIcon4096: return "huge_icon_4096";
        case Hostile::LargeIcon1024: return "large_icon_1024";
        case Hostile::ManyApps: return "many_apps";
        case Hostile::StaleIcons: return "stale_icons";
    }
    return "?";
}

const std::vector<Hostile>& allHostile() {
    // Made on first use: benchmarks register their cases from it before main().
    static const std::vector<Hostile> all = {
        Hostile::Silent,   Hostile::Drip,        Hostile::Status500,   Hostile::Truncated, Hostile::Huge,
        Hostile::Garbage,  Hostile::WrongShape,  Hostile::DeepNesting, Hostile::HugeStrings, Hostile::BrokenIcon,
        Hostile::HugeIcon, Hostile::RedirectFile, Hostile::RedirectFtp, Hostile::HugeIcon4096, Hostile::ManyApps,
        Hostile::StaleIcons, Hostile::LargeIcon1024};
    return all;
}

std::string staleIconPath(int type, bool notFound) {
    return "/icon/" + std::to_string(type) + (notFound ? "_0.png" : "_1.png");
}

HostileServer::HostileServer(Hostile mode, int appsPerList)
    : mode_(mode), appsPerList_(appsPerList > 0 ? appsPerList : mode == Hostile::ManyApps ? 30000 : 6) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("hostile server: no socket");
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("hostile server: cannot listen on the loopback address");
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HostileServer::~HostileServer() {
    // The order matters: once the acceptor is joined no client can be added, so the loop below
    // reaches every one that is left.
    stop_ = true;
    acceptor_.join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // shutdown wakes a worker blocked on its socket but leaves the descriptor open. Closing it
        // is the worker's job, and doing so here would close it twice.
        for (int fd : clients_) ::shutdown(fd, SHUT_RDWR);
    }
    // Workers are detached; wait for the last one to leave.
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return active_ == 0; });
    lock.unlock();
    ::close(listenFd_);
}

std::string HostileServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::map<std::string, int> HostileServer::hits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_;
}

// With /icon/a.png asked for twice and /icon/b.png once, the prefix /icon/ gives 3. An empty
// prefix counts every request.
int HostileServer::hitsStartingWith(const std::string& prefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& [path, count] : hits_)
        if (path.compare(0, prefix.size(), prefix) == 0) n += count;
    return n;
}

std::string HostileServer::refusedUrl() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0 here, so bind picks a free one whose number is read back before the socket
    // is closed.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);  // bound, never listened: connections to it are refused
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

void HostileServer::acceptLoop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // accept4 alone could block for good; the short poll lets the loop see stop_ within about
        // 20 ms.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        clients_.push_back(fd);
        // Counted before the thread starts, so the destructor cannot find zero while a worker is
        // still on its way.
        ++active_;
        std::thread([this, fd] { serve(fd); }).detach();
    }
}

// True means that every byte was handed to the system, not that the peer has read it. False means
// that the peer is gone or the server is stopping.
bool HostileServer::sendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size() && !stop_) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // test process. The socket is a blocking one, so a large send may still wait for the
        // reader; the destructor's shutdown ends that wait.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
        // Partial sends and headers count as well, so the total shows how much a client let
        // through before it hung up.
        sent_ += n;
    }
    return done == bytes.size();
}

// Keeps the connection open, reading and dropping whatever comes, until the peer or the server closes.
void HostileServer::holdOpen(int fd) {
    char buf[512];
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        // A result of 0 means that the peer closed or the destructor shut the socket down; a
        // negative one is an error.
        if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
}

void HostileServer::serve(int fd) {
    // The request head, for at most two seconds.
    std::string head;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384 && !stop_ &&
           std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char buf[2048];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
    }
    std::string path = "/";
    size_t sp = head.find(' ');
    if (sp != std::string::npos) path = head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++hits_[path];
    }
    const bool isIcon = path.rfind("/icon/", 0) == 0;
    const bool isList = path.find("appList") != std::string::npos;
    switch (mode_) {
        case Hostile::Silent:
            holdOpen(fd);
            break;
        case Hostile::Drip: {
            if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n")) break;
            while (!stop_) {
                if (!sendAll(fd, "[")) break;
                for (int i = 0; i < 50 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            break;
        }
        case Hostile::Status500:
            sendAll(fd, answer(500, "Internal Server Error", R"({"code":500,"msg":"down"})"));
            break;
        case Hostile::Truncated:
            sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4000\r\n\r\n" +
                            listFor(baseUrl(), path, appsPerList_).substr(0, 100));
            break;
        case Hostile::Huge: {
            if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 104857600\r\n\r\n"))
                break;
            const std::string chunk(64 * 1024, ' ');
            for (int i = 0; i < 1600 && sendAll(fd, chunk); ++i) {
            }
            break;
        }
        case Hostile::Garbage:
            sendAll(fd, answer(200, "OK", "\x01\xff{{\"data\":[}}]]\xc3\x28 not json at all"));
            break;
        case Hostile::WrongShape:
            sendAll(fd, answer(200, "OK", R"({"code":"200","data":{"apps":{"app_link":7},"p_content":[1,2]},"apps":[null,true,"x"]})"));
            break;
        case Hostile::DeepNesting:
            sendAll(fd, answer(200, "OK", R"({"data":{"apps":)" + std::string(200000, '[') + std::string(200000, ']') + "}}"));
            break;
        case Hostile::HugeStrings: {
            std::string big(1 << 20, 'A');
            sendAll(fd, answer(200, "OK", R"({"code":200,"data":{"p_content":")" + big + R"(","apps":[{"app_id":1,"app_name":")" +
                                              big + R"(","app_link":")" + big + R"(","app_image":")" + baseUrl() + "/icon/" +
                                              big.substr(0, 4000) + R"("}]}})"));
            break;
        }
        case Hostile::BrokenIcon:
        case Hostile::HugeIcon:
            if (isIcon)
                sendAll(fd, answer(200, "OK", mode_ == Hostile::HugeIcon ? hugeIcon() : brokenIcon(), "image/png"));
            else if (isList)
                sendAll(fd, answer(200, "OK", listFor(baseUrl(), path, appsPerList_)));
            else
                sendAll(fd, answer(200, "OK", R"({"code":200,"data":{"p_content":"Privacy policy."}})"));
            break;
        case Hostile::HugeIcon4096:
        case Hostile::LargeIcon1024:
        case Hostile::ManyApps:
        case Hostile::StaleIcons: {
            const bool notFound = mode_ == Hostile::StaleIcons && path.size() >= 8 &&
                                  path.compare(path.size() - 6, 6, "_0.png") == 0;
            const bool fiveMb = mode_ == Hostile::StaleIcons && path.size() >= 8 &&
                                path.compare(path.size() - 6, 6, "_1.png") == 0;
            if (isIcon && notFound)
                sendAll(fd, answer(404, "Not Found", "<html>gone</html>", "text/html"));
            else if (isIcon && fiveMb)
                sendAll(fd, answer(200, "OK", smallIcon() + std::string(5 * 1024 * 1024, '\0'), "image/png"));
            else if (isIcon)
                sendAll(fd, answer(200, "OK",
                                   mode_ == Hostile::HugeIcon4096    ? icon4096()
                                   : mode_ == Hostile::LargeIcon1024 ? icon1024()
                                                                     : smallIcon(),
                                   "image/png"));
            else if (isList)
                sendAll(fd, answer(200, "OK", listFor(baseUrl(), path, appsPerList_)));
            else
                sendAll(fd, answer(200, "OK", R"({"code":200,"data":{"p_content":"Privacy policy."}})"));
            break;
        }
        case Hostile::RedirectFile:
        case Hostile::RedirectFtp: {
            std::string to = mode_ == Hostile::RedirectFile ? "file:///etc/passwd" : "ftp://127.0.0.1:" + std::to_string(port_) + "/x";
            sendAll(fd, "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            break;
        }
    }
    ::shutdown(fd, SHUT_WR);
    // Let the peer read what was sent before the socket goes.
    holdOpen(fd);
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < clients_.size(); ++i)
        if (clients_[i] == fd) {
            clients_[i] = clients_.back();
            clients_.pop_back();
            break;
        }
    ::close(fd);
    if (--active_ == 0) idle_.notify_all();
}

}  // namespace mivo::faults
