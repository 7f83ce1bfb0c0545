// The one singleton pattern: every instance made is forgotten by one reset, the newest first, and
// the module reset of the tests also forgets the engine's texture cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Node.h"
#include "framework/MivoSingleton.h"
#include "render/TextureCache.h"
#include "support/GameFixture.h"

using namespace petal;

namespace {

std::vector<std::string>& gone() {
    static std::vector<std::string> names;
    return names;
}

struct First {
    ~First() { gone().push_back("first"); }
};
struct Second {
    // Made after First and using it while it goes: First must still be there.
    Second() { MivoSingleton<First>::get(); }
    ~Second() { gone().push_back(MivoSingleton<First>::get() ? "second" : "second without first"); }
};
struct Layer : Node {};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        MivoSingletons::resetAll();
        gone().clear();
    }
    void TearDown() override { MivoSingletons::resetAll(); }
};

TEST_F(SingletonTest, ResetAllForgetsEveryInstanceTheNewestFirst) {
    MivoSingleton<Second>::get();  // makes First, then Second
    MivoSingletons::resetAll();
    EXPECT_EQ(gone(), (std::vector<std::string>{"second", "first"}));
    gone().clear();
    MivoSingletons::resetAll();  // nothing left to forget
    EXPECT_TRUE(gone().empty());
}

TEST_F(SingletonTest, AnInstanceResetAloneIsNotResetAgainAndComesBackFresh) {
    First* a = MivoSingleton<First>::get();
    EXPECT_EQ(MivoSingleton<First>::get(), a);
    MivoSingleton<First>::reset();
    EXPECT_EQ(gone(), std::vector<std::string>{"first"});
    MivoSingleton<First>::get();
    MivoSingletons::resetAll();
    EXPECT_EQ(gone(), (std::vector<std::string>{"first", "first"}));
}

TEST_F(SingletonTest, ANodeLeavesItsParentWhenForgotten) {
    auto parent = Node::create();
    Layer* layer = MivoSingleton<Layer>::get();
    parent->addChild(layer);
    MivoSingletons::resetAll();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

class ModuleResetTest : public GameFixture {};

TEST_F(ModuleResetTest, EmptiesTheTextureCache) {
    GameBootOptions o;
    o.useArtPack = false;
    setUpPlatform(o);
    writePicture("same_name.png", 8, 8);
    ASSERT_NE(TextureCache::getInstance()->addImage("same_name.png"), nullptr);
    resetGameModule();
    EXPECT_EQ(TextureCache::getInstance()->size(), 0u);
}

}  // namespace
