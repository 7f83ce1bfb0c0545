#include "service/ServiceAddress.h"

#include <memory>
#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "service/BuildConfig.h"
#include "service/DemoService.h"

namespace mivo {
namespace {

std::unique_ptr<DemoService>& embeddedSlot() {
    static std::unique_ptr<DemoService> service;
    return service;
}

// Binds a loopback port without listening on it: the kernel refuses connections to it, and no
// other program can take the port while this process holds it.
int reserveDeadPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return 0;
    }
    return ntohs(addr.sin_port);   // the descriptor stays open for the life of the process
}

}  // namespace

std::string buildServiceUrl() { return MIVO_BUILD_SERVICE_URL; }

std::string trimServiceUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string offlineServiceUrl() {
    static std::once_flag once;
    static int port = 0;
    std::call_once(once, [] { port = reserveDeadPort(); });
    // Port 1 is the fallback when no port could be reserved: nothing of ours listens there.
    return "http://127.0.0.1:" + std::to_string(port > 0 ? port : 1);
}

ServiceAddress resolveServiceUrl(const std::optional<std::string>& cliUrl, bool offline,
                                 const std::string& buildUrl) {
    if (offline) return {offlineServiceUrl(), "offline", {}};
    if (cliUrl && !cliUrl->empty()) return {trimServiceUrl(*cliUrl), "command line", {}};
    if (!buildUrl.empty()) return {trimServiceUrl(buildUrl), "build setting", {}};

    auto& slot = embeddedSlot();
    if (slot && slot->isRunning()) return {slot->baseUrl(), "embedded demo service", {}};
    auto service = std::make_unique<DemoService>();
    std::string error;
    if (!service->start(DemoServiceOptions{}, &error)) return {offlineServiceUrl(), "offline", error};
    slot = std::move(service);
    return {slot->baseUrl(), "embedded demo service", {}};
}

DemoService* embeddedService() { return embeddedSlot().get(); }

void stopEmbeddedService() { embeddedSlot().reset(); }

}  // namespace mivo
