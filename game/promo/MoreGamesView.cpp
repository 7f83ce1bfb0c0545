/*
 * Builds a button that cycles through app pictures, is circled by a sparkle and opens the app
 * wall. The two onRun versions load different layouts and share addAction, which decorates the
 * button and, if carriesAddMore allows, adds a panel and a slide-in. The picture number lives in
 * one counter shared by the buttons, not in the view.
 */
#include "promo/MoreGamesView.h"

#include <string>

#include "core/Action.h"
#include "core/Director.h"
#include "framework/MivoReaderManager.h"
#include "framework/MivoSingleton.h"
#include "particles/ParticleSystem.h"
#include "promo/AddMoreView.h"
#include "promo/AppView.h"
#include "promo/MoreGamesBtnView.h"
#include "promo/PromoWall.h"
#include "render/Sprite.h"

using namespace petal;

namespace {
struct MoreIconCounter {
    int moreIconIndex = 1;
};
MoreIconCounter* counter() { return MivoSingleton<MoreIconCounter>::get(); }

std::string iconPicture(int n) { return "moregames/" + std::to_string(n) + ".png"; }
}  // namespace

int MoreGamesView::getMoreIconIndex() { return counter()->moreIconIndex; }
void MoreGamesView::setMoreIconIndex(int index) { counter()->moreIconIndex = index; }

// Pictures are numbered from 1, so kIconCount is followed by 1, not 0. A stored number above the
// count also goes back to 1.
int MoreGamesView::advanceMoreIcon() {
    int& n = counter()->moreIconIndex;
    n = n >= kIconCount ? 1 : n + 1;
    return n;
}

void MoreGamesView::onRun() {
    if (auto ui = MivoReaderManager::getNodeFromLayvo("moregames/moregames.csb", ALIGN_LEFT_BOTTOM, SCALE_FULL_X,
                                                      kDialogDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }
    addAction();
}

void MoreGamesBtnView::onRun() {
    if (auto ui = MivoReaderManager::getNodeFromLayvo("moregames/moregames_btn.csb", ALIGN_NONE, SCALE_SMALL,
                                                      kDialogDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }
    // Only the button is scaled; what addAction hangs on it is placed in the button's own units
    // and shrinks with it.
    if (Node* button = getButton()) button->setScale(kButtonScale);
    addAction();
}

void MoreGamesView::addAction() {
    auto* b = dynamic_cast<Sprite*>(getButton());
    // Without a sprite as button nothing is added, so a failed layout leaves an empty view.
    if (!b) return;
    b->setTexture("moregames/mainbtn_more_zh.png");
    // Read after the new face is set, because the icon, the sparkle's path and the panel are all
    // placed by this size.
    Size size = b->getContentSize();
    float w = size.width, h = size.height;

    // A new button starts with picture 1 whatever the counter holds, and joins the shared sequence
    // at its first step.
    if (auto icon = Sprite::create(iconPicture(1))) {
        icon->setName("icon");
        icon->setTag(kIconTag);
        icon->setPosition(w * 0.5f, h * 0.5f);
        icon->setScale(1.85f);
        b->addChild(icon.get(), -1);
    }
    // The action runs on b itself, so the captured pointer is not used after the button is gone.
    // Two running buttons draw from the same counter and so share out the pictures between them.
    b->runAction(RepeatForever::create(Sequence::create({Wait::create(kIconStep), CallFunc::create([b] {
                                                             int n = advanceMoreIcon();
                                                             if (auto* icon = dynamic_cast<Sprite*>(b->getChildByTag(kIconTag)))
                                                                 icon->setTexture(iconPicture(n));
                                                         })})));
    if (auto sparkle = ParticleSystem::create("moregames/anniu_gen.plist")) {
        sparkle->setPosition(0.0f, 0.0f);
        b->addChild(sparkle.get());
        // One lap of the button's edge takes 4 s and ends at the starting corner, so the repeat
        // shows no jump.
        sparkle->runAction(RepeatForever::create(Sequence::create({MoveTo::create(1.0f, Vec2(w, 0.0f)),
                                                                   MoveTo::create(1.0f, Vec2(w, h)),
                                                                   MoveTo::create(1.0f, Vec2(0.0f, h)),
                                                                   MoveTo::create(1.0f, Vec2(0.0f, 0.0f))})));
    }
    // The smaller button leaves here, before the hiding below, and is therefore visible at once
    // without a slide.
    if (!carriesAddMore()) return;

    if (auto panel = AddMoreView::create()) {
        panel->setPosition(w * 0.5f, h * 0.5f);
        panel->setName("addMoreView");
        b->addChild(panel.get(), -10);
        addMoreView = panel.get();
    }
    b->setVisible(false);
    AddMoreView* panel = addMoreView;
    PromoWall::after(b, kSlideDelay, [b, panel] {
        b->setVisible(true);
        // The resting place is read when the delay ends, so moves made after onRun still count.
        Vec2 rest = b->getPosition();
        Node* parent = b->getParent();
        float worldX = parent ? parent->convertToWorldSpace(rest).x : rest.x;
        // Example: under a parent at world x 0, a button resting at 60, 200 wide at scale 1,
        // starts at -60 - 200 = -260, beyond the left edge.
        b->setPositionX(-worldX - b->getContentSize().width * b->getScaleX());
        b->runAction(Sequence::create({MoveTo::create(0.5f, rest), CallFunc::create([panel] {
                                           if (panel) panel->play_anim();
                                       })}));
    });
}

bool MoreGamesView::onTouchBegan(Touch* touch, Event*) {
    Node* b = getButton();
    // A touch beside the button is refused, which leaves it to other listeners.
    if (!b || !getIsClickNode(b, touch->getLocation())) return false;
    setClickNode(b);
    return true;
}

void MoreGamesView::onTouchEnded(Touch*, Event*) {
    // The release point is not compared with the button; the touch was already matched when it
    // began.
    if (auto wall = AppView::create())
        if (Node* scene = Director::getInstance()->getRunningScene()) scene->addChild(wall.get());
}
