// Finding and reading resource files: search paths in order, relative roots, missing files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "CoreTestUtil.h"
#include "core/FileUtils.h"

using namespace petal;
using petal::test::LogCapture;
using petal::test::makeTempDir;
using petal::test::writeFile;

namespace {

// Runs the shared FileUtils instance against a fresh temporary folder in each test and checks
// which file a name resolves to. SetUp clears the instance before pointing it at that folder, and
// TearDown clears it again before deleting the folder, so a root or search path set by one test
// does not reach the next.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = makeTempDir();
        ASSERT_FALSE(root.empty());
        fu->reset();
        fu->setResourceRoot(root);
    }
    void TearDown() override {
        fu->reset();
        std::system(("rm -rf '" + root + "'").c_str());
    }
    FileUtils* fu = FileUtils::getInstance();
    std::string root;
};

TEST_F(FilesTest, SearchPathsInOrderThenTheRoot) {
    writeFile(root + "/common/a.png", "common");
    writeFile(root + "/sound/a.png", "sound");
    writeFile(root + "/a.png", "root");
    writeFile(root + "/b.txt", "only root");
    fu->addSearchPath("common");
    fu->addSearchPath("sound");
    // The name exists in common, sound and the root, so the result shows that the path added first
    // wins.
    EXPECT_EQ(fu->fullPathFor("a.png"), root + "/common/a.png");
    // Neither search path holds b.txt, so the lookup falls through to the root.
    EXPECT_EQ(fu->readText("b.txt").value_or(""), "only root");
    fu->clearSearchPaths();
    // The same two folders in the opposite order: an old list left in place would still answer
    // "common".
    fu->addSearchPath("sound");
    fu->addSearchPath("common");
    EXPECT_EQ(fu->readText("a.png").value_or(""), "sound");
    EXPECT_EQ(fu->readText(root + "/common/a.png").value_or(""), "common");  // absolute as is
}

TEST_F(FilesTest, RelativeRootGivesPathsThatResolveAgain) {
    writeFile(root + "/common/a.png", "x");
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir("/tmp"), 0);
    // Cutting five characters removes "/tmp/", so the temporary folder has to lie directly under
    // /tmp.
    fu->setResourceRoot(root.substr(5));  // "petal-core-XXXXXX", relative to /tmp
    fu->addSearchPath("common");
    std::string full = fu->fullPathFor("a.png");
    EXPECT_EQ(full, root + "/common/a.png");
    EXPECT_EQ(fu->fullPathFor(full), full);  // a resolved path is not joined onto the root again
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(FilesTest, MissingFileGivesNothingAndOneLogLineNamingIt) {
    LogCapture cap;
    EXPECT_EQ(fu->fullPathFor("nope/missing.png"), "");
    EXPECT_FALSE(fu->readFile("nope/missing.png").has_value());
    EXPECT_FALSE(fu->isFileExist("nope/missing.png"));
    EXPECT_FALSE(fu->readText("nope/missing.png").has_value());
    // Four lookups of the same name add up to one line, so the later ones stay silent.
    EXPECT_EQ(cap.countContaining("nope/missing.png"), 1u);
    EXPECT_FALSE(fu->readFile("").has_value());
    // A folder is not a file.
    FileUtils::createDirectories(root + "/dir");
    EXPECT_FALSE(fu->readFile("dir").has_value());
}

}  // namespace
