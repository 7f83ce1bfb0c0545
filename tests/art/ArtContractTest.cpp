// The generated picture names follow the game's naming rules for every value a choice can hold.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

#include "ArtContract.h"

using namespace mivo::art;

namespace {

// An unknown node throws, so a mistyped name in a test table fails the test instead of checking
// some other tool.
const MakeupTool& tool(const std::string& node) {
    for (const MakeupTool& t : makeupTools())
        if (t.node == node) return t;
    throw std::runtime_error("no tool " + node);
}

}  // namespace

// Pins the step from a value to a file number, which differs by tool. Value 3 of kouhong1 draws
// Z_00004 but has the tip A_0003, and value 9 of yanxian draws B_0021 with the tip B_0009. Values
// 9 and 10 are both listed to cover the change to two digits.
TEST(ArtContract, MakeupToolNamesFollowTheChoiceValues) {
    struct Case {
        const char* node;
        int value;
        const char* draw;
        // Null marks a tool that must have no tip at all.
        const char* tip;
    };
    const Case cases[] = {
        {"bi1", 1, "4/MM_0001_1.png", "4/B_0006_1.png"},       {"bi2", 0, "4/MM_00000_1.png", "4/B_0010_1.png"},
        {"bi3", 4, "4/MM_000004_1.png", "4/B_0004_1.png"},     {"kouhong1", 0, "4/Z_00001_1.png", "4/A_0000_1.png"},
        {"kouhong1", 3, "4/Z_00004_1.png", "4/A_0003_1.png"},  {"yanxian", 9, "4-1/B_0021_1.png", "4-2/B_0009_1.png"},
        {"yanxian", 10, "4-1/B_0022_1.png", "4-2/B_0010_1.png"}, {"jiemaogao3", 2, "4/YJ_00012_1.png", nullptr},
        {"yanying", 7, "4-1/B_0045_1.png", "4-2/C_0007_1.png"}, {"saihong", 0, "4-1/C_0000_1.png", "4-2/E_0000_1.png"},
        {"yanyingshua", 2, "4/YJ_003_1.png", nullptr},          {"saihongshua", 7, "4/SH_0008_1.png", nullptr},
    };
    for (const Case& c : cases) {
        const MakeupTool& t = tool(c.node);
        EXPECT_EQ(t.draw(c.value), c.draw) << c.node << " " << c.value;
        if (c.tip) {
            EXPECT_EQ(t.tip(c.value), c.tip) << c.node << " " << c.value;
        } else {
            // Tests the tip member itself, not a name it returns.
            EXPECT_FALSE(t.tip) << c.node;
        }
    }
}

TEST(ArtContract, DressNamesFollowTheCatalogue) {
    std::map<std::string, const DressCategory*> byField;
    // Keeps pointers to the categories, so the list they come from must outlive this loop.
    for (const DressCategory& c : dressCategories()) byField[c.field] = &c;
    EXPECT_EQ(byField["XieZi"]->icon(0), "5/X_000_1.png");
    // The icon number widens from 000 to 0011, whereas the worn names below keep four digits: 3
    // gives 0003 and 12 gives 0012.
    EXPECT_EQ(byField["XieZi"]->icon(11), "5/X_0011_1.png");
    EXPECT_EQ(byField["LianYiQun"]->worn(3), "6/YF_0003_1.png");
    EXPECT_EQ(byField["LianYiQun"]->worn(12), "6/YF_0012_1.png");
    EXPECT_EQ(byField["TouFa"]->worn(0), "6/TF_0000_1.png");
    EXPECT_EQ(byField["ShouChi"]->worn(1), "6/SZW_0001_1.png");
    EXPECT_EQ(byField["LianYiQun"]->count, 24);
}

TEST(ArtContract, EveryChoiceValueAndDefaultHasPictures) {
    // Defaults of the game state, which the tools read before any swatch is chosen.
    const std::map<std::string, int> defaults = {{"MeiMao1", 1}, {"MeiMao2", 1}, {"MeiMao3", 1}, {"YanYing", 2},
                                                 {"YanXian", 1}, {"JieMao1", 1}, {"JieMao2", 1}, {"JieMao3", 1},
                                                 {"SaiHong", 2}, {"KouHong", 2}};
    for (const MakeupTool& t : makeupTools()) {
        std::set<int> values(t.values.begin(), t.values.end());
        // The lookup throws for a field without a default, so a tool with a new field needs an
        // entry in the map above.
        EXPECT_TRUE(values.count(defaults.at(t.field))) << t.node;
        for (const MakeupCategory& c : makeupCategories()) {
            // Tools and categories are joined by field, so each tool is held to the items of every
            // category that sets its field.
            if (c.field != t.field) continue;
            for (int i = 0; i < c.count; ++i) {
                EXPECT_TRUE(values.count(c.value(i))) << t.node << " item " << i;
            }
        }
    }
    std::set<std::string> required;
    // The insert reports false for a name already in the set, so this loop also proves that no
    // required file is listed twice.
    for (const RequiredFile& f : requiredFiles()) EXPECT_TRUE(required.insert(f.name).second) << f.name;
    for (const PaintRow& r : paintRows()) {
        // What a paint row starts from and what it draws must both be among the required files, or
        // a pack could pass while painting lacks a picture.
        EXPECT_TRUE(required.count(r.init)) << r.init;
        for (const std::string& d : r.draws) EXPECT_TRUE(required.count(d)) << d;
    }
    // Eye colours count from 1, and the last one is included.
    for (int n = 1; n <= kEyeColours; ++n) EXPECT_TRUE(required.count(eyePicture(n)));
    EXPECT_TRUE(required.count("alpha0"));
}
