/*
 * Builds a view's content during init by calling onRun, and connects its touch handlers when the
 * view enters the scene. The pop-up animations act on the node that onRun registers with
 * setUINode, so a view that registers none is shown without animation. Closing sets a flag on the
 * pop-up, animates it out, runs the callback and then detaches the pop-up from its parent. Modal
 * views go through enterModal and exitModal instead of the base onEnter, because their
 * fixed-priority listener has to be unregistered by hand.
 */
#include "framework/MivoBaseView.h"

#include "core/Action.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "framework/ScreenFit.h"
#include "render/Sprite.h"

using namespace petal;

bool MivoBaseView::init() {
    // onRun is virtual and is called here, not in a constructor, so the derived class's override
    // is the one that runs.
    if (!Node::init()) return false;
    onRun();
    return true;
}

// A handler may remove its own view (a page that closes on touch end); the listener keeps the view
// alive until the handler returns, also for fixed-priority listeners that no node owns.
RefPtr<TouchListener> MivoBaseView::makeTouchListener() { return makeTouchListenerFor(this); }

void MivoBaseView::onEnter() {
    Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(makeTouchListener(), this);
    Node::onEnter();
}

void MivoBaseView::onExit() { Node::onExit(); }

void MivoBaseView::onRun() {}

Node* MivoBaseView::part(const std::string& name) const {
    Node* ui = getUINode();
    return ui ? ui->getChildByName(name) : nullptr;
}

// The base refuses each touch, so a view receives moves and releases only if it overrides this and
// returns true.
bool MivoBaseView::onTouchBegan(Touch*, Event*) { return false; }
void MivoBaseView::onTouchMoved(Touch*, Event*) {}
void MivoBaseView::onTouchEnded(Touch*, Event*) {}
// A cancelled touch counts as a release, so a button also fires when the system interrupts the
// touch. A view that must tell the two apart has to override this as well.
void MivoBaseView::onTouchCancelled(Touch* touch, Event* event) { onTouchEnded(touch, event); }

namespace {
// Opacity is tested on the node alone, while visibility is also tested on its ancestors. A node
// under a fully faded parent can therefore still be hit.
bool hitGuards(Node* node) {
    if (!node || !node->isVisible() || node->getOpacity() == 0) return false;
    return ScreenFit::getScreenNodeVisible(node);
}
// getBoundingBox is expressed in the parent's coordinates, so the world point has to be brought
// into that space before the two are compared.
Vec2 toParentSpace(Node* node, const Vec2& world) {
    Node* parent = node->getParent();
    return parent ? parent->convertToNodeSpace(world) : world;
}
}  // namespace

bool MivoBaseView::getIsClickNode(Node* node, const Vec2& point) const {
    if (!hitGuards(node)) return false;
    return node->getBoundingBox().containsPoint(toParentSpace(node, point));
}

bool MivoBaseView::getIsClickNodeRect(Node* node, const Vec2& point, float size) const {
    if (!hitGuards(node)) return false;
    Vec2 p = toParentSpace(node, point);
    // The side is measured in the parent's units, after the conversion. With size 40 and p at
    // (100, 100) the square runs from (80, 80) to (120, 120), and on screen it grows or shrinks
    // with the parent's scale.
    Rect square(p.x - size * 0.5f, p.y - size * 0.5f, size, size);
    return square.intersectsRect(node->getBoundingBox());
}

void MivoBaseView::addGrayLayer() {
    auto gray = Sprite::create("common/hui.png");
    if (!gray) return;
    Size win = Director::getInstance()->getWinSize();
    addChild(gray.get(), 0);
    gray->setPosition(win.width * 0.5f, win.height * 0.5f);
    Size pic = gray->getContentSize();
    // Each axis is stretched on its own: a 100 x 200 picture in an 800 x 1200 window gets the
    // scales 8 and 6. The test keeps an empty picture from causing a division by zero.
    if (pic.width > 0 && pic.height > 0) gray->setScale(win.width / pic.width, win.height / pic.height);
}

void MivoBaseView::changeGRAYNodeToWhite(Node* node) {
    if (!node) return;
    auto flash = [](Node* n) {
        n->setColor(Color3B{166, 166, 166});
        n->runAction(TintTo::create(1.0f, 255, 255, 255));
    };
    flash(node);
    for (const auto& child : node->getChildren()) flash(child.get());
}

void MivoBaseView::addSUINode(Node* node, ADD_UI_TYPE type) {
    if (!node) return;
    // The node is attached before its type is examined, so a plain node or a view without a UI
    // node still appears, just without an animation.
    addChild(node, 0);
    auto* view = dynamic_cast<MivoBaseView*>(node);
    Node* ui = view ? view->getUINode() : nullptr;
    if (!ui) return;
    if (type == ADD_UI_POP) {
        // The scale is saved before it is zeroed because it holds the layout's fit to the window,
        // and the animation has to end on exactly that value.
        float sx = ui->getScaleX(), sy = ui->getScaleY();
        ui->setScale(0.0f);
        ui->runAction(EaseBackOut::create(ScaleTo::create(0.5f, sx, sy)));
    } else if (type == ADD_UI_CHILDREN) {
        int k = 0;
        for (const auto& child : ui->getChildren()) {
            float sx = child->getScaleX(), sy = child->getScaleY();
            child->setScale(0.0f);
            if (k == 0) {
                child->runAction(EaseBackOut::create(ScaleTo::create(0.5f, sx, sy)));
            } else {
                // The first child takes 0.5 s, then the others follow 0.15 s apart: child 1 starts
                // at 0.5 s, child 2 at 0.65 s and child 3 at 0.8 s.
                child->runAction(Sequence::create({Wait::create(0.5f + (k - 1) * 0.15f),
                                                   EaseBackOut::create(ScaleTo::create(0.3f, sx, sy))}));
            }
            ++k;
        }
    }
}

void MivoBaseView::removeSUINode(Node* node, ADD_UI_TYPE type, std::function<void()> callback) {
    auto* view = dynamic_cast<MivoBaseView*>(node);
    if (!view) return;
    // A view already closing ignores further calls, and their callbacks are not run. This keeps a
    // second tap during the animation from removing the view twice.
    if (view->getIsClose()) return;
    view->setIsClose(true);
    Node* ui = view->getUINode();

    // The callback runs before the removal, so it can still use the view. The node is held as a
    // plain pointer, which works because the action runs on the node itself or on its UI node.
    auto finish = [node, cb = std::move(callback)]() {
        if (cb) cb();
        node->removeFromParent();
    };
    if (type == ADD_UI_POP) {
        if (ui) {
            ui->runAction(Sequence::create({EaseBackIn::create(ScaleTo::create(0.5f, 0.0f)), CallFunc::create(finish)}));
        } else {
            // With nothing to shrink, the same 0.5 s still passes, so the callback comes at the
            // usual moment.
            node->runAction(Sequence::create({Wait::create(0.5f), CallFunc::create(finish)}));
        }
    } else if (type == ADD_UI_CHILDREN) {
        int n = ui ? static_cast<int>(ui->getChildrenCount()) : 0;
        if (ui) {
            int k = 0;
            for (const auto& child : ui->getChildren()) {
                // Children leave in the reverse of their opening order. With n = 4, child 3 starts
                // at once, child 2 after 0.15 s, child 1 after 0.3 s, and child 0 after 0.6 s,
                // just as child 1 finishes.
                int r = n - 1 - k;
                if (r == 0) {
                    child->runAction(EaseBackIn::create(ScaleTo::create(0.3f, 0.0f)));
                } else if (k == 0) {
                    child->runAction(Sequence::create({Wait::create((n - 2) * 0.15f + 0.3f),
                                                       EaseBackIn::create(ScaleTo::create(0.5f, 0.0f))}));
                } else {
                    child->runAction(Sequence::create({Wait::create(r * 0.15f),
                                                       EaseBackIn::create(ScaleTo::create(0.3f, 0.0f))}));
                }
                ++k;
            }
        }
        // The wait matches the end of the last animation: for n = 4 it is 2 * 0.15 + 0.8 = 1.1 s,
        // when child 0 has shrunk from 0.6 s to 1.1 s. n is signed because n - 2 may be negative;
        // no children gives 0.5 s.
        node->runAction(Sequence::create({Wait::create((n - 2) * 0.15f + 0.8f), CallFunc::create(finish)}));
    }

    if (Node* gray = getChildByName("grayLayer")) gray->runAction(FadeTo::create(0.5f, 0));
    if (Node* gray = node->getChildByName("grayLayer")) gray->runAction(FadeTo::create(0.5f, 0));
}

void MivoBaseView::enterModal(RefPtr<TouchListener>& listener) {
    // The listener is stored in the caller's member so that exitModal can unregister the same
    // object. Node::onEnter is called directly, since MivoBaseView::onEnter would add a second
    // listener.
    listener = makeTouchListener();
    Director::getInstance()->getEventDispatcher()->addListenerWithFixedPriority(listener, kModalTouchPriority);
    Node::onEnter();
}

void MivoBaseView::exitModal(const RefPtr<TouchListener>& listener) {
    if (listener) Director::getInstance()->getEventDispatcher()->removeListener(listener.get());
    Node::onExit();
}

// Before the first enter the listener is still null, and the call then has no effect.
void MivoBaseView::clearModalEvent(TouchListener* listener, bool clear) {
    if (listener) listener->setEnabled(!clear);
}

void MivoUIView::onEnter() { enterModal(touchListener); }
void MivoUIView::onExit() { exitModal(touchListener); }
void MivoUIView::clearEvent(bool clear) { clearModalEvent(touchListener.get(), clear); }

void SUIView::onEnter() { enterModal(touchListener); }
void SUIView::onExit() { exitModal(touchListener); }
void SUIView::clearEvent(bool clear) { clearModalEvent(touchListener.get(), clear); }
