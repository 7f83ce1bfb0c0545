// The engine's own readers accept every layout and particle file of the generated pack without a
// single complaint, so the generator and the engine agree on the file formats.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "particles/ParticleFile.h"
#include "ui/LayoutReader.h"

namespace fs = std::filesystem;

namespace {

// Binary mode hands the parsers the exact bytes on disk. A file that can't be opened yields an
// empty string, not an error, so the parser is the one to judge it.
std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The sink keeps a pointer to this object, so it must stay where it was built. The destructor
// unhooks the sink before lines is gone; lines below Warn are dropped.
struct CaptureLog {
    std::vector<std::string> lines;
    CaptureLog() {
        petal::setLogSink([this](petal::LogLevel level, const std::string& tag, const std::string& line) {
            if (level >= petal::LogLevel::Warn) lines.push_back(tag + ": " + line);
        });
    }
    ~CaptureLog() { petal::setLogSink(nullptr); }
};

}  // namespace

TEST(EngineReadsPack, EveryLayoutAndParticleFileParsesCleanly) {
    CaptureLog log;
    size_t layouts = 0, particles = 0;
    for (const auto& e : fs::recursive_directory_iterator(MIVO_TEST_ASSETS)) {
        if (!e.is_regular_file()) continue;
        std::string rel = fs::relative(e.path(), MIVO_TEST_ASSETS).generic_string();
        if (e.path().extension() == ".csb") {
            ++layouts;
            EXPECT_TRUE(petal::LayoutReader::parse(readFile(e.path()), rel).has_value()) << rel;
        } else if (e.path().extension() == ".plist") {
            ++particles;
            EXPECT_TRUE(petal::parseParticleConfig(readFile(e.path()), rel).has_value()) << rel;
        }
    }
    // Without the counts, an empty asset directory would pass. Layouts have a lower bound and may
    // grow; the particle count is exact and changes with the pack.
    EXPECT_GE(layouts, 34u);
    EXPECT_EQ(particles, 5u);
    EXPECT_TRUE(log.lines.empty()) << testing::PrintToString(log.lines);
}
