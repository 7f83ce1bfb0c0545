// Game state: defaults, the stage-flag chain and the splitting of host data.
#include <gtest/gtest.h>

#include "state/MivoData.h"

namespace {

// Checks the game-state singleton through its own accessors: the values a new instance starts
// with, the chain that opens the make-up and dress stages, and the splitting of separator-joined
// text. The singleton outlives a test, so it is reset before and after each one and no value leaks
// into the next. data() asks for the instance on every call instead of keeping a pointer, which
// matters where a test resets half-way.
class MivoDataTest : public ::testing::Test {
protected:
    void SetUp() override { MivoData::resetInstance(); }
    void TearDown() override { MivoData::resetInstance(); }
    MivoData* data() { return MivoData::getInstance(); }
};

TEST_F(MivoDataTest, FreshInstanceHasTheDefaults) {
    MivoData* d = data();
    EXPECT_EQ(d->getYanJing(), 5);
    EXPECT_EQ(d->getYanYing(), 2);
    EXPECT_EQ(d->getSaiHong(), 2);
    EXPECT_EQ(d->getKouHong(), 2);
    EXPECT_EQ(d->getTouFa(), 0);
    for (int v : {d->getMeiMao1(), d->getMeiMao2(), d->getMeiMao3(), d->getYanXian(), d->getJieMao1(),
                  d->getJieMao2(), d->getJieMao3(), d->getXieZi(), d->getTouShi(), d->getErHuan(),
                  d->getShouChi(), d->getXiangLian(), d->getLianYiQun()})
        EXPECT_EQ(v, 1);
    for (bool b : {d->getBannerSuccess(), d->getISAPPQUEST(), d->getFirstHome(), d->getMapMask(), d->getMapMakeup(),
                   d->getMapDress(), d->getMapMaskFirst(), d->getMapMakeupFirst(), d->getMapDressFirst(),
                   d->getBannerVisible(), d->getBannerClose(), d->getInterstitialSuccess()})
        EXPECT_FALSE(b);
    EXPECT_EQ(d->getSaveFace(), nullptr);
    EXPECT_TRUE(d->getAppList().empty());
}

TEST_F(MivoDataTest, ResetStartsFromTheDefaultsAgain) {
    data()->setKouHong(7);
    data()->setMapMask(true);
    MivoData::resetInstance();
    EXPECT_EQ(data()->getKouHong(), 2);
    EXPECT_FALSE(data()->getMapMask());
}

// The chain has no short cut: without finishFaceCare() the make-up entry raises neither flag, and
// because make-up stayed shut the dress entry is refused too.
TEST_F(MivoDataTest, MakeupBeforeFaceCareOpensNothing) {
    data()->enterMakeupStage();
    EXPECT_FALSE(data()->getMapMakeup());
    EXPECT_FALSE(data()->getMapMakeupFirst());
    data()->enterDressStage();
    EXPECT_FALSE(data()->getMapDress());
}

TEST_F(MivoDataTest, StageChainOpensEachStageOnce) {
    data()->finishFaceCare();
    EXPECT_TRUE(data()->getMapMask());
    EXPECT_TRUE(data()->getMapMaskFirst());

    data()->enterMakeupStage();
    EXPECT_TRUE(data()->getMapMakeup());
    EXPECT_TRUE(data()->getMapMakeupFirst());

    // The map clears the "First" flag after showing the opening; a second entry does not raise it again.
    data()->setMapMakeupFirst(false);
    data()->enterMakeupStage();
    EXPECT_FALSE(data()->getMapMakeupFirst());

    // The make-up "First" flag is down by now, yet dress still opens, so the chain does not depend
    // on that flag.
    data()->enterDressStage();
    EXPECT_TRUE(data()->getMapDress());
    EXPECT_TRUE(data()->getMapDressFirst());
}

TEST_F(MivoDataTest, AppListIsCopiedInAndOut) {
    std::vector<std::string> list{"a.b", "c.d"};
    data()->setAppList(list);
    // The caller's vector grows after the set and the returned one is cleared, so sharing storage
    // in either direction would change the last read.
    list.push_back("x");
    auto copy = data()->getAppList();
    copy.clear();
    EXPECT_EQ(data()->getAppList(), (std::vector<std::string>{"a.b", "c.d"}));
}

struct SplitCase {
    std::string text, separator;
    std::vector<std::string> pieces;
};

// A separator closes a piece even when it is empty, but text after the last separator counts only
// if there is some: "a,,b," gives "a", "" and "b". With an empty separator the whole text is one
// piece, so "" gives one empty piece there and none with ",".
TEST_F(MivoDataTest, GetStringVectorSplitsAsHostDataNeeds) {
    const SplitCase cases[] = {
        {"com.a,com.b", ",", {"com.a", "com.b"}},
        {"com.a,", ",", {"com.a"}},                 // trailing separator: no empty piece
        {"a,,b", ",", {"a", "", "b"}},             // adjacent separators: one empty piece
        {"a,,b,", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {"", ",", {}},
        {"single", ",", {"single"}},
        {",", ",", {""}},
        {"x</p>y</p>", "</p>", {"x", "y"}},
        {"a,b", "", {"a,b"}},                      // an empty separator cannot split
        {"", "", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data()->getStringVector(c.text, c.separator), c.pieces) << "text '" << c.text << "' sep '"
                                                                          << c.separator << "'";
}

}  // namespace
