#include "service/DemoService.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include <httplib.h>

#include "Catalogue.h"
#include "Routes.h"
#include "ServiceServer.h"
#include "WebPage.h"
#include "service/BuildConfig.h"

namespace mivo {

namespace {

void notFound(httplib::Response& res) {
    res.status = 404;
    res.set_content("{\"error\":\"not found\"}", "application/json; charset=utf-8");
}

// Answers a request whose body the service does not take (see judgeBody); false for the others.
bool refuseBody(const httplib::Request& req, httplib::Response& res) {
    switch (judgeBody(req, kRequestBodyLimit)) {
    case BodyVerdict::TooLarge:
        res.status = 413;
        res.set_content("{\"error\":\"request body not taken\"}", "application/json; charset=utf-8");
        break;
    case BodyVerdict::Malformed:
        res.status = 400;
        res.set_content("{\"error\":\"bad Content-Length\"}", "application/json; charset=utf-8");
        break;
    default:
        return false;
    }
    res.set_header("Connection", "close");
    return true;
}

}  // namespace

void addServiceRoutes(httplib::Server& server, const Catalogue& catalogue, std::function<std::string()> baseUrl,
                      std::function<bool(httplib::Response&)> prepare, httplib::Server::HandlerWithResponse ahead) {
    server.set_payload_max_length(kRequestBodyLimit);
    // Ahead of everything, before a byte of a body is read (the library reads a POST's body only
    // after this handler, and a client that asks "Expect: 100-continue" gets the answer instead).
    server.set_pre_routing_handler([ahead](const httplib::Request& req, httplib::Response& res) {
        if (refuseBody(req, res)) return httplib::Server::HandlerResponse::Handled;
        return ahead ? ahead(req, res) : httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_expect_100_continue_handler([](const httplib::Request& req, httplib::Response& res) {
        return refuseBody(req, res) ? res.status : 100;
    });
    // Any origin may read the answers (they are public), so a page served elsewhere can use them.
    server.set_default_headers({{"Cache-Control", "no-store"}, {"Access-Control-Allow-Origin", "*"}});
    server.Options(".*", [](const httplib::Request&, httplib::Response& res) {
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "*");
        res.set_header("Access-Control-Max-Age", "86400");
    });
    server.Get("/port/api/appList", [&catalogue, baseUrl, prepare](const httplib::Request& req, httplib::Response& res) {
        if (!prepare(res)) return;
        auto body = catalogue.appList(req.get_param_value("type"), baseUrl());
        if (!body) return notFound(res);
        res.set_content(*body, "application/json; charset=utf-8");
    });
    server.Get("/port/api/protocal", [&catalogue, prepare](const httplib::Request& req, httplib::Response& res) {
        if (!prepare(res)) return;
        auto body = catalogue.policy(req.get_param_value("p_type"));
        if (!body) return notFound(res);
        res.set_content(*body, "application/json; charset=utf-8");
    });
    server.Get("/.+", [&catalogue, prepare](const httplib::Request& req, httplib::Response& res) {
        if (!prepare(res)) return;
        auto file = catalogue.file(req.path);
        if (!file) return notFound(res);
        res.set_content(std::move(file->bytes), file->contentType.c_str());
    });
}

struct DemoService::Impl {
    DemoServiceOptions options;
    std::unique_ptr<Catalogue> catalogue;
    ServiceServer server;
    std::thread thread;
    int port = 0;
    // Set before the thread starts and cleared by that thread when the accept loop ends for
    // whatever reason, so it also shows a loop that ended without stop().
    std::atomic<bool> running{false};

    // Set by stop(): answers still waiting out their delay go on at once, so stopping never
    // waits for --delay-ms.
    std::mutex stopMutex;
    std::condition_variable stopWake;
    bool stopping = false;   // guarded by stopMutex

    // Handlers run on several server threads, and std::mt19937 may not be used by two of them at
    // once.
    std::mutex randomMutex;
    std::mt19937 random{std::random_device{}()};
    unsigned long failures = 0;   // guarded by randomMutex

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }

    // Decides whether this request fails, and how: 1 = answer 500, 2 = drop the connection.
    int failureKind() {
        // Without failure injection no request has to take the lock.
        if (options.failRate <= 0.0) return 0;
        std::lock_guard<std::mutex> lock(randomMutex);
        // At rate 0.25 a draw of 0.1 fails the request and one of 0.6 lets it pass. A rate of 1
        // skips the draw and fails every request.
        if (options.failRate < 1.0 && std::uniform_real_distribution<double>(0.0, 1.0)(random) >= options.failRate)
            return 0;
        // Failures alternate instead of being drawn: the first is a 500, the second a dropped
        // connection, the third a 500 again.
        return (failures++ % 2 == 0) ? 1 : 2;
    }

    // Runs the delay and the failure injection; true when the handler should go on.
    bool prepare(httplib::Response& res) {
        if (options.delayMs > 0) {
            std::unique_lock<std::mutex> lock(stopMutex);
            // The wait releases stopMutex, so delayed requests wait side by side and not one after
            // another. The predicate ignores spurious wake-ups and returns at once when stopping
            // is already set.
            stopWake.wait_for(lock, std::chrono::milliseconds(options.delayMs), [this] { return stopping; });
        }
        switch (failureKind()) {
        case 1:
            res.status = 500;
            res.set_content("{\"error\":\"injected failure\"}", "application/json; charset=utf-8");
            return false;
        case 2:
            // Promises a body and closes the connection before sending any of it.
            res.status = 200;
            res.set_content_provider(
                1024, "application/octet-stream",
                [](size_t, size_t, httplib::DataSink&) { return false; });
            return false;
        default:
            return true;
        }
    }

    void routes() {
        // Address reuse for quick restarts, but no shared ports: a second service on a taken port
        // must fail instead of splitting the requests with the first.
        server.set_socket_options([](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        server.set_keep_alive_timeout(2);
        server.set_read_timeout(10, 0);
        server.set_write_timeout(10, 0);

        httplib::Server::HandlerWithResponse webPage;
        if (!options.webDir.empty())
            webPage = webPageHandler(options.webDir, [this](httplib::Response& res) { return prepare(res); });
        addServiceRoutes(server, *catalogue, [this] { return baseUrl(); },
                         [this](httplib::Response& res) { return prepare(res); }, std::move(webPage));
    }
};

DemoService::DemoService() = default;

DemoService::~DemoService() { stop(); }

bool DemoService::start(const DemoServiceOptions& options, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (impl_) return fail("the service is already running");
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    if (impl->options.catalogueDir.empty()) impl->options.catalogueDir = defaultCatalogueDir();
    std::error_code ec;
    if (!std::filesystem::is_directory(impl->options.catalogueDir, ec))
        return fail("catalogue folder not found: " + impl->options.catalogueDir);
    if (impl->options.port < 0 || impl->options.port > 65535)
        return fail("port out of range: " + std::to_string(impl->options.port));
    if (!(impl->options.failRate >= 0.0 && impl->options.failRate <= 1.0))
        return fail("fail rate must lie between 0 and 1");
    if (!impl->options.webDir.empty() &&
        !std::filesystem::is_regular_file(std::filesystem::path(impl->options.webDir) / kWebPageFile, ec))
        return fail("no " + std::string(kWebPageFile) + " in the web folder " + impl->options.webDir +
                    " (build it with scripts/web)");
    impl->catalogue = std::make_unique<Catalogue>(impl->options.catalogueDir);
    impl->routes();

    if (impl->options.port == 0) {
        impl->port = impl->server.bind_to_any_port("127.0.0.1");
        if (impl->port <= 0) return fail("could not bind a free port on 127.0.0.1");
    } else {
        if (!impl->server.bind_to_port("127.0.0.1", impl->options.port))
            return fail("could not bind 127.0.0.1:" + std::to_string(impl->options.port));
        impl->port = impl->options.port;
    }
    impl->server.widenListenQueue();
    // The socket listens from here on; connections wait in its backlog until the loop accepts them.
    Impl* raw = impl.get();
    impl->running = true;
    impl->thread = std::thread([raw] {
        raw->server.listen_after_bind();
        raw->running = false;
    });
    // stop() only reaches a loop that has started, so wait for it.
    while (!impl->server.is_running() && impl->running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!impl->running) {
        impl->thread.join();
        return fail("the service on 127.0.0.1:" + std::to_string(impl->port) + " stopped as soon as it started");
    }
    impl_ = std::move(impl);
    return true;
}

void DemoService::stop() {
    if (!impl_) return;
    {
        std::lock_guard<std::mutex> lock(impl_->stopMutex);
        impl_->stopping = true;
    }
    impl_->stopWake.notify_all();
    impl_->server.shutDown();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_.reset();
}

bool DemoService::isRunning() const { return impl_ && impl_->running; }

int DemoService::port() const { return impl_ ? impl_->port : 0; }

std::string DemoService::baseUrl() const { return impl_ ? impl_->baseUrl() : std::string(); }

// Prefers a "catalogue" folder next to the running program, found through /proc, over the folder
// fixed at build time. The fallback is returned without looking whether it exists; start() checks
// that.
std::string defaultCatalogueDir() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto beside = self.parent_path() / "catalogue";
        if (std::filesystem::is_directory(beside, ec)) return beside.string();
    }
    return MIVO_DEMO_CATALOGUE_DIR;
}

}  // namespace mivo
