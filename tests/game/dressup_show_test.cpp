// The show: the girl dragged one to one and mirrored by a tap, the bursts at random places every
// 3 s, and the guess-you-like wall one second in.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/Director.h"
#include "layers/MivoEffectLayer.h"
#include "layers/MivoUiLayer.h"
#include "particles/ParticleSystem.h"
#include "promo/CaiNiXiHuanView.h"
#include "stages/dressup/DressCatalogue.h"
#include "state/MivoData.h"
#include "support/DressFixture.h"

using namespace petal;

namespace {

class ShowTest : public DressFixture {
protected:
    void SetUp() override {
        DressFixture::SetUp();
        if (IsSkipped()) return;
        enter(SCENE_SHOW);
        ASSERT_NE(show(), nullptr);
        ASSERT_NE(girl(), nullptr);
        // The guess-you-like wall has opened over the paused stage: closed as a player would.
        ASSERT_TRUE(tapNode("btn_close"));
        advance(0.6f);
    }
    // Takes a guess-you-like wall away the frame it opens, with the stage it paused resumed.
    static void dismissWall() {
        auto* wall = dynamic_cast<CaiNiXiHuanView*>(MivoUiLayer::getInstance()->getChildByName("cai_view"));
        if (!wall) return;
        CaiNiXiHuanView::game_resume(wall->getPausedNode());
        wall->removeFromParent();
    }
    Vec2 girlCentre() const { return worldCentre(girl()); }
    // A touch that begins on `from`, passes the points and ends at the last one (world offsets).
    void touch(const Vec2& from, const std::vector<Vec2>& offsets) {
        touchDown(from);
        frames(1);
        for (const Vec2& d : offsets) {
            touchMove(from + d);
            frames(1);
        }
        touchUp(from + (offsets.empty() ? Vec2() : offsets.back()));
        frames(1);
    }
};

TEST_F(ShowTest, ATapOfAtMostTenUnitsMirrorsTheGirl) {
    struct Case {
        Vec2 end;
        bool mirrors;
    } cases[] = {
        {{0, 0}, true},      {{10, 10}, true},   {{-10, -10}, true}, {{10.9f, -10.9f}, true},
        {{11, 0}, false},    {{0, 11}, false},   {{-11, 5}, false},  {{5, -11}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.end.x) + "," + std::to_string(c.end.y));
        float scale = girl()->getScaleX();
        Vec2 start = girl()->getPosition();
        touch(girlCentre(), {c.end});
        EXPECT_FLOAT_EQ(girl()->getScaleX(), c.mirrors ? -scale : scale);
        // The girl followed the finger one to one (window pixels in the stage's parent space).
        Vec2 moved = girl()->getParent()->convertToWorldSpace(girl()->getPosition()) -
                     girl()->getParent()->convertToWorldSpace(start);
        EXPECT_NEAR(moved.x, c.end.x, 0.01f);
        EXPECT_NEAR(moved.y, c.end.y, 0.01f);
        girl()->setPosition(start);
    }
}

TEST_F(ShowTest, ADragAwayAndBackMirrorsAndADragThatStaysAwayOnlyMoves) {
    float scale = girl()->getScaleX();
    touch(girlCentre(), {{60, 0}, {120, 40}, {40, 20}, {3, -4}});
    EXPECT_FLOAT_EQ(girl()->getScaleX(), -scale);
    Vec2 before = girlCentre();
    touch(girlCentre(), {{60, 0}, {120, -80}});
    EXPECT_FLOAT_EQ(girl()->getScaleX(), -scale);
    EXPECT_NEAR((girlCentre() - before).x, 120.0f, 0.01f);
    EXPECT_NEAR((girlCentre() - before).y, -80.0f, 0.01f);
}

TEST_F(ShowTest, ADragThatStartsOffTheGirlDoesNothing) {
    Rect box = girl()->getBoundingBox();
    Vec2 off = girl()->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY())) + Vec2(10, 10);
    Size win = Director::getInstance()->getWinSize();
    ASSERT_LT(off.x, win.width);
    ASSERT_LT(off.y, win.height);
    float scale = girl()->getScaleX();
    Vec2 at = girl()->getPosition();
    touch(off, {{-200, -200}, {0, 0}});
    EXPECT_EQ(girl()->getPosition(), at);
    EXPECT_FLOAT_EQ(girl()->getScaleX(), scale);
}

TEST_F(ShowTest, TheFirstBurstComesAtOnceThenOneEveryThreeSecondsInsideTheWindow) {
    // Start again and watch every frame from the moment the view is built (1.0 s into the switch).
    MivoScreenManager::getInstance()->changeScene(SCENE_SHOW);
    std::set<ParticleSystem*> seen;
    std::vector<RefPtr<ParticleSystem>> kept;  // so no address is reused
    std::vector<int> frameOfBurst;
    Size win = Director::getInstance()->getWinSize();
    for (int frame = 0; frame < 60 * 8; ++frame) {
        frames(1);
        dismissWall();  // it would pause the bursts
        for (const auto& child : MivoEffectLayer::getInstance()->getChildren()) {
            auto* p = dynamic_cast<ParticleSystem*>(child.get());
            if (!p || seen.count(p)) continue;
            seen.insert(p);
            kept.emplace_back(p);
            frameOfBurst.push_back(frame);
            EXPECT_GE(p->getPosition().x, 0.0f);
            EXPECT_LT(p->getPosition().x, win.width);
            EXPECT_GE(p->getPosition().y, 0.0f);
            EXPECT_LT(p->getPosition().y, win.height);
        }
    }
    ASSERT_EQ(frameOfBurst.size(), 3u);  // built at 1.0 s: bursts at 1, 4 and 7 s
    EXPECT_NEAR(frameOfBurst[0], 60, 1);
    EXPECT_NEAR(frameOfBurst[1] - frameOfBurst[0], 180, 1);
    EXPECT_NEAR(frameOfBurst[2] - frameOfBurst[1], 180, 1);
    EXPECT_NE(kept[0]->getPosition(), kept[1]->getPosition());
}

TEST_F(ShowTest, TheGuessYouLikeWallOpensOneSecondIn) {
    auto walls = [] {
        size_t n = 0;
        for (const auto& child : MivoUiLayer::getInstance()->getChildren()) n += dynamic_cast<CaiNiXiHuanView*>(child.get()) != nullptr;
        return n;
    };
    size_t before = walls();
    MivoScreenManager::getInstance()->changeScene(SCENE_SHOW);
    advance(1.0f + 0.95f);  // built at 1.0 s
    EXPECT_EQ(walls(), before);
    advance(0.1f);
    EXPECT_EQ(walls(), before + 1);
}

TEST_F(ShowTest, TheShowWearsTheChosenItemsWithTheBackHairOfHair8) {
    MivoData* data = MivoData::getInstance();
    data->setLianYiQun(12);
    data->setTouFa(8);
    data->setXieZi(-1);
    enter(SCENE_SHOW);
    EXPECT_TRUE(wears("dress", "6/YF_0012_1.png"));
    EXPECT_TRUE(wears("hair", "6/TF_0008_1.png"));
    EXPECT_TRUE(wears("shoe", "6/XZ_0001_1.png"));  // below 0: the layout's picture stays
    EXPECT_FALSE(girlPart(kHairPart0)->isVisible());
    EXPECT_TRUE(girlPart(kHairPart8)->isVisible());
}

}  // namespace
