// A misbehaving web service on the loopback address, for the fault tests and the fault benchmark.
// Every request gets the answer of the server's mode (the app-list and policy paths included); in
// the icon modes the lists are good ones whose icons point back at this server, and the icons
// misbehave. The server never outlives its object: the destructor closes every connection (also
// those it keeps silent or drips into) and joins its threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mivo::faults {

enum class Hostile {
    Silent,        // accepts, reads the request, never answers
    Drip,          // a good status line and headers, then one byte a second
    Status500,     // "500 Internal Server Error" with a short body
    Truncated,     // announces 4000 bytes, sends 100 and closes
    Huge,          // announces and streams 100 MB
    Garbage,       // 200 with bytes that are no JSON
    WrongShape,    // 200 with valid JSON of another shape
    DeepNesting,   // 200 with 200 000 nested arrays
    HugeStrings,   // 200 with a list whose strings are 1 MB each (under the body limit)
    BrokenIcon,    // good lists; icons are a PNG signature followed by noise
    HugeIcon,      // good lists; icons are a PNG that claims 60000 x 60000 pixels
    RedirectFile,  // 302 to file:///etc/passwd
    RedirectFtp,   // 302 to ftp://127.0.0.1/...
    HugeIcon4096,  // good lists; icons are valid 4096 x 4096 PNGs (about 66 KB each on the wire)
    LargeIcon1024, // good lists; icons are valid 1024 x 1024 PNGs, the largest the game takes
    ManyApps,      // lists of 30 000 apps each (a body under the 4 MB limit); small valid icons
    StaleIcons,    // good lists with small valid icons, except that the icon of each list's
                   // first app answers 404 and that of its second a 5 MB body
};

// The icon paths of StaleIcons' misbehaving icons, e.g. "/icon/5_0.png" (404) and "/icon/5_1.png"
// (5 MB) for the popular list (type 5).
std::string staleIconPath(int type, bool notFound);

const char* hostileName(Hostile mode);
// Every mode, for tables of cases.
const std::vector<Hostile>& allHostile();

class HostileServer {
public:
    // `appsPerList`: the length of the good lists the server sends (0: 6, or 30 000 for ManyApps).
    explicit HostileServer(Hostile mode, int appsPerList = 0);
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    // "http://127.0.0.1:PORT"
    std::string baseUrl() const;
    int port() const { return port_; }
    // Requests seen so far by path (the query included).
    std::map<std::string, int> hits() const;
    int hitsStartingWith(const std::string& prefix) const;
    // Bytes written to clients so far.
    long long bytesSent() const { return sent_; }

    // A loopback URL whose port refuses connections (nothing listens there).
    static std::string refusedUrl();

private:
    void acceptLoop();
    void serve(int fd);
    bool sendAll(int fd, const std::string& bytes);
    void holdOpen(int fd);

    Hostile mode_;
    int appsPerList_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<long long> sent_{0};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    int active_ = 0;  // connections being served
    std::vector<int> clients_;
    std::map<std::string, int> hits_;
};

}  // namespace mivo::faults
