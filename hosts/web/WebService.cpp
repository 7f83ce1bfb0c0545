// The service address in the page: no demo service can run inside a browser, so the page talks to
// the service named on its command line (by default its own origin, which `mivo-service --web`
// serves beside the catalogue), or to none when offline.
#include "service/ServiceAddress.h"

namespace mivo {

std::string buildServiceUrl() { return ""; }

std::string trimServiceUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// Nothing listens there: requests fail at once.
std::string offlineServiceUrl() { return "http://127.0.0.1:9"; }

ServiceAddress resolveServiceUrl(const std::optional<std::string>& cliUrl, bool offline, const std::string& buildUrl) {
    if (offline) return {offlineServiceUrl(), "offline", ""};
    if (cliUrl && !cliUrl->empty()) return {trimServiceUrl(*cliUrl), "command line", ""};
    if (!buildUrl.empty()) return {trimServiceUrl(buildUrl), "build setting", ""};
    return {offlineServiceUrl(), "offline", "no service address given to the page"};
}

DemoService* embeddedService() { return nullptr; }
void stopEmbeddedService() {}

}  // namespace mivo
