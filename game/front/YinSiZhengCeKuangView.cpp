#include "front/YinSiZhengCeKuangView.h"

#include <cmath>

#include "core/Action.h"
#include "core/Director.h"
#include "framework/MivoReaderManager.h"
#include "framework/SceneSwitch.h"
#include "framework/ScreenFit.h"
#include "front/YinSiZhengCeManager.h"
#include "host/MivoSDKManager.h"
#include "render/Sprite.h"
#include "text/Label.h"
#include "ui/ScrollView.h"

using namespace petal;

namespace {
constexpr const char* kTextLayout = "yinsizhengcekuang/yinsizhengcekuang_shu.csb";
constexpr const char* kSpinnerName = "video_loading";
constexpr const char* kScrollName = "scroll_view";
constexpr float kTextWidth = 640.0f;
constexpr float kTextBottomMargin = 50.0f;
constexpr float kRetrySeconds = 0.5f;
constexpr float kSpinnerTurnSeconds = 8.0f;
// After this long without a text a line under the spinner says why (a first launch offline would
// otherwise show nothing but the spinner); it goes with the spinner when the text arrives.
constexpr float kOfflineHintSeconds = 5.0f;
constexpr const char* kOfflineHintName = "offline_hint";
constexpr const char* kOfflineHintText = "No connection: the policy appears once the game is online.";
constexpr float kOfflineHintFontSize = 24.0f;  // in stage design units
constexpr float kOfflineHintGap = 24.0f;       // between the spinner's turning corners and the line
// Layout work per frame for the policy text, in bytes of text: the first slice fills the screen
// when the page opens, the rest follows a slice a frame (a long policy takes a few frames, a huge
// one longer, and the game keeps its frame rate while the scroll range grows). 8 KiB is some
// 120 lines of Chinese, about 3 ms on one core of the development machine.
constexpr size_t kLayoutBudgetBytes = 8 * 1024;

// Over the consent dialog and the logo there is no banner to hide or bring back.
bool bannerScene() {
    CURRENTSCENE scene = SceneSwitch::getCurrentScene();
    return scene != SCENE_NONE && scene != SCENE_LOGO;
}

RefPtr<Node> loadTextLayout() {
    return MivoReaderManager::getNodeFromLayvo(kTextLayout, ALIGN_CENTER_TOP, SCALE_SMALL, kDialogDesignSize);
}
}  // namespace

void YinSiZhengCeKuangView::onEnter() {
    if (bannerScene()) MivoSDKManager::hideBanner();
    SUIView::onEnter();
}

void YinSiZhengCeKuangView::onExit() {
    // showBanner makes its own checks, so a banner that has been closed does not come back here.
    if (bannerScene()) MivoSDKManager::showBanner();
    SUIView::onExit();
}

// Null until addNeiRong has added the scroll view, so callers have to test the result.
ScrollView* YinSiZhengCeKuangView::scrollView() const { return dynamic_cast<ScrollView*>(getChildByName(kScrollName)); }

float YinSiZhengCeKuangView::topInset() const { return ScreenFit::getScreenTopInset(); }

void YinSiZhengCeKuangView::onRun() {
    auto bg = MivoReaderManager::getNodeFromLayvo("yinsizhengcekuang/yinsizhengcekuang_shu_bj.csb", ALIGN_CENTER,
                                                  SCALE_BIG, kDialogDesignSize);
    auto text = loadTextLayout();
    auto close = MivoReaderManager::getNodeFromLayvo("yinsizhengcekuang/yinsizhengcekuang_shu_close.csb",
                                                     ALIGN_CENTER_TOP, SCALE_FULL_X, kDialogDesignSize);
    setUIBgNode(bg.get());
    unshownText = text;
    setUINode(text.get());  // replaced by the filled-in copy once the text is there
    closeNode = close.get();
    if (bg) {
        addChild(bg.get());
        setCoversBelow(true);  // the background fills the window: the screen below is not drawn
    }
    if (close) addChild(close.get());
    addBuJu();
    Size win = Director::getInstance()->getWinSize();
    if (YinSiZhengCeManager::getInstance()->getYinSiNeiRong().empty()) {
        if (auto spinner = Sprite::create("yinsizhengcekuang/video_loading.png")) {
            spinner->setScale(ScreenFit::getScreenSmallScale(kStageDesignSize));
            spinner->setPosition(win.width * 0.5f, win.height * 0.5f);
            spinner->runAction(RepeatForever::create(RotateBy::create(kSpinnerTurnSeconds, 360.0f)));
            addChild(spinner.get(), 0, kSpinnerName);
            runAction(Sequence::create({Wait::create(kOfflineHintSeconds), CallFunc::create([this] { addOfflineHint(); })}));
        }
    }
    addNeiRong();
}

void YinSiZhengCeKuangView::addOfflineHint() {
    Node* spinner = getChildByName(kSpinnerName);
    if (!spinner || getChildByName(kOfflineHintName) || !YinSiZhengCeManager::getInstance()->getYinSiNeiRong().empty())
        return;
    Size win = Director::getInstance()->getWinSize();
    float scale = ScreenFit::getScreenSmallScale(kStageDesignSize);
    auto hint = Label::create(kOfflineHintText, kOfflineHintFontSize * scale, win.width * 0.9f);
    if (!hint) return;
    hint->setAlignment(TextAlign::Center);
    hint->setTextColor(Color4B{90, 90, 90, 255});
    hint->setAnchorPoint(Vec2(0.5f, 1.0f));
    // Below the circle the turning spinner's corners sweep.
    Size pic = spinner->getContentSize();
    float reach = 0.5f * std::sqrt(pic.width * pic.width + pic.height * pic.height) * spinner->getScaleY();
    hint->setPosition(spinner->getPositionX(), spinner->getPositionY() - reach - kOfflineHintGap * scale);
    addChild(hint.get(), 0, kOfflineHintName);
}

void YinSiZhengCeKuangView::addBuJu() {
    Size win = Director::getInstance()->getWinSize();
    float inset = topInset();
    // The shift is relative to the current place, so calling this method twice would lower the bar
    // twice.
    if (closeNode) closeNode->setPositionY(closeNode->getPositionY() - inset);
    auto band = Sprite::create("hei.png");
    if (!band) return;
    Size pic = band->getContentSize();
    band->setAnchorPoint(Vec2(0.5f, 1.0f));
    band->setPosition(win.width * 0.5f, win.height);
    // Stretched separately on both axes: a 10 x 10 picture in a window 1000 wide with an inset of
    // 80 is scaled by 100 and 8.
    if (pic.width > 0 && pic.height > 0) band->setScale(win.width / pic.width, inset / pic.height);
    addChild(band.get());
}

void YinSiZhengCeKuangView::addNeiRong() {
    std::string policy = YinSiZhengCeManager::getInstance()->getYinSiNeiRong();
    if (policy.empty()) {
        YinSiZhengCeManager::getInstance()->addYinSiHttp();
        runAction(Sequence::create({Wait::create(kRetrySeconds), CallFunc::create([this] { addNeiRong(); })}));
        return;
    }
    if (Node* spinner = getChildByName(kSpinnerName)) spinner->removeFromParent();
    if (Node* hint = getChildByName(kOfflineHintName)) hint->removeFromParent();

    auto text = loadTextLayout();
    if (!text) return;
    Label* info = dynamic_cast<Label*>(text->getChildByName("info"));
    if (info) {
        info->setDimensions(kTextWidth, 0);
        info->setLayoutBudget(kLayoutBudgetBytes);
        info->setString(policy);
    }

    Director* director = Director::getInstance();
    Size win = director->getWinSize();
    float bar = 0;
    if (closeNode)
        if (Node* tiao = closeNode->getChildByName("tiao"))
            bar = std::trunc(tiao->getContentSize().height * tiao->getScaleY() * closeNode->getScaleY());

    auto scroll = ScrollView::create(Size{win.width, win.height - topInset() - bar});
    if (!scroll) return;
    scroll->setName(kScrollName);
    scroll->setDirection(ScrollView::Direction::Vertical);
    scroll->setAnchorPoint(Vec2(0, 0));
    scroll->setPosition(convertToNodeSpace(Vec2(0, 0)));
    scroll->setSwallowTouches(false);
    scroll->setBounceable(false);
    scroll->setTouchEnabled(false);  // the page forwards its touches
    Node::addChild(scroll.get());

    scroll->addChild(text.get());
    setUINode(text.get());
    unshownText = nullptr;
    textTop = text->getPositionY();
    contentHeight = 0;
    fitText();
    scroll->setContentOffset(scroll->minContainerOffset(), false);
    if (info && !info->isLayoutComplete()) info->setLayoutListener([this](Label*) { fitText(); });
}

void YinSiZhengCeKuangView::fitText() {
    ScrollView* scroll = scrollView();
    Node* text = getUINode();
    if (!scroll || !text) return;
    float h = kTextBottomMargin;
    if (auto* info = dynamic_cast<Label*>(text->getChildByName("info"))) {
        // Lifts the fixed height set by the previous call, so that the height is measured on the
        // text laid out by now; the new height is fixed again below.
        info->setDimensions(kTextWidth, 0);
        h = info->getTextHeight() + kTextBottomMargin;
        info->setDimensions(kTextWidth, h);
    }
    Size win = Director::getInstance()->getWinSize();
    // Leaves a quarter of the window free under the text. With h = 2050, scale 1 and a window 1920
    // high the content is 2050 + 480 = 2530 high, and the text moves up by 2530 - 1920 = 610.
    float height = h * text->getScaleX() + win.height * 0.25f;
    // This and the next line need the old contentHeight, so they come before it is replaced.
    float grown = height - contentHeight;
    bool first = contentHeight == 0;
    contentHeight = height;
    // The text hangs from the top of the content: as the content grows below it, the container
    // moves down by as much, so what the player sees (and a drag or fling under way) stays put.
    text->setPositionY(textTop + (height - win.height));
    // On the first call there is no reading position to keep; addNeiRong sets the offset
    // afterwards.
    if (first) {
        scroll->setContentSize(Size{win.width, height});
        return;
    }
    Node* container = scroll->getContainer();
    // Read before the resize, so the final position counts from the old place even if
    // setContentSize moves the container. Growing from 2530 to 3530 lowers it by 1000.
    Vec2 at = container ? container->getPosition() : Vec2(0, 0);
    scroll->setContentSize(Size{win.width, height});
    if (container) container->setPosition(Vec2(at.x, at.y - grown));
}

bool YinSiZhengCeKuangView::onTouchBegan(Touch* touch, Event* event) {
    setClickNode(nullptr);
    Node* close = closeNode ? closeNode->getChildByName("close") : nullptr;
    if (close && getIsClickNode(close, touch->getLocation())) setClickNode(close);
    // The scroll view also gets a touch that began on the close button.
    if (ScrollView* scroll = scrollView()) scroll->onTouchBegan(touch, event);
    return true;
}

void YinSiZhengCeKuangView::onTouchMoved(Touch* touch, Event* event) {
    // The text does not scroll while the close button is held.
    if (getClickNode()) return;
    if (ScrollView* scroll = scrollView()) scroll->onTouchMoved(touch, event);
}

void YinSiZhengCeKuangView::onTouchEnded(Touch* touch, Event* event) {
    if (getClickNode()) removeFromParent();
    if (ScrollView* scroll = scrollView()) scroll->onTouchEnded(touch, event);
}
