// The log's default line format.
#include <gtest/gtest.h>

#include <string>

#include "CoreTestUtil.h"
#include "core/Log.h"

using namespace petal;
using petal::test::LogCapture;

namespace {

// Captures two log lines, one formatted from printf-style arguments and one given as plain text,
// and checks the layout of level, tag and text, with a line break turned into a space.
TEST(Log, DefaultFormatHasLevelTagAndText) {
    LogCapture cap;
    logWarn("files", "cannot open %s (%d)", "x.png", 3);
    logPrint(LogLevel::Error, "net", "two\nlines");
    ASSERT_EQ(cap.lines.size(), 2u);
    EXPECT_EQ(cap.lines[0], "WARN files: cannot open x.png (3)");
    EXPECT_EQ(cap.lines[1], "ERROR net: two lines");
}

}  // namespace
