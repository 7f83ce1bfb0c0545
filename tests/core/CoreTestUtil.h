// Helpers of the core tests that touch files: fresh folders, files written whole, captured log lines.
#pragma once

#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/FileUtils.h"
#include "core/Log.h"

namespace petal::test {

// A fresh folder "/tmp/petal-core-XXXXXX"; empty on failure.
inline std::string makeTempDir() {
    char tmpl[] = "/tmp/petal-core-XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "";
}

inline void writeFile(const std::string& path, const std::string& text) {
    FileUtils::createDirectories(path.substr(0, path.find_last_of('/')));
    std::ofstream(path, std::ios::binary) << text;
}

// Captures log lines for the lifetime of the object.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        setLogSink([this](LogLevel l, const std::string& tag, const std::string& line) {
            lines.push_back(std::string(logLevelName(l)) + " " + tag + ": " + line);
        });
    }
    ~LogCapture() { setLogSink(nullptr); }
    size_t countContaining(const std::string& s) const {
        size_t n = 0;
        for (auto& l : lines)
            if (l.find(s) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace petal::test
