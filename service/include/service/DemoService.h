// The development web service: answers the app-list, policy and icon requests of the game from a
// catalogue folder of plain files, on 127.0.0.1. Usable as a library (the game program starts one
// inside itself when no service address is given) and as the `mivo-service` program.
#pragma once

#include <memory>
#include <string>

namespace mivo {

struct DemoServiceOptions {
    std::string catalogueDir;   // empty: the demo catalogue the build wrote (defaultCatalogueDir())
    int port = 0;               // 0: a free port chosen by the system
    int delayMs = 0;            // every answer waits this long first
    double failRate = 0.0;      // share of requests that fail: alternately a 500 or a dropped connection
    std::string webDir;         // non-empty: the browser page's folder (build-web), served at "/"
};

class DemoService {
public:
    DemoService();
    ~DemoService();   // stops the service
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    // Binds 127.0.0.1 and serves from a background thread. Returns once connections are accepted;
    // false (with the reason in *error) when the catalogue is missing or the port cannot be bound.
    bool start(const DemoServiceOptions& options, std::string* error = nullptr);
    // Stops accepting, finishes the answers in progress (cutting their delay short) and joins the
    // thread. Safe to call twice.
    void stop();

    bool isRunning() const;
    int port() const;
    // "http://127.0.0.1:PORT", the address the answers' icon URLs are built on.
    std::string baseUrl() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The demo catalogue the build wrote: a "catalogue" folder beside the running program if there is
// one, else the build folder's service/catalogue.
std::string defaultCatalogueDir();

}  // namespace mivo
