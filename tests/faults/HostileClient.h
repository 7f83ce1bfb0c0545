// Misbehaving clients of the web service on the loopback address, for the fault tests and the fault
// benchmark: bodies and heads far over what the service takes, and slow clients that hold their
// connections by sending a byte now and then. ServiceProcess runs the `mivo-service` program to
// be abused and reads its resident memory.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace mivo::faults {

enum class Oversized {
    ChunkedPost,  // a POST with "Transfer-Encoding: chunked", then chunks of 64 KiB
    LongGetBody,  // a GET announcing its body with "Content-Length", then the body
    EndlessLine,  // a request line that never ends
};

const char* oversizedName(Oversized mode);

// A connection to `port` on the loopback address: its socket, or -1 when it is refused.
int connectTo(int port);
const std::vector<Oversized>& allOversized();

struct Offer {
    size_t taken = 0;    // bytes the server took before the connection ended (or all offered)
    std::string status;  // the answer's status line, empty when there was none
};

// Sends a request of the mode with `bytes` bytes after its head, as fast as the server takes them,
// without reading; then reads what the server answered.
Offer offerOversized(int port, Oversized mode, size_t bytes);

// `count` clients that each send half a request head and then one byte every `intervalMs`, from
// one thread, until the object goes. A client whose connection the server ends counts as refused.
class SlowClients {
public:
    SlowClients(int port, int count, int intervalMs);
    ~SlowClients();
    SlowClients(const SlowClients&) = delete;
    SlowClients& operator=(const SlowClients&) = delete;

    // Clients that got a connection.
    int connected() const { return static_cast<int>(fds_.size()); }
    // Clients whose connection the server refused or ended so far.
    int refused() const { return refused_; }

private:
    void drip();
    void dripOnce();

    std::vector<int> fds_;
    int intervalMs_;
    std::atomic<int> refused_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct TimedAnswer {
    std::string status;  // empty: no answer within the timeout
    double ms = 0;       // from connecting to the end of the answer
};

// One plain GET on a new connection.
TimedAnswer timedGet(int port, const std::string& path, int timeoutMs);

// The `mivo-service` program as a child process on a free port, stopped by the destructor.
class ServiceProcess {
public:
    explicit ServiceProcess(const std::string& program, const std::vector<std::string>& args = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    // VmRSS and VmHWM (the peak since the start) of the process, in KB.
    long residentKb() const { return statusKb("VmRSS:"); }
    long peakKb() const { return statusKb("VmHWM:"); }

private:
    long statusKb(const char* field) const;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace mivo::faults
