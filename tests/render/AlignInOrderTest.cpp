// The order-keeping alignment retained frames compare their display lists with, on strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "render/AlignInOrder.h"

namespace petal {
namespace {

// Independent answer to check against: t[i][j] is the longest common subsequence of the tails from
// i and j. Filling from the ends backwards means the three neighbours are ready, and the extra row
// and column of zeros stand for empty tails. "abc" and "cab" give 2, for "ab".
size_t lcsLength(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> t(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;) t[i][j] = a[i] == b[j] ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
    return t[0][0];
}

// The kept items of both, in order, pair equal items; as many as the longest common subsequence.
void expectAligned(const std::string& a, const std::string& b, const std::vector<bool>& ka, const std::vector<bool>& kb) {
    std::string keptA, keptB;
    for (size_t i = 0; i < a.size(); ++i)
        if (ka[i]) keptA += a[i];
    for (size_t j = 0; j < b.size(); ++j)
        if (kb[j]) keptB += b[j];
    EXPECT_EQ(keptA, keptB) << a << " / " << b;
    // Equal kept strings alone would also pass if nothing were kept, so the length is checked too.
    EXPECT_EQ(keptA.size(), lcsLength(a, b)) << a << " / " << b;
}

TEST(AlignInOrderTest, KeepsALongestCommonSubsequence) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},           {"abc", ""},         {"", "abc"},      {"abcde", "abcde"}, {"abcde", "abXde"},
        {"abc", "cab"},     {"abcabc", "cbacba"}, {"aaaa", "aa"},  {"xabcx", "yabcy"}, {"abcdef", "fedcba"},
        {"abab", "baba"},   {"aXbYc", "abc"},    {"abc", "aXbYc"},
    };
    // Shared by calls of differing sizes, so values left from an earlier pair would show up as a
    // wrong alignment.
    std::vector<uint16_t> table;
    std::vector<bool> ka, kb;
    for (const auto& c : cases) {
        const std::string& a = c.first;
        const std::string& b = c.second;
        auto same = [&](size_t i, size_t j) { return a[i] == b[j]; };
        ASSERT_TRUE(alignInOrder(a.size(), b.size(), same, 1 << 20, table, ka, kb));
        expectAligned(a, b, ka, kb);
    }
    // A fixed seed makes a failing round repeatable. Lengths of 0 to 29 over four letters give
    // many repeats and ties, and at most 29 x 29 cells, far under the limit.
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        std::string a(rng() % 30, ' '), b(rng() % 30, ' ');
        for (char& c : a) c = char('a' + rng() % 4);
        for (char& c : b) c = char('a' + rng() % 4);
        auto same = [&](size_t i, size_t j) { return a[i] == b[j]; };
        ASSERT_TRUE(alignInOrder(a.size(), b.size(), same, 1 << 20, table, ka, kb));
        expectAligned(a, b, ka, kb);
    }
}

TEST(AlignInOrderTest, ARestTooLargeForTheTableKeepsOnlyTheCommonEnds) {
    const std::string a = "headABCDEFGHtail", b = "headHGFEDCBAtail";
    auto same = [&](size_t i, size_t j) { return a[i] == b[j]; };
    std::vector<uint16_t> table;
    std::vector<bool> ka, kb;
    EXPECT_FALSE(alignInOrder(a.size(), b.size(), same, 63, table, ka, kb));  // the rest is 8 x 8
    for (size_t i = 0; i < a.size(); ++i) {
        // One test serves both strings because both are 16 long. The reversed middles still share
        // single letters, so a kept one there would mean the search had run despite the limit.
        const bool end = i < 4 || i >= a.size() - 4;
        EXPECT_EQ(ka[i], end) << i;
        EXPECT_EQ(kb[i], end) << i;
    }
    // 64 cells are allowed where 63 were not: the limit is inclusive and counts only what is left
    // between the common ends, not 16 x 16.
    EXPECT_TRUE(alignInOrder(a.size(), b.size(), same, 64, table, ka, kb));
}

}  // namespace
}  // namespace petal
