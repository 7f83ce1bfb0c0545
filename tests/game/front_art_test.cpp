// The home and map screens drawn with our art pack on the window shapes players have: the map's
// path stays under its stage buttons, the settings column keeps clear of the buttons with a banner
// showing, and the home notice is legible on the smallest phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/MivoScreenManager.h"
#include "core/FileUtils.h"
#include "core/Settings.h"
#include "framework/MivoBaseView.h"
#include "host/MivoSDKManager.h"
#include "layers/MivoMainLayer.h"
#include "render/Image.h"
#include "render/Sprite.h"
#include "support/GameFixture.h"

using namespace petal;

namespace {

struct Shape {
    float w, h, safeTop;
};
const Shape kShapes[] = {{360, 640, 0},   {720, 1280, 0},  {720, 1560, 0},  {1080, 1920, 0},
                         {1080, 1920, 60}, {1080, 2400, 0}, {1536, 2048, 0}, {1280, 720, 0}};
const char* const kStageButtons[] = {"mask", "makeup", "dressup", "show"};

std::string shapeName(const Shape& s) {
    return std::to_string(int(s.w)) + "x" + std::to_string(int(s.h)) + (s.safeTop ? " notch" : "");
}

class FrontArtTest : public GameFixture {
protected:
    // Boots on the given window; false without the art pack.
    bool bootOn(const Shape& shape, bool consent) {
        resetGameModule();
        GameBootOptions o;
        o.width = shape.w;
        o.height = shape.h;
        o.safeTop = shape.safeTop;
        o.consent = consent;
        setUpPlatform(o);  // each shape gets its own window
        if (!consent) Settings::getInstance()->setBool("yinsi_agree", false);  // a first launch again
        boot(o);
        return usingArtPack();
    }
    // Boots with consent and opens `target` (its cover gone).
    bool bootInto(const Shape& shape, CURRENTSCENE target) {
        if (!bootOn(shape, true)) return false;
        advance(3.3f);
        if (target != SCENE_HOME) {
            MivoScreenManager::getInstance()->changeScene(target);
            advance(2.8f);
        }
        return scene() == sceneName(target);
    }
    Node* part(const std::string& name) const {
        auto* view = dynamic_cast<MivoBaseView*>(MivoMainLayer::getInstance()->getUINode());
        Node* layout = view ? view->getUINode() : nullptr;
        return layout ? layout->getChildByName(name) : nullptr;
    }
    static RefPtr<Image> picture(const std::string& name) {
        return Image::createFromFile(FileUtils::getInstance()->fullPathFor(name));
    }
};

// The window point of a picture's pixel (x right, y down from the picture's top-left corner).
Vec2 worldOfPixel(Node* sprite, const Image& pic, float x, float y) {
    return sprite->convertToWorldSpace(Vec2(x, static_cast<float>(pic.getHeight()) - y));
}

TEST_F(FrontArtTest, TheMapPathRunsUnderEveryStageButtonAndEndsUnderTheFirstAndLast) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shapeName(shape));
        if (!bootInto(shape, SCENE_MAP)) GTEST_SKIP() << "no art pack";
        // The banner raises the map layer; what lines up must move together.
        host().setAnswer("getBannerHeight", std::to_string(int(shape.w * 50 / 360)));
        MivoSDKManager::onBannerSuccess();
        Node* path = part("path");
        ASSERT_NE(path, nullptr);
        RefPtr<Image> pic = picture("map/path.png");
        ASSERT_TRUE(pic);
        ASSERT_EQ(path->getContentSize().width, pic->getWidth());
        EXPECT_EQ(path->getParent()->getChildren().front().get(), path) << "the path is drawn under the buttons";
        for (const char* name : kStageButtons) {
            Node* button = part(name);
            ASSERT_NE(button, nullptr) << name;
            Vec2 at = path->convertToNodeSpace(worldCentre(button));
            int px = static_cast<int>(at.x), py = pic->getHeight() - 1 - static_cast<int>(at.y);
            ASSERT_TRUE(px >= 0 && py >= 0 && px < pic->getWidth() && py < pic->getHeight())
                << name << " lies off the path's picture at (" << px << ", " << py << ")";
            EXPECT_GT(pic->pixelAt(px, py)[3], 128) << name << " is not on the path";
        }
        // The path's top and bottom ends are hidden under the first and the last button.
        int top = -1, bottom = -1;
        float topX = 0, bottomX = 0;
        for (int y = 0; y < pic->getHeight(); ++y)
            for (int x = 0; x < pic->getWidth(); ++x)
                if (pic->pixelAt(x, y)[3] > 0) {
                    if (top < 0) top = y, topX = static_cast<float>(x);
                    bottom = y, bottomX = static_cast<float>(x);
                }
        ASSERT_GE(top, 0);
        EXPECT_TRUE(part("mask")->getWorldBoundingBox().containsPoint(worldOfPixel(path, *pic, topX, top)));
        EXPECT_TRUE(part("show")->getWorldBoundingBox().containsPoint(worldOfPixel(path, *pic, bottomX, bottom)));
    }
}

TEST_F(FrontArtTest, TheOpenSettingsColumnKeepsClearOfTheStageButtonsWithABannerShowing) {
    for (const Shape& shape : kShapes) {
        if (shape.w > shape.h) continue;  // a landscape window has room beside the map
        SCOPED_TRACE(shapeName(shape));
        if (!bootInto(shape, SCENE_MAP)) GTEST_SKIP() << "no art pack";
        host().setAnswer("getBannerHeight", std::to_string(int(shape.w * 50 / 360)));
        MivoSDKManager::onBannerSuccess();
        ASSERT_TRUE(tapNode("setOnBtn"));
        advance(0.5f);
        const float gap = 8.0f * shape.w / 360.0f;
        int checked = 0;
        for (const char* name : {"setOffBtn", "homeBtn", "musicOnBtn", "saveBtn"}) {
            Node* item = find(name);
            ASSERT_NE(item, nullptr) << name;
            Rect box = item->getWorldBoundingBox();
            Rect grown(box.origin.x - gap, box.origin.y - gap, box.size.width + 2 * gap, box.size.height + 2 * gap);
            for (const char* stage : kStageButtons) {
                EXPECT_FALSE(grown.intersectsRect(part(stage)->getWorldBoundingBox())) << name << " touches " << stage;
                ++checked;
            }
        }
        EXPECT_EQ(checked, 16);
    }
}

// The consent dialog is the first screen: it stands on a backdrop that fills the window, from the
// first frame to the logo.
TEST_F(FrontArtTest, TheConsentDialogStandsOnABackdropThatFillsTheWindow) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shapeName(shape));
        if (!bootOn(shape, false)) GTEST_SKIP() << "no art pack";
        frames(1);
        Node* bg = find("yinsi_view_shu/bg");
        Node* di = find("yinsi_view_shu/di");
        ASSERT_NE(bg, nullptr);
        ASSERT_NE(di, nullptr);
        EXPECT_EQ(bg->getParent(), di->getParent());
        EXPECT_EQ(bg->getParent()->getChildren().front().get(), bg) << "the backdrop is drawn under the dialog";
        Rect box = bg->getWorldBoundingBox();
        EXPECT_LE(box.getMinX(), 0.5f);
        EXPECT_LE(box.getMinY(), 0.5f);
        EXPECT_GE(box.getMaxX(), shape.w - 0.5f);
        EXPECT_GE(box.getMaxY(), shape.h - 0.5f);
        // Agreeing hides the dialog; the backdrop stays until the logo covers it.
        advance(0.6f);
        ASSERT_TRUE(tapNode("di/agree"));
        advance(0.1f);
        EXPECT_EQ(find("yinsi_view_shu/bg"), bg);
        advance(0.2f);
        EXPECT_EQ(scene(), "SCENE_LOGO");
    }
}

// Capitals of the home notice at least 12 px tall on a 360 x 640 screen. The text's first letter
// is a capital: its height is the ink of the first run of inked columns, less the outline.
TEST_F(FrontArtTest, TheHomeNoticeIsLegibleOnA360By640Screen) {
    if (!bootInto({360, 640, 0}, SCENE_HOME)) GTEST_SKIP() << "no art pack";
    Sprite* notice = nullptr;
    for (const auto& child : MivoMainLayer::getInstance()->getUINode()->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(child.get())) notice = s;
    ASSERT_NE(notice, nullptr);
    RefPtr<Image> pic = picture("zhuyi.png");
    ASSERT_TRUE(pic);
    auto inked = [&](int x, int y) { return pic->pixelAt(x, y)[3] > 128; };
    auto columnInked = [&](int x) {
        for (int y = 0; y < pic->getHeight(); ++y)
            if (inked(x, y)) return true;
        return false;
    };
    int first = 0;
    while (first < pic->getWidth() && !columnInked(first)) ++first;
    int top = pic->getHeight(), bottom = -1;
    for (int x = first; x < pic->getWidth() && columnInked(x); ++x)
        for (int y = 0; y < pic->getHeight(); ++y)
            if (inked(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
    ASSERT_GE(bottom, top);
    const float outline = 10.0f;  // the label's edge, half of it either side
    float capital = (static_cast<float>(bottom - top + 1) - outline) * notice->getScaleY();
    EXPECT_GE(capital, 12.0f);
    // And the whole line fits the window.
    EXPECT_LE(notice->getWorldBoundingBox().size.width, 360.0f);
}

}  // namespace
