// mivo-service [--data DIR] [--port N] [--delay-ms N] [--fail-rate P]
// Serves a catalogue folder on 127.0.0.1 until interrupted.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pthread.h>

#include "service/DemoService.h"

namespace {

// Goes to stdout when help was asked for and to stderr after a mistake.
void usage(FILE* to) {
    std::fprintf(to,
                 "usage: mivo-service [--data DIR] [--port N] [--delay-ms N] [--fail-rate P]\n"
                 "  (each option may also be written --option=VALUE)\n"
                 "  --data DIR      catalogue folder (default: %s)\n"
                 "  --port N        port on 127.0.0.1 (default 0: a free port)\n"
                 "  --delay-ms N    wait N milliseconds before every answer\n"
                 "  --fail-rate P   fail this share of requests (0..1): a 500 or a dropped connection\n",
                 mivo::defaultCatalogueDir().c_str());
}

// Accepts the text only as a whole: empty text, trailing characters as in "80x", overflow reported
// through errno and values outside lo..hi all fail. *out is written only on success.
bool parseLong(const char* text, long lo, long hi, long* out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// strtod also reads "nan", which the negated range test refuses.
bool parseRate(const char* text, double* out) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    if (errno || end == text || *end || !(v >= 0.0 && v <= 1.0)) return false;
    *out = v;
    return true;
}

}  // namespace

// Exit code 2 means a bad command line, 1 a service that could not start, and 0 a normal stop or
// --help.
int main(int argc, char** argv) {
    mivo::DemoServiceOptions options;
    for (int i = 1; i < argc; ++i) {
        // "--option VALUE" or "--option=VALUE".
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Splits at the first "=", so "--data=a=b" gives the value "a=b".
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            inlineValue = true;
        }
        // Acts as soon as it is reached, so a mistake in an earlier argument is reported instead
        // of the help.
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        // Checked before any value is fetched, so an unknown option is named as such even when it
        // is the last argument. It also lets the final else below stand for --fail-rate.
        if (arg != "--data" && arg != "--port" && arg != "--delay-ms" && arg != "--fail-rate") {
            std::fprintf(stderr, "mivo-service: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "mivo-service: %s needs a value\n", arg.c_str());
                usage(stderr);
                return 2;
            }
            // The next argument is taken as it is, even when it looks like an option: "--data
            // --port" makes "--port" the folder.
            value = argv[++i];
        }
        long n = 0;
        if (arg == "--data") {
            // An empty folder name would make start() fall back to the default catalogue, so
            // "--data=" is refused here.
            if (value.empty()) {
                std::fprintf(stderr, "mivo-service: --data needs a folder\n");
                return 2;
            }
            options.catalogueDir = value;
        } else if (arg == "--port") {
            if (!parseLong(value.c_str(), 0, 65535, &n)) {
                std::fprintf(stderr, "mivo-service: --port wants 0..65535, got %s\n", value.c_str());
                return 2;
            }
            options.port = static_cast<int>(n);
        } else if (arg == "--delay-ms") {
            if (!parseLong(value.c_str(), 0, 600000, &n)) {
                std::fprintf(stderr, "mivo-service: --delay-ms wants 0..600000, got %s\n", value.c_str());
                return 2;
            }
            options.delayMs = static_cast<int>(n);
        } else {
            if (!parseRate(value.c_str(), &options.failRate)) {
                std::fprintf(stderr, "mivo-service: --fail-rate wants a number from 0 to 1, got %s\n", value.c_str());
                return 2;
            }
        }
    }

    // The serving threads inherit this mask, so only sigwait below sees the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Must come before start(), because threads take over the mask of the thread that creates
    // them. A stop signal that arrives during start-up stays pending until sigwait picks it up.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client may close its connection while an answer is being written; the default action of
    // SIGPIPE would then end the process.
    std::signal(SIGPIPE, SIG_IGN);

    mivo::DemoService service;
    std::string error;
    if (!service.start(options, &error)) {
        std::fprintf(stderr, "mivo-service: %s\n", error.c_str());
        return 1;
    }
    // With port 0 this line is where the user learns which port was chosen.
    std::printf("listening on %s\n", service.baseUrl().c_str());
    // Output to a pipe or file is block-buffered, so without the flush a program waiting for this
    // line would not see it while the service runs.
    std::fflush(stdout);

    int sig = 0;
    // Blocks the main thread until one of the three signals arrives; the requests are served on
    // other threads meanwhile.
    sigwait(&stopSignals, &sig);
    service.stop();
    return 0;
}
