// The hostile web service as a program, for measuring the `mivo` program against it:
//   hostile_service MODE [APPS_PER_LIST]
// prints "listening on http://127.0.0.1:PORT", serves until its standard input closes, then prints
// what it was asked: "lists N", "icons N" and one line per icon path asked more than once
// ("icon PATH N"), and "bytes N" sent. MODE is one of the fault tests' names (huge_icon_4096,
// many_apps, stale_icons, status500, huge, ...).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "HostileServer.h"

using namespace mivo::faults;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hostile_service MODE [APPS_PER_LIST]\n");
        return 2;
    }
    const Hostile* mode = nullptr;
    for (const Hostile& m : allHostile())
        if (std::string(hostileName(m)) == argv[1]) mode = &m;
    if (!mode) {
        std::fprintf(stderr, "hostile_service: unknown mode %s\n", argv[1]);
        return 2;
    }
    HostileServer server(*mode, argc > 2 ? std::atoi(argv[2]) : 0);
    std::printf("listening on %s\n", server.baseUrl().c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    int lists = 0, icons = 0;
    for (const auto& [path, count] : server.hits()) {
        if (path.find("appList") != std::string::npos) lists += count;
        if (path.rfind("/icon/", 0) == 0) {
            icons += count;
            if (count > 1) std::printf("icon %s %d\n", path.c_str(), count);
        }
    }
    std::printf("lists %d\nicons %d\nbytes %lld\n", lists, icons, server.bytesSent());
    return 0;
}
