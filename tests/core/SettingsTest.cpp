// The settings store: values kept across reloads, corrupt and half-written files, writers killed
// mid-write, folders that cannot be written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CoreTestUtil.h"
#include "core/Settings.h"

using namespace petal;
using petal::test::LogCapture;
using petal::test::makeTempDir;
using petal::test::writeFile;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir();
        ASSERT_FALSE(dir.empty());
        s->setDataDir(dir);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    Settings* s = Settings::getInstance();
    std::string dir;
};

TEST_F(SettingsTest, ValuesPersistAcrossReloads) {
    EXPECT_FALSE(s->getBool("music", false));
    EXPECT_EQ(s->getInt("level", 3), 3);
    s->setBool("music", true);
    s->setInt("level", -42);
    s->setString("name", "ä \"quoted\"\n");
    s->reload();
    EXPECT_TRUE(s->getBool("music", false));
    EXPECT_EQ(s->getInt("level", 0), -42);
    EXPECT_EQ(s->getString("name", ""), "ä \"quoted\"\n");
    // Another type under the key reads as the default.
    EXPECT_EQ(s->getInt("music", 7), 7);
    EXPECT_EQ(s->getString("level", "d"), "d");
    // No temporary files are left behind.
    EXPECT_EQ(std::system(("test $(ls -A '" + dir + "' | wc -l) -eq 1").c_str()), 0);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(SettingsTest, CorruptFileReadsAsDefaultsIsReportedOnceAndKeptAsideWhenReplaced) {
    struct Case {
        std::string text;
        size_t reports;  // an unknown entry in a valid file is dropped quietly, and not kept
    };
    const Case cases[] = {{"{\"level\": 7, \"a\": tru", 1}, {"", 1}, {"[1,2]", 1}, {std::string("\0\xff\xfe", 3), 1},
                          {std::string(5 * 1024 * 1024, ' '), 1}, {"{\"level\": {\"x\": 1}}", 0}};
    const std::string kept = s->getFilePath() + ".corrupt";
    for (const auto& c : cases) {
        std::remove(kept.c_str());
        writeFile(s->getFilePath(), c.text);
        s->reload();
        LogCapture cap;
        EXPECT_EQ(s->getInt("level", 5), 5);
        EXPECT_FALSE(s->getBool("a", false));
        EXPECT_EQ(s->getInt("level", 5), 5);
        EXPECT_EQ(cap.countContaining("is corrupt"), c.reports) << c.text.size();
        EXPECT_NE(access(kept.c_str(), F_OK), 0) << "kept before it was replaced";
        s->setInt("other", 1);
        s->reload();
        EXPECT_EQ(s->getInt("other", 0), 1);
        EXPECT_EQ(s->getInt("level", 5), 5);
        EXPECT_EQ(cap.countContaining("is corrupt"), c.reports) << "the file was not replaced";
        if (c.reports) {
            EXPECT_TRUE(readFile(kept) == c.text) << "the corrupt file was not kept (" << c.text.size() << " bytes)";
        } else {
            EXPECT_NE(access(kept.c_str(), F_OK), 0);
        }
    }
    // A later corrupt file replaces the copy of an earlier one.
    writeFile(kept, "an earlier corrupt file");
    writeFile(s->getFilePath(), "{\"later\"");
    s->reload();
    s->setInt("other", 2);
    EXPECT_EQ(readFile(kept), "{\"later\"");
    s->reload();
    EXPECT_EQ(s->getInt("other", 0), 2);
}

// Ways a settings file exists but cannot be read, also when running as root (who may open any
// file whatever its mode: that case drops root's rights in the child that runs the store).
enum class Unreadable { SymlinkLoop, Folder, NoPermission };

TEST_F(SettingsTest, UnreadableFileIsReportedOncePlaysWithDefaultsAndIsNeverWrittenOver) {
    const std::string path = s->getFilePath();
    for (Unreadable way : {Unreadable::SymlinkLoop, Unreadable::Folder, Unreadable::NoPermission}) {
        SCOPED_TRACE(static_cast<int>(way));
        std::system(("rm -rf '" + path + "'").c_str());
        std::string stored = "{\"yinsi_agree\": true}\n";
        switch (way) {
            case Unreadable::SymlinkLoop:
                ASSERT_EQ(symlink("settings.json", path.c_str()), 0);
                break;
            case Unreadable::Folder:
                ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
                writeFile(path + "/inside", stored);
                break;
            case Unreadable::NoPermission:
                writeFile(path, stored);
                ASSERT_EQ(chmod(path.c_str(), 0), 0);
                ASSERT_EQ(chmod(dir.c_str(), 0777), 0);  // a write would succeed
                break;
        }
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (way == Unreadable::NoPermission && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
            int bits = 0;
            {
                LogCapture cap;
                Settings* cs = Settings::getInstance();
                cs->reload();
                if (!cs->getBool("yinsi_agree", false)) bits |= 1;  // defaults
                cs->setBool("has_pingfen", true);
                cs->setBool("yinsi_agree", true);
                if (!cs->lastWriteSucceeded()) bits |= 2;              // not written
                if (cs->getBool("has_pingfen", false)) bits |= 4;      // kept in memory
                if (cap.countContaining("cannot be read") == 1 && cap.countContaining("consent") == 1) bits |= 8;
                if (cap.lines.size() == 1) bits |= 16;                 // one line, and no other
            }
            _exit(bits);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 31) << "1 defaults, 2 not written, 4 in memory, 8 the line, 16 one line";
        // The file is as it was, and nothing was left beside it.
        switch (way) {
            case Unreadable::SymlinkLoop: {
                char target[64] = {};
                EXPECT_EQ(readlink(path.c_str(), target, sizeof target - 1), 13);
                EXPECT_STREQ(target, "settings.json");
                break;
            }
            case Unreadable::Folder:
                EXPECT_EQ(readFile(path + "/inside"), stored);
                break;
            case Unreadable::NoPermission: {
                struct stat st {};
                ASSERT_EQ(stat(path.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, 0u);
                EXPECT_EQ(readFile(path), stored);
                break;
            }
        }
        EXPECT_EQ(std::system(("test $(ls -A '" + dir + "' | wc -l) -eq 1").c_str()), 0);
    }
    std::system(("rm -rf '" + path + "'").c_str());
    s->reload();
}

TEST_F(SettingsTest, KeepsTheLastGoodStateWhenTheWriterIsKilled) {
    // A child process writes an increasing counter as fast as it can and is killed mid-way.
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipefd[0]);
        Settings* cs = Settings::getInstance();
        cs->setDataDir(dir);
        for (int i = 1;; ++i) {
            cs->setString("payload", std::string(static_cast<size_t>(1000 + i % 5000), 'x'));
            cs->setInt("counter", i);
            if (i == 50) {
                char c = 1;
                if (write(pipefd[1], &c, 1) != 1) _exit(2);
            }
        }
    }
    close(pipefd[1]);
    char c = 0;
    ASSERT_EQ(read(pipefd[0], &c, 1), 1);
    close(pipefd[0]);
    usleep(20000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    LogCapture cap;
    s->reload();
    int counter = s->getInt("counter", -1);
    EXPECT_GE(counter, 50);
    EXPECT_EQ(cap.countContaining("corrupt"), 0u);
    // The store still works and moves on from the survived state.
    s->setInt("counter", counter + 1);
    s->reload();
    EXPECT_EQ(s->getInt("counter", -1), counter + 1);
}

TEST_F(SettingsTest, WriterKilledInsideTheWriteLeavesTheOldFile) {
    // The child may grow files only to 2 KiB: the write of a 64 KiB value is cut off by SIGXFSZ
    // in the middle of the data, a fixed point inside the write.
    s->setInt("counter", 7);
    s->setString("payload", "small");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Settings* cs = Settings::getInstance();
        cs->reload();
        rlimit lim{2048, 2048};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(3);
        cs->setString("payload", std::string(64 * 1024, 'x'));
        _exit(0);  // not reached: the write is killed
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    LogCapture cap;
    s->reload();
    EXPECT_EQ(s->getInt("counter", -1), 7);
    EXPECT_EQ(s->getString("payload", "?"), "small");
    EXPECT_EQ(cap.countContaining("corrupt"), 0u);
    s->setString("payload", "next");
    s->reload();
    EXPECT_EQ(s->getString("payload", "?"), "next");
    EXPECT_EQ(s->getInt("counter", -1), 7);
}

TEST_F(SettingsTest, OpeningRemovesOnlyTheTemporaryFilesOfDeadWriters) {
    s->setInt("counter", 3);
    // A process that has ended, and one that is running, each with a temporary file left over.
    pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    pid_t alive = fork();
    ASSERT_GE(alive, 0);
    if (alive == 0) {
        pause();
        _exit(0);
    }
    const std::string base = dir + "/settings.json";
    struct Case {
        std::string name;
        bool kept;
    } cases[] = {
        {".tmp" + std::to_string(dead), false},
        {".tmp" + std::to_string(alive), true},
        {".tmp" + std::to_string(getpid()), true},  // this process: its own writer reuses the name
        {".tmpx12", true},
        {".tmp", true},
        {".tmp0", true},
        {".tmp12345678901", true},
        {".corrupt", true},  // a corrupt file kept aside
        {"", true},  // the store itself
    };
    for (const auto& c : cases)
        if (!c.name.empty()) writeFile(base + c.name, "{\"counter\": 9}");
    writeFile(dir + "/other.json.tmp" + std::to_string(dead), "not ours");

    s->reload();
    EXPECT_EQ(s->getInt("counter", -1), 3);
    for (const auto& c : cases) EXPECT_EQ(access((base + c.name).c_str(), F_OK) == 0, c.kept) << c.name;
    EXPECT_EQ(access((dir + "/other.json.tmp" + std::to_string(dead)).c_str(), F_OK), 0);

    kill(alive, SIGKILL);
    waitpid(alive, nullptr, 0);
    s->reload();
    EXPECT_EQ(s->getInt("counter", -1), 3);
    EXPECT_NE(access((base + ".tmp" + std::to_string(alive)).c_str(), F_OK), 0) << "its writer is gone now";
}

TEST_F(SettingsTest, UnwritableFolderKeepsValuesInMemory) {
    LogCapture cap;
    writeFile(dir + "/blocker", "a file, not a folder");
    s->setDataDir(dir + "/blocker/sub");
    s->setInt("k", 9);
    EXPECT_FALSE(s->lastWriteSucceeded());
    EXPECT_EQ(s->getInt("k", 0), 9);
    EXPECT_GE(cap.lines.size(), 1u);
}

}  // namespace
