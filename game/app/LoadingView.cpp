/*
 * Lays a background picture and a mark over the window, fades both in, and later dissolves and
 * removes itself. MivoScreenManager drives it in a fixed order: holdBackground when the old view
 * goes, dropBackground when the fade-in has ended, onClear when the new view stands. In between,
 * `held` points at the old screen's nodes.
 */
#include "app/LoadingView.h"

#include <vector>

#include "core/Action.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/Scheduler.h"
#include "framework/ScreenFit.h"
#include "render/Sprite.h"

using namespace petal;

RefPtr<LoadingView> LoadingView::create() {
    auto view = makeRef<LoadingView>();
    if (!view->init()) return nullptr;
    // The cover's pictures only change through their fade-in: its tiles show one copy per fade.
    view->setContentCached(true);
    return view;
}

void LoadingView::onEnter() {
    Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(makeTouchListenerFor(this), this);
    GridNode::onEnter();

    Size win = Director::getInstance()->getWinSize();
    Vec2 centre(win.width * 0.5f, win.height * 0.5f);
    if (auto bg = Sprite::create("logo_bj.png")) {
        bg->setPosition(centre);
        // Separate factors for width and height may stretch this picture; the mark below gets a
        // single factor and keeps its proportions.
        bg->setScale(ScreenFit::getScreenFullScaleX(kDialogDesignSize.width), ScreenFit::getScreenFullScaleY(kDialogDesignSize.height));
        bg->setOpacity(0);
        // The 0.5 s equal the 0.2 + 0.3 s that changeScene waits before dropping the held
        // background; a longer fade would leave the cover see-through with nothing held behind it.
        bg->runAction(FadeTo::create(0.5f, 255));
        addChild(bg.get());
    }
    if (auto mark = Sprite::create("logo_cn.png")) {
        mark->setPosition(centre);
        mark->setScale(ScreenFit::getScreenSmallScale(kDialogDesignSize));
        mark->setOpacity(0);
        mark->runAction(FadeTo::create(0.5f, 255));
        addChild(mark.get());
    }
}

void LoadingView::holdBackground(Node* layer) {
    // One background is held at a time: a second call replaces the first.
    dropBackground();
    auto under = Node::create();
    Size win = Director::getInstance()->getWinSize();
    if (auto fill = Sprite::create("logo_bj.png")) {
        fill->setPosition(win.width * 0.5f, win.height * 0.5f);
        fill->setScale(ScreenFit::getScreenFullScaleX(kDialogDesignSize.width), ScreenFit::getScreenFullScaleY(kDialogDesignSize.height));
        under->addChild(fill.get());
    }
    if (layer) {
        // Puts the new parent where the layer's origin was, so the children keep their own
        // positions. With equal scales, a layer at (0, 40) and a child at (10, 10) still show that
        // child at (10, 50).
        under->setPosition(convertToNodeSpace(layer->convertToWorldSpace(Vec2(0, 0))));
        // A copy, because removeFromParent changes the layer's own list during the loop; its
        // RefPtrs also keep each child alive between the two parents.
        std::vector<RefPtr<Node>> children(layer->getChildren().begin(), layer->getChildren().end());
        for (const RefPtr<Node>& child : children) {
            child->removeFromParent();
            under->addChild(child.get());
        }
    }
    held = under.get();
    // Order -1 draws it below the cover's pictures. As a child it stays alive after `under` goes
    // out of scope, which the raw pointer `held` relies on.
    addChild(under.get(), -1);
    invalidateContent();  // the tiles' copy must show what the cover now holds
}

void LoadingView::dropBackground() {
    if (!held) return;
    held->removeFromParent();
    held = nullptr;
    invalidateContent();
}

void LoadingView::onClear() {
    runAction(TileFadeOut::create(1.5f, 8, 8));
    runAction(Sequence::create({Wait::create(1.5f), CallFunc::create([] {
                                    // Once the cover is gone its pictures (two of 680 x 1024) are
                                    // used by nothing until the next switch: they are let go then.
                                    Director* director = Director::getInstance();
                                    // Posted, not called here: RemoveSelf is the next step, so the
                                    // cover still uses its pictures now.
                                    director->getScheduler()->post([director] { director->purgeCachedData(); });
                                }),
                                RemoveSelf::create()}));
}

bool LoadingView::onTouchBegan(Touch*, Event*) { return true; }
void LoadingView::onTouchMoved(Touch*, Event*) {}
void LoadingView::onTouchEnded(Touch*, Event*) {}
void LoadingView::onTouchCancelled(Touch* t, Event* e) { onTouchEnded(t, e); }
