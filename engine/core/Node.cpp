/*
 * Implements the scene tree: parents own their children through RefPtr and children point back
 * with a plain parent_. Entering and leaving the running tree pauses or resumes a node's timers
 * and actions, which live in the Director's Scheduler and ActionManager under the node's address.
 * Positions, scales and rotations feed a cached local transform, and world transforms are products
 * of these up the parent chain. visit walks the children in their sorted order to draw them.
 * Callbacks may change the tree, so many steps hold an extra reference to the node they work on.
 */
#include "core/Node.h"

#include <algorithm>

#include "core/ActionManager.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/Log.h"
#include "core/Scheduler.h"

namespace petal {
namespace {

// One counter for all parents. It breaks ties between siblings of equal z, so the one added later
// is drawn later.
uint64_t gArrival = 0;

// Multiplies two values where 255 stands for 1, rounding to nearest: 128 and 128 give (16384 +
// 127) / 255 = 64, and 255 leaves the other value unchanged.
uint8_t mul255(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actions() { return Director::getInstance()->getActionManager(); }

}  // namespace

Node::Node() = default;

Node::~Node() {
    // A child with another owner outlives this node, and its plain parent pointer would dangle.
    for (auto& c : children_) c->parent_ = nullptr;
    Director* d = Director::getInstance();
    // These services know the node by its address, so no entry may remain once it is gone.
    d->getActionManager()->removeAllActionsFromTarget(this);
    d->getScheduler()->unscheduleAllForTarget(this);
    d->getScheduler()->unscheduleUpdate(this);
    if (listenerCount_ > 0) d->getEventDispatcher()->removeListenersForNode(this);
}

RefPtr<Node> Node::create() { return createWith<Node>(); }

bool Node::init() { return true; }

// ---- tree ----

void Node::addChild(RefPtr<Node> child, int localZ, int tag, const std::string& name) {
    if (!child) {
        logWarn("node", "addChild: null child ignored");
        return;
    }
    // A child is not moved from one parent to another here; the caller must remove it from the old
    // one first.
    if (child->parent_) {
        logWarn("node", "addChild: child \"%s\" already has a parent", child->name_.c_str());
        return;
    }
    // Starts at this node, so adding a node to itself is refused too. A cycle would make the walks
    // up parent_ endless.
    for (Node* p = this; p; p = p->parent_) {
        if (p == child.get()) {
            logWarn("node", "addChild: \"%s\" cannot become a child of its own subtree", child->name_.c_str());
            return;
        }
    }
    // The defaults -1 and "" mean that the child keeps the tag and name it has.
    if (tag != -1) child->tag_ = tag;
    if (!name.empty()) child->name_ = name;
    child->localZ_ = localZ;
    child->arrival_ = ++gArrival;
    child->parent_ = this;
    insertChild(child.get());
    // Comes last, so that onEnter already sees the parent and the place among the siblings. Under
    // a parent that is not running, the child waits for the parent's onEnter.
    if (running_ && !child->running_) child->onEnter();
}

void Node::addChild(Node* child, int localZ) { addChild(RefPtr<Node>(child), localZ); }

void Node::addChild(Node* child, int localZ, const std::string& name) {
    addChild(RefPtr<Node>(child), localZ, -1, name);
}

void Node::insertChild(Node* child) {
    // Sorted by (z, arrival); a new child usually goes last, so search from the end.
    size_t i = children_.size();
    // With z values 0, 0, 5 a new child of z 0 steps over the 5 and stops behind the second 0, as
    // its arrival number is higher.
    while (i > 0) {
        const Node* c = children_[i - 1].get();
        if (c->localZ_ < child->localZ_ || (c->localZ_ == child->localZ_ && c->arrival_ < child->arrival_))
            break;
        --i;
    }
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(i), RefPtr<Node>(child));
}

// Looks at direct children only and returns the first match in sorted order, so the lowest z wins
// among equal names.
Node* Node::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

void Node::detachChild(size_t index, bool doCleanup) {
    // Keeps the child alive through its callbacks, since the erase below may drop the last other
    // reference. It is unlinked first, so onExit and cleanup already see no parent.
    RefPtr<Node> child = children_[index];
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    child->parent_ = nullptr;
    if (child->running_) child->onExit();
    if (doCleanup) child->cleanup();
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

// Null and nodes that are not direct children are ignored, which lets the removals by name and tag
// pass on a failed search.
void Node::removeChild(Node* child) {
    if (!child) return;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            ScopedRetain self(this);  // the parent may lose its last owner in the child's callbacks
            detachChild(i, true);
            return;
        }
    }
}

void Node::removeChildByName(const std::string& name) { removeChild(getChildByName(name)); }

void Node::removeChildByTag(int tag) { removeChild(getChildByTag(tag)); }

void Node::removeAllChildren() {
    ScopedRetain self(this);
    std::vector<RefPtr<Node>> old;
    // The list is emptied before any callback runs, so callbacks that add or remove children
    // cannot disturb the loops below. A child added meanwhile stays.
    old.swap(children_);
    for (auto& c : old) c->parent_ = nullptr;
    for (auto& c : old) {
        if (c->running_) c->onExit();
        c->cleanup();
    }
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    if (!parent_) {
        localZ_ = z;
        return;
    }
    Node* p = parent_;
    // The erase may drop the last reference to this node before insertChild takes a new one.
    ScopedRetain self(this);
    auto it = std::find_if(p->children_.begin(), p->children_.end(), [this](const RefPtr<Node>& c) { return c.get() == this; });
    if (it != p->children_.end()) p->children_.erase(it);
    // Set while the node is out of the list, which keeps the list sorted at all times. arrival_ is
    // kept: a node moved to z 1 and back to 0 returns to its old place among its equals.
    localZ_ = z;
    p->insertChild(this);
}

Node* Node::getRoot() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

// ---- properties ----

void Node::setPosition(Vec2 p) {
    position_ = p;
    setTransformDirty();
}

void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    setTransformDirty();
}

void Node::setContentSize(Size s) {
    size_ = s;
    setTransformDirty();
}

void Node::setScale(float s) { setScale(s, s); }

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    setTransformDirty();
}

void Node::setScaleX(float sx) { setScale(sx, scaleY_); }
void Node::setScaleY(float sy) { setScale(scaleX_, sy); }

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    setTransformDirty();
}

// Worked out on each call by multiplying up to the root: opacity 128 under a parent showing 128
// gives 64.
uint8_t Node::getDisplayedOpacity() const {
    if (!parent_) return opacity_;
    return mul255(opacity_, parent_->getDisplayedOpacity());
}

Color3B Node::getDisplayedColor() const {
    if (!parent_) return color_;
    Color3B p = parent_->getDisplayedColor();
    return {mul255(color_.r, p.r), mul255(color_.g, p.g), mul255(color_.b, p.b)};
}

// ---- life cycle ----

void Node::updateSchedulerPause() {
    // Timers and actions run only if the node is both in the running tree and not paused by
    // itself. Thus resume() on a node outside the tree starts nothing until onEnter, and onEnter
    // does not undo an earlier pause().
    bool stopped = !running_ || paused_;
    Director* d = Director::getInstance();
    if (stopped) {
        d->getScheduler()->pauseTarget(this);
        d->getActionManager()->pauseTarget(this);
    } else {
        d->getScheduler()->resumeTarget(this);
        d->getActionManager()->resumeTarget(this);
    }
}

void Node::onEnter() {
    running_ = true;
    updateSchedulerPause();
    // The size is read again each time round, as a callback may change the list. A child added
    // meanwhile has already entered through addChild, so the running_ test skips it.
    for (size_t i = 0; i < children_.size(); ++i) {
        RefPtr<Node> c = children_[i];
        if (!c->running_) c->onEnter();
    }
}

void Node::onExit() {
    // Children leave before their parent, the reverse of onEnter, so this node is still marked as
    // running during their callbacks.
    for (size_t i = 0; i < children_.size(); ++i) {
        RefPtr<Node> c = children_[i];
        if (c->running_) c->onExit();
    }
    running_ = false;
    updateSchedulerPause();
}

// Drops the actions, timers and listeners of the whole subtree. Unlike onExit, which merely pauses
// them, this means that a node added again later has to set them up anew.
void Node::cleanup() {
    Director* d = Director::getInstance();
    d->getActionManager()->removeAllActionsFromTarget(this);
    d->getScheduler()->unscheduleAllForTarget(this);
    d->getScheduler()->unscheduleUpdate(this);
    scheduledUpdate_ = false;
    if (listenerCount_ > 0) d->getEventDispatcher()->removeListenersForNode(this);
    for (size_t i = 0; i < children_.size(); ++i) {
        RefPtr<Node> c = children_[i];
        c->cleanup();
    }
}

// ---- transforms ----

AffineTransform Node::getNodeToParentTransform() const {
    // Rebuilt only after a setter has marked it dirty, so code that changes position, anchor,
    // size, scale or rotation must call setTransformDirty.
    if (transformDirty_) {
        float c = 1, s = 0;
        if (rotation_ != 0) {
            float r = degreesToRadians(rotation_);
            c = std::cos(r);
            s = std::sin(r);
        }
        AffineTransform t;
        t.a = c * scaleX_;
        t.b = -s * scaleX_;
        t.c = s * scaleY_;
        t.d = c * scaleY_;
        Vec2 ap = getAnchorPointInPoints();
        // Chosen so that the anchor lands on position_. At 90 degrees, scale 1, anchor (10, 0) and
        // position (0, 0), a is 0 and b is -1, so ty = 0 - (-1 * 10) = 10 and the anchor maps to
        // (0, 0).
        t.tx = position_.x - (t.a * ap.x + t.c * ap.y);
        t.ty = position_.y - (t.b * ap.x + t.d * ap.y);
        transform_ = t;
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().invert(); }

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor multiplies from the left, because its transform applies after those below it.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

// With a zero scale anywhere up the chain there is no inverse, and invert gives the identity.
AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().invert(); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return getWorldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(Vec2 local) const { return getNodeToWorldTransform().apply(local); }

// The AR forms measure from the anchor point instead of the node's lower-left corner.
Vec2 Node::convertToNodeSpaceAR(Vec2 world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }

Vec2 Node::convertToWorldSpaceAR(Vec2 local) const { return convertToWorldSpace(local + getAnchorPointInPoints()); }

Rect Node::getBoundingBox() const {
    // In the parent's space and from this node's own size; children that stick out are not
    // counted.
    return getNodeToParentTransform().applyRect(Rect(0, 0, size_.width, size_.height));
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyRect(Rect(0, 0, size_.width, size_.height));
}

// ---- actions ----

Action* Node::runAction(RefPtr<Action> action) {
    if (!action) return nullptr;
    Action* a = action.get();
    // An action started before the node enters the tree is added paused, and onEnter resumes it.
    // The manager takes over the reference, so the returned pointer does not keep the action
    // alive.
    actions()->addAction(std::move(action), this, !running_ || paused_);
    return a;
}

void Node::stopAllActions() { actions()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    // Actions that were started on another node are left alone.
    if (action && action->getOriginalTarget() == this) actions()->removeAction(action);
}

void Node::stopActionByTag(int tag) { actions()->removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { actions()->removeAllActionsByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actions()->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return actions()->getNumberOfRunningActionsInTarget(this); }

// ---- timers ----

void Node::schedule(std::function<void(float)> fn, const std::string& key, float interval, unsigned repeat, float delay) {
    // Like an action, a timer set on a node that is not running is added paused.
    scheduler()->schedule(std::move(fn), this, key, interval, repeat, delay, !running_ || paused_);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    scheduler()->schedule(std::move(fn), this, key, 0, 0, delay, !running_ || paused_);
}

void Node::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return scheduler()->isScheduled(key, this); }

void Node::unscheduleAllCallbacks() {
    scheduler()->unscheduleAllForTarget(this);
    unscheduleUpdate();
}

void Node::scheduleUpdate() {
    scheduledUpdate_ = true;
    scheduler()->scheduleUpdate(this, !running_ || paused_);
}

void Node::unscheduleUpdate() {
    // The flag avoids a call to the scheduler when no update was requested through scheduleUpdate.
    if (!scheduledUpdate_) return;
    scheduledUpdate_ = false;
    scheduler()->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::pause() {
    paused_ = true;
    updateSchedulerPause();
}

void Node::resume() {
    paused_ = false;
    updateSchedulerPause();
}

void Node::pauseRecursive() {
    pause();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->pauseRecursive();
}

void Node::resumeRecursive() {
    resume();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->resumeRecursive();
}

// ---- drawing ----

void Node::visit(Renderer& r, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    // An invisible node hides its whole subtree, as the children are reached only from here.
    if (!visible_) return;
    ScopedRetain self(this);
    AffineTransform world = parentToWorld * getNodeToParentTransform();
    // Drawing starts at the last visible child that covers everything drawn before it.
    size_t i = 0;
    bool selfCovered = false;
    for (size_t k = children_.size(); k-- > 0;) {
        const Node* c = children_[k].get();
        if (c->coversBelow_ && c->visible_) {
            i = k;
            // Children with z below 0 are drawn before the node itself, so only a covering child
            // with z 0 or more hides the node's own drawing. With z values -1, 0, 1 and the middle
            // one covering, drawing starts at index 1 and both the first child and draw() are
            // skipped.
            selfCovered = c->localZ_ >= 0;
            break;
        }
    }
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) {
        // Holds the child during its visit, in case its drawing code removes it from the list.
        RefPtr<Node> c = children_[i];
        c->visit(r, world, parentFlags);
    }
    if (!selfCovered) draw(r, world);
    for (; i < children_.size(); ++i) {
        RefPtr<Node> c = children_[i];
        c->visit(r, world, parentFlags);
    }
}

void Node::draw(Renderer&, const AffineTransform&) {}

// ---- Scene / Layer ----

RefPtr<Scene> Scene::create() { return createWith<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    // The window size is read once, here; this code does not follow later changes.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

RefPtr<Layer> Layer::create() { return createWith<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace petal
