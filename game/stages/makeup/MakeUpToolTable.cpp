/*
 * Holds one fixed row per makeup tool, tying its tray name to the pictures, brush size and flags
 * used when it is dragged. The picture names that depend on a choice are stored as functions of
 * MivoData, so a row looked up once still follows later choices. makeUpTool finds a row by name,
 * and the begin and end pointers let callers walk the whole table.
 */
#include "stages/makeup/MakeUpToolTable.h"

#include "state/MivoData.h"

namespace {

// prefix + n + "_1.png", n in decimal without leading zeros.
std::string pic(const char* prefix, int32_t n) { return prefix + std::to_string(n) + "_1.png"; }
// The first prefix below 10, the second from 10 on.
std::string pic2(const char* low, const char* high, int32_t n) { return pic(n < 10 ? low : high, n); }

using D = const MivoData&;

// Rows are filled by position, so their order of values must match the fields of MakeUpTool. The
// prefixes carry the padding zeros: with MeiMao1 at 1, bi1 has the tip "4/B_0006_1.png" and paints
// with "4/MM_0001_1.png". Where a choice passes 9, pic2 swaps the prefix to keep four digits:
// YanXian 9 gives "4-2/B_0009_1.png" and 10 gives "4-2/B_0010_1.png".
const MakeUpTool kTools[] = {
    {"bi1", "4/C_0001_1.png", [](D d) { return pic("4/B_000", d.getMeiMao1() + 5); }, {4.41f, 219.22f}, -1,
     "meimao", "4/MM_0014_1.png", [](D d) { return pic("4/MM_000", d.getMeiMao1()); }, 25, {0, 0}, false, false},
    {"bi2", "4/C_0002_1.png", [](D d) { return pic("4/B_001", d.getMeiMao2()); }, {7.91f, 230.18f}, -1,
     "meimao", "4/MM_0014_1.png", [](D d) { return pic("4/MM_0000", d.getMeiMao2()); }, 25, {0, 0}, false, false},
    {"bi3", "4/C_0000_1.png", [](D d) { return pic("4/B_000", d.getMeiMao3()); }, {5.28f, 209.13f}, -1,
     "meimao", "4/MM_0014_1.png", [](D d) { return pic("4/MM_00000", d.getMeiMao3()); }, 25, {0, 0}, false, false},
    {"kouhong1", "4/1.png", [](D d) { return pic("4/A_000", d.getKouHong()); }, {22, 138}, 0,
     "mouth", "4/Z_00001_1.png", [](D d) { return pic("4/Z_0000", d.getKouHong() + 1); }, 25, {0, 0}, false, false},
    {"yanyingshua", "4/_0041_1.png", nullptr, {0, 0}, 0,
     "yanyingtouming", "4/YJ_00000_1.png", [](D d) { return pic("4/YJ_00", d.getYanYing() + 1); }, 25, {0, 0}, false, false},
    {"saihongshua", "4/_0044_1.png", nullptr, {0, 0}, 0,
     "saihong", "4/SH_0000_1.png", [](D d) { return pic("4/SH_000", d.getSaiHong() + 1); }, 25, {0, 0}, true, false},
    {"yanxian", "4-2/2.png", [](D d) { return pic2("4-2/B_000", "4-2/B_00", d.getYanXian()); }, {0, 227}, 0,
     "yanxian", "4-1/B_0013_1.png", [](D d) { return pic("4-1/B_00", d.getYanXian() + 12); }, 25, {8, 28}, false, true},
    {"jiemaogao1", "4/_0056_1.png", nullptr, {0, 0}, 0,
     "jiemaotouming", "4/YJ_0000_1.png", [](D d) { return pic("4/YJ_000", d.getJieMao1()); }, 25, {0, 0}, false, false},
    {"jiemaogao2", "4/_0057_1.png", nullptr, {0, 0}, 0,
     "jiemaotouming", "4/YJ_0000_1.png", [](D d) { return pic("4/YJ_000", d.getJieMao2() + 5); }, 25, {0, 0}, false, false},
    {"jiemaogao3", "4/_0058_1.png", nullptr, {0, 0}, 0,
     "jiemaotouming", "4/YJ_0000_1.png", [](D d) { return pic("4/YJ_0001", d.getJieMao3()); }, 25, {0, 0}, false, false},
    {"yanying", "4-2/3.png", [](D d) { return pic2("4-2/C_000", "4-2/C_00", d.getYanYing()); }, {6, 182}, 0,
     "yanying", "4-1/yanying.png", [](D d) { return pic("4-1/B_00", d.getYanYing() + 38); }, 25, {0, 0}, false, true},
    {"saihong", "4-2/5.png", [](D d) { return pic2("4-2/E_000", "4-2/E_00", d.getSaiHong()); }, {17, 70}, 0,
     "saihong", "4-1/C_0000_1.png", [](D d) { return pic2("4-1/C_000", "4-1/C_00", d.getSaiHong()); }, 40, {0, 0}, false, true},
};

}  // namespace

// These repeat the init pictures of the yanxian, yanying and saihong rows and must stay equal to
// them.
const char* const kMakeUpVisitPictures[3] = {"4-1/B_0013_1.png", "4-1/yanying.png", "4-1/C_0000_1.png"};

// Matches the whole name, case included. The row lives as long as the program, so callers may keep
// the pointer.
const MakeUpTool* makeUpTool(const std::string& node) {
    for (const MakeUpTool& t : kTools)
        if (node == t.node) return &t;
    return nullptr;
}

const MakeUpTool* makeUpToolsBegin() { return kTools; }
// One past the last row: a loop stops here and must not read it.
const MakeUpTool* makeUpToolsEnd() { return kTools + sizeof(kTools) / sizeof(kTools[0]); }
