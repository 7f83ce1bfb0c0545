// The game's folders include one another in one direction only: from app/ at the top, which knows
// every screen, down to framework/. A lower folder reaches what lies above it through
// framework/SceneSwitch.h and the factories app/ hands over at start-up, never by an include.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each folder may include the folders of lower levels only (and itself).
const std::map<std::string, int> kLevels = {
    {"framework", 0},
    {"state", 1},           {"painting", 1},
    {"layers", 2},
    {"host", 3},            {"tools", 3},
    {"photo", 4},           {"promo", 4},          {"stages/common", 4},
    {"stages/facecare", 5}, {"stages/makeup", 5},  {"stages/dressup", 5}, {"front", 5},
    {"app", 6},
};

// "stages/makeup" for "stages/makeup/MakeUpView.h", "layers" for "layers/MivoBgLayer.h".
std::string folderOf(const std::string& path) {
    std::string folder = path.substr(0, path.find('/'));
    if (folder == "stages") {
        size_t second = path.find('/', folder.size() + 1);
        if (second != std::string::npos) folder = path.substr(0, second);
    }
    return folder;
}

struct Include {
    std::string file, target;
    int line;
};

std::vector<Include> gameIncludes(const fs::path& root) {
    std::vector<Include> found;
    const std::regex include("^\\s*#\\s*include\\s+\"([^\"]+)\"");
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            std::smatch m;
            if (std::regex_search(text, m, include) && fs::exists(root / m[1].str()))
                found.push_back({fs::relative(entry.path(), root).generic_string(), m[1].str(), line});
        }
    }
    return found;
}

TEST(Layering, EveryFolderIncludesOnlyFoldersBelowIt) {
    const fs::path root = MIVO_GAME_SOURCE_DIR;
    std::vector<Include> includes = gameIncludes(root);
    ASSERT_GT(includes.size(), 100u);  // the tree was found
    std::ostringstream upward;
    for (const Include& inc : includes) {
        std::string from = folderOf(inc.file), to = folderOf(inc.target);
        if (from == to) continue;
        auto a = kLevels.find(from), b = kLevels.find(to);
        if (a == kLevels.end() || b == kLevels.end()) {
            upward << inc.file << ":" << inc.line << ": a folder without a level: " << (a == kLevels.end() ? from : to) << "\n";
        } else if (b->second >= a->second) {
            upward << inc.file << ":" << inc.line << ": includes " << inc.target << "\n";
        }
    }
    EXPECT_EQ(upward.str(), "");
}

}  // namespace
