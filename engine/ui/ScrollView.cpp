/*
 * Moves a container node inside a clipping rectangle, driven by touches, by code or by a timer. A
 * touch taken in onTouchBegan becomes offset changes and a speed in onTouchMoved; on release
 * endTouch picks a spring-back, a fling or nothing. Glides and flings share one scheduled timer,
 * and its tick chooses the step from two flags, animating_ and decelerating_. Scrolling goes
 * through applyOffset, which tells onScrolled and then the delegate, while the limits are worked
 * out afresh from the container's size and scale. Callbacks may start new motion or remove the
 * view, so the steps settle their flags before calling applyOffset.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "core/Director.h"
#include "render/Renderer.h"

namespace petal {

namespace {
constexpr const char* kAnimationKey = "petal.scrollview.animation";
constexpr float kFlingMinSpeed = 120.0f;    // view units per second needed to fling on release
constexpr float kFlingStopSpeed = 15.0f;    // a fling stops below this speed
// Over a full second this leaves 0.95^60, about 0.046: a fling released at 1000 units per second
// is down to about 46 after one second.
constexpr float kFlingFriction = 0.95f;     // speed kept per 1/60 s
constexpr double kFlingMaxRestTime = 0.1;   // a finger that rested this long before lifting does not fling
constexpr float kOvershootResistance = 0.5f;

double now() { return Director::getInstance()->getTotalTime(); }
// Rows the kept content's target holds beyond the view, as a share of its height: content
// scrolled back within them is not drawn again.
constexpr float kKeptMargin = 0.5f;
}  // namespace

ScrollView::ScrollView() = default;
ScrollView::~ScrollView() = default;

size_t ScrollView::getKeptContentBytes() const { return kept_.bytes(); }

void ScrollView::setContentKept(bool keep) {
    keepContent_ = keep;
    if (!keep) kept_.drop();
}

RefPtr<ScrollView> ScrollView::create(Size viewSize, Node* container) {
    RefPtr<ScrollView> view(new ScrollView());
    if (!view->initWithViewSize(viewSize, container)) return nullptr;
    return view;
}

bool ScrollView::initWithViewSize(Size viewSize, Node* container) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    container_ = container ? RefPtr<Node>(container) : Node::create();
    if (!container_) return false;
    if (container_->getParent()) container_->removeFromParent();
    // The qualified call is needed: ScrollView::addChild puts nodes into container_, so here it
    // would add the container to itself.
    Node::addChild(container_.get());
    container_->setAnchorPoint(Vec2(0, 0));
    setViewSize(viewSize);
    container_->setPosition(clampOffset(container_->getPosition()));
    return true;
}

void ScrollView::setViewSize(Size size) {
    viewSize_ = Size(std::max(0.0f, size.width), std::max(0.0f, size.height));
    // Qualified because the override in this class resizes the container instead of the view.
    Node::setContentSize(viewSize_);
    if (container_) container_->setPosition(clampOffset(container_->getPosition()));
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_.get()) return;
    stopAnimation();
    // Holds the new container while it leaves its old parent, whose reference may be the last one.
    // The nodes of the previous container leave with it; they are not carried over.
    RefPtr<Node> keep(container);
    if (container_) container_->removeFromParent();
    if (container->getParent()) container->removeFromParent();
    container_ = keep;
    Node::addChild(container_.get());
    container_->setAnchorPoint(Vec2(0, 0));
    container_->setPosition(clampOffset(container_->getPosition()));
}

void ScrollView::addChild(RefPtr<Node> child, int localZ, int tag, const std::string& name) {
    if (container_) container_->addChild(std::move(child), localZ, tag, name);
}

void ScrollView::addChild(Node* child, int localZ) {
    if (container_) container_->addChild(child, localZ);
}

void ScrollView::addChild(Node* child, int localZ, const std::string& name) {
    if (container_) container_->addChild(child, localZ, name);
}

// Looks in the container first, then among the view's direct children. The container itself is
// ignored, since the other methods work through it; setContainer is the way to replace it.
void ScrollView::removeChild(Node* child) {
    if (!child) return;
    if (container_ && child->getParent() == container_.get()) {
        container_->removeChild(child);
    } else if (child != container_.get()) {
        Node::removeChild(child);
    }
}

void ScrollView::removeAllChildren() {
    if (container_) container_->removeAllChildren();
}

void ScrollView::setContentSize(Size size) {
    if (!container_) return;
    container_->setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
    Vec2 clamped = clampOffset(getContentOffset());
    // The offset changes, and listeners hear of it, only if the new size puts it out of range. In
    // a view 100 high, content growing from 100 to 300 moves the lower y limit from 0 to -200; an
    // offset of 0 stays valid and now shows the bottom of the content.
    if (clamped.x != getContentOffset().x || clamped.y != getContentOffset().y) {
        stopAnimation();
        applyOffset(clamped);
    }
}

Size ScrollView::getContentSize() const { return container_ ? container_->getContentSize() : Size(); }

Vec2 ScrollView::minContainerOffset() const {
    if (!container_) return Vec2(0, 0);
    Size cs = container_->getContentSize();
    float cw = cs.width * container_->getScaleX();
    float ch = cs.height * container_->getScaleY();
    // A view 200 high with content 500 high gives y from -300 (top shown) to 0 (bottom shown).
    // With content 150 high both limits are 50, which pins it to the top edge.
    return Vec2(std::min(0.0f, viewSize_.width - cw), viewSize_.height - ch);
}

Vec2 ScrollView::maxContainerOffset() const {
    if (!container_) return Vec2(0, 0);
    Size cs = container_->getContentSize();
    float ch = cs.height * container_->getScaleY();
    return Vec2(0, std::max(0.0f, viewSize_.height - ch));
}

// The lower limit never exceeds the upper one on either axis, as std::clamp requires: x has min(0,
// ...) against 0, y has vh - ch against max(0, vh - ch). Keep that true when changing either
// limit.
Vec2 ScrollView::clampOffset(Vec2 offset) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return Vec2(std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y));
}

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(0, 0); }

// Does not clamp: drags and bouncing flings pass offsets beyond the ends on purpose, so other
// callers clamp first.
void ScrollView::applyOffset(Vec2 offset) {
    if (!container_) return;
    container_->setPosition(offset);
    notifyScrolled();
}

void ScrollView::notifyScrolled() {
    ScopedRetain keep(this);  // a delegate may remove the view
    onScrolled();
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    // A NaN would pass through std::clamp unchanged and end up as the container's position.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    stopAnimation();
    applyOffset(clampOffset(offset));
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float duration) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    // Written as a negation so that NaN is caught too. The call below takes the immediate branch
    // of setContentOffset, so the two methods cannot call each other endlessly.
    if (!(duration > 0) || !std::isfinite(duration)) {
        setContentOffset(offset, false);
        return;
    }
    stopAnimation();
    startAnimation(clampOffset(offset), duration);
}

void ScrollView::startAnimation(Vec2 target, float duration) {
    animFrom_ = getContentOffset();
    animTo_ = target;
    animDuration_ = duration;
    animElapsed_ = 0;
    animating_ = true;
    // tick looks at decelerating_ first, so a fling left on would keep the glide from running.
    decelerating_ = false;
    ensureTicking();
}

void ScrollView::startDeceleration() {
    animating_ = false;
    decelerating_ = true;
    ensureTicking();
}

void ScrollView::ensureTicking() {
    // After stopAnimation the timer may still be scheduled until its next tick; new motion then
    // reuses it rather than adding a second one.
    if (!isScheduled(kAnimationKey)) schedule([this](float dt) { tick(dt); }, kAnimationKey);
}

void ScrollView::stopAnimation() {
    // The timer stops itself on its next tick; stopping it here could happen from inside it.
    animating_ = false;
    decelerating_ = false;
}

void ScrollView::tick(float dt) {
    ScopedRetain keep(this);  // the delegate may remove the view
    if (decelerating_) {
        stepDeceleration(dt);
    } else if (animating_) {
        stepAnimation(dt);
    }
    // Both flags are read again after the step, because a callback may have started new motion
    // that still needs the timer.
    if (!animating_ && !decelerating_) unschedule(kAnimationKey);
}

void ScrollView::stepAnimation(float dt) {
    animElapsed_ += dt;
    // The small tolerance lets a sum of float steps that falls just short of the duration count as
    // finished. The last step uses animTo_ itself, so no rounding error remains in the final
    // offset.
    bool done = animElapsed_ >= animDuration_ - 1e-5f;
    float t = done ? 1.0f : animElapsed_ / animDuration_;
    Vec2 pos = done ? animTo_
                    : Vec2(animFrom_.x + (animTo_.x - animFrom_.x) * t, animFrom_.y + (animTo_.y - animFrom_.y) * t);
    // Cleared before the callbacks run, so a delegate sees the glide as over and can start another
    // one without it being cancelled here.
    if (done) animating_ = false;
    applyOffset(pos);
}

void ScrollView::stepDeceleration(float dt) {
    // Scaling the exponent by dt makes the slowdown independent of frame rate: one step of 1/30 s
    // keeps 0.95^2 = 0.9025, the same as two steps of 1/60 s.
    float keep = std::pow(kFlingFriction, dt * 60.0f);
    velocity_ = Vec2(velocity_.x * keep, velocity_.y * keep);
    Vec2 next = getContentOffset() + Vec2(velocity_.x * dt, velocity_.y * dt);
    Vec2 clamped = clampOffset(next);
    bool outside = clamped.x != next.x || clamped.y != next.y;
    // Without bouncing, the fling ends exactly at the edge. With it, the content goes one step
    // past the end and the code below brings it back.
    if (outside && !bounceable_) {
        decelerating_ = false;
        applyOffset(clamped);
        return;
    }
    bool slow = velocity_.length() < kFlingStopSpeed;
    if (outside || slow) decelerating_ = false;
    applyOffset(next);
    // applyOffset may have run a callback that moved the content or began a glide, so the flags
    // and the offset are read again before springing back.
    if (outside && decelerating_ == false && !animating_) {
        Vec2 cur = getContentOffset();
        Vec2 back = clampOffset(cur);
        if (back.x != cur.x || back.y != cur.y) startAnimation(back, kAnimationDuration);
    }
}

void ScrollView::setZoomScale(float scale) {
    // The negated test refuses zero, negative and NaN scales. A zero scale would also make the
    // view-to-content mapping impossible to invert.
    if (!container_ || !(scale > 0)) return;
    stopAnimation();
    container_->setScale(scale);
    // The scale changes the scroll limits, so the old offset may now lie outside them. The
    // delegate hears scrollViewDidScroll from here, then scrollViewDidZoom.
    applyOffset(clampOffset(getContentOffset()));
    if (delegate_) delegate_->scrollViewDidZoom(this);
}

float ScrollView::getZoomScale() const { return container_ ? container_->getScaleX() : 1.0f; }

void ScrollView::setSwallowTouches(bool swallow) {
    swallowTouches_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

void ScrollView::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!enabled) {
        unregisterListener();
        tracking_ = dragging_ = false;
    } else if (isRunning()) {
        registerListener();
    }
}

void ScrollView::registerListener() {
    if (listener_ && listener_->isRegistered()) return;
    listener_ = makeTouchListenerFor(this, swallowTouches_);
    Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener_, this);
}

void ScrollView::unregisterListener() {
    if (!listener_) return;
    Director::getInstance()->getEventDispatcher()->removeListener(listener_.get());
    listener_.reset();
}

void ScrollView::onEnter() {
    Node::onEnter();
    if (touchEnabled_) registerListener();
}

void ScrollView::onExit() {
    kept_.drop();  // its memory goes with the view off the screen
    unregisterListener();
    stopAnimation();
    // A glide or fling cut short here does not resume when the view enters again; the offset stays
    // where it was.
    unschedule(kAnimationKey);
    tracking_ = dragging_ = false;
    Node::onExit();
}

bool ScrollView::visibleWithAncestors() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

Vec2 ScrollView::toViewSpace(const Vec2& world) const { return convertToNodeSpace(world); }

bool ScrollView::isWorldPointInView(const Vec2& world) const {
    // A view scaled to nothing covers no point (the inverse transform would be the identity).
    AffineTransform toWorld = getNodeToWorldTransform();
    float det = toWorld.a * toWorld.d - toWorld.b * toWorld.c;
    if (det == 0 || !std::isfinite(det)) return false;
    Vec2 p = toWorld.invert().apply(world);
    // The left and bottom edges count as inside, the right and top ones do not: in a view 100
    // wide, x = 0 hits and x = 100 misses, so two views side by side do not both claim their
    // shared edge.
    return p.x >= 0 && p.y >= 0 && p.x < viewSize_.width && p.y < viewSize_.height;
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!touch || !container_ || !visibleWithAncestors()) return false;
    // One finger at a time. A new touch with the id of the tracked one means that touch's end was
    // never delivered (ids are reused), so it starts over.
    if (tracking_ && touch->getId() != touchId_) return false;
    if (!isWorldPointInView(touch->getLocation())) return false;
    // Touching the content catches a running fling or glide. The speed is zeroed below, so the new
    // touch cannot pass the old fling on.
    stopAnimation();
    tracking_ = true;
    dragging_ = false;
    touchMoved_ = false;
    touchId_ = touch->getId();
    touchStart_ = lastTouch_ = toViewSpace(touch->getLocation());
    velocity_ = Vec2(0, 0);
    lastMoveTime_ = now();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (!touch || !tracking_ || touch->getId() != touchId_) return;
    Vec2 p = toViewSpace(touch->getLocation());
    if (!touchMoved_) {
        Vec2 d = p - touchStart_;
        float along = direction_ == Direction::Vertical     ? std::fabs(d.y)
                      : direction_ == Direction::Horizontal ? std::fabs(d.x)
                                                            : d.length();
        // Only travel along the scroll axis counts: on a vertical view, moving 20 sideways and 3
        // up is still a tap.
        if (along < kMoveThreshold) return;
        touchMoved_ = true;
        dragging_ = true;
    }
    // lastTouch_ stays at the start point until the threshold is passed, so the first scroll step
    // covers the whole travel so far: moves of 3, 3 and 2 give nothing, nothing, then 8.
    Vec2 delta = p - lastTouch_;
    lastTouch_ = p;
    switch (direction_) {
    case Direction::None:
        // The touch is already marked as moved, so it counts as a scroll rather than a tap even
        // though the content stays put.
        return;
    case Direction::Vertical:
        delta.x = 0;
        break;
    case Direction::Horizontal:
        delta.y = 0;
        break;
    case Direction::Both:
        break;
    }
    if (delta.x == 0 && delta.y == 0) return;

    Vec2 cur = getContentOffset();
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    Vec2 next = cur + delta;
    if (!bounceable_) {
        next = clampOffset(next);
    } else {
        // Past an end the content follows the finger at half speed, and no further than half the view.
        auto resist = [](float c, float d, float lo, float hi, float limit) {
            float n = c + d;
            // Resists only motion that leads further out; coming back is at full speed. With hi =
            // 0 and limit = 100, a drag of 20 from 0 gives 10, from 95 it gives 105, held to 100,
            // and a drag of -20 from 50 gives 30.
            if ((n < lo && d < 0) || (n > hi && d > 0)) n = c + d * kOvershootResistance;
            return std::clamp(n, lo - limit, hi + limit);
        };
        next = Vec2(resist(cur.x, delta.x, lo.x, hi.x, viewSize_.width * 0.5f),
                    resist(cur.y, delta.y, lo.y, hi.y, viewSize_.height * 0.5f));
    }

    double t = now();
    // Several moves may arrive at the same clock time; the floor avoids dividing by zero. A move
    // of 10 with no time passed counts as 600 units per second.
    double dt = std::max(t - lastMoveTime_, 1.0 / 60.0);
    lastMoveTime_ = t;
    // The speed comes from how far the content moved, not the finger, so pushing against a fixed
    // end yields zero and no fling.
    Vec2 moved = next - cur;
    velocity_ = Vec2(static_cast<float>(moved.x / dt), static_cast<float>(moved.y / dt));
    if (moved.x != 0 || moved.y != 0) applyOffset(next);
}

void ScrollView::endTouch(bool allowFling) {
    bool wasDragging = dragging_;
    tracking_ = false;
    dragging_ = false;
    if (!wasDragging) return;
    Vec2 cur = getContentOffset();
    Vec2 back = clampOffset(cur);
    bool outside = back.x != cur.x || back.y != cur.y;
    // Springing back comes before any fling and also happens for a cancelled touch, so overshoot
    // from a drag is not left standing.
    if (outside) {
        startAnimation(back, kAnimationDuration);
        return;
    }
    // velocity_ keeps its last value while the finger rests, so the time since the last move must
    // be checked: a lift 0.15 s after it does not fling, however fast that move was.
    if (allowFling && now() - lastMoveTime_ <= kFlingMaxRestTime && velocity_.length() >= kFlingMinSpeed)
        startDeceleration();
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (!touch || !tracking_ || touch->getId() != touchId_) return;
    ScopedRetain keep(this);
    endTouch(true);
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    if (!touch || !tracking_ || touch->getId() != touchId_) return;
    ScopedRetain keep(this);
    endTouch(false);
}

void ScrollView::visit(Renderer& r, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    // A hidden view returns before reaching kept_, so hiding alone does not drop the kept content;
    // leaving the scene, turning clipping off or setContentKept(false) does.
    if (!isVisible()) return;
    if (!clipping_) {
        kept_.drop();
        Node::visit(r, parentToWorld, parentFlags);
        return;
    }
    AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    Rect clip = toWorld.applyRect(Rect(0, 0, viewSize_.width, viewSize_.height));
    r.pushClip(clip);
    // Kept only where the content moves along whole rows of the window: a vertical view holding
    // nothing but its container (and upright and unscaled, which the kept content sees to).
    const bool keepable = keepContent_ && direction_ == Direction::Vertical && container_ && getChildrenCount() == 1;
    // A false result means the content was not drawn from the kept target, so the ordinary drawing
    // runs. Both ways must reach popClip, or the clip would stay in force for nodes drawn later.
    if (!kept_.visit(r, keepable, container_.get(), viewSize_, kKeptMargin, toWorld, parentFlags))
        Node::visit(r, parentToWorld, parentFlags);
    r.popClip();
}

}  // namespace petal
