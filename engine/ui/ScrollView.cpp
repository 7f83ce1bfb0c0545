#include "ui/ScrollView.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>

#include "core/Director.h"
#include "render/DrawRecorder.h"
#include "render/FrameDamage.h"
#include "render/Occlusion.h"
#include "render/Renderer.h"
#include "render/ScrollRing.h"
#include "render/Texture.h"

namespace petal {

namespace {
constexpr const char* kAnimationKey = "petal.scrollview.animation";
constexpr float kFlingMinSpeed = 120.0f;    // view units per second needed to fling on release
constexpr float kFlingStopSpeed = 15.0f;    // a fling stops below this speed
constexpr float kFlingFriction = 0.95f;     // speed kept per 1/60 s
constexpr double kFlingMaxRestTime = 0.1;   // a finger that rested this long before lifting does not fling
constexpr float kOvershootResistance = 0.5f;

double now() { return Director::getInstance()->getTotalTime(); }

bool keepContentByDefault = false;
size_t keptBytesOfAll = 0;

// Content rows are recorded in a space of at most this many rows (positions stay precise to 1/512
// pixel), from a few viewports above the view's stride of the content.
constexpr int kMinSpaceRows = 4096;
constexpr int kMaxSpaceRows = 1 << 15;
constexpr int kOriginStride = 8192;
constexpr int kNoShift = INT_MIN;
constexpr size_t kMaxCompositeRects = 512;

// Rectangles that cover what `rects` cover, none overlapping another (a pixel composited twice
// would be blended twice).
void makeDisjoint(std::vector<PixelRect>& rects, std::vector<PixelRect>& scratch) {
    scratch.clear();
    for (const PixelRect& r : rects) {
        std::vector<PixelRect> parts{r};
        for (const PixelRect& k : scratch) {
            std::vector<PixelRect> next;
            for (const PixelRect& p : parts) {
                PixelRect o = intersect(p, k);
                if (o.empty()) {
                    next.push_back(p);
                    continue;
                }
                if (p.y0 < o.y0) next.push_back(PixelRect{p.x0, p.y0, p.x1, o.y0});
                if (o.y1 < p.y1) next.push_back(PixelRect{p.x0, o.y1, p.x1, p.y1});
                if (p.x0 < o.x0) next.push_back(PixelRect{p.x0, o.y0, o.x0, o.y1});
                if (o.x1 < p.x1) next.push_back(PixelRect{o.x1, o.y0, p.x1, o.y1});
            }
            parts.swap(next);
        }
        scratch.insert(scratch.end(), parts.begin(), parts.end());
    }
    rects.swap(scratch);
}
}  // namespace

// The render target a view keeps its content in, and what decides which of its rows are good.
struct ScrollView::KeptContent {
    RefPtr<Texture> target;
    Renderer* renderer = nullptr;
    ScrollRing ring;
    DrawRecorder now, last;
    bool lastValid = false;
    FrameDamage damage;
    ReplayPlanner planner;
    std::vector<PixelRect> damaged, redraw, pieces, scratch;
    std::vector<Quad> quads;
    float placedX = std::nanf("");  // the view's place across the window in the last frame
    int lastShift = kNoShift;        // where its content lay in the last frame drawn through the target
    // What the target's rows depend on: any change and they are drawn again.
    struct Key {
        int width = 0, rows = 0, space = 0, origin = 0;
        float phase = 0, shiftX = 0, offsetX = 0, scaleX = 0, scaleY = 0;
        bool operator==(const Key&) const = default;
    } key;

    size_t bytes() const { return target ? size_t(target->getWidth()) * size_t(target->getHeight()) * 4 : 0; }
    void setTarget(RefPtr<Texture> t) {
        keptBytesOfAll -= bytes();
        target = std::move(t);
        keptBytesOfAll += bytes();
    }
    ~KeptContent() { setTarget(nullptr); }
};

ScrollView::ScrollView() : keepContent_(keepContentByDefault) {}
ScrollView::~ScrollView() = default;

void ScrollView::setContentKeptByDefault(bool keep) { keepContentByDefault = keep; }
size_t ScrollView::getAllKeptContentBytes() { return keptBytesOfAll; }
size_t ScrollView::getKeptContentBytes() const { return kept_ ? kept_->bytes() : 0; }

void ScrollView::setContentKept(bool keep) {
    keepContent_ = keep;
    if (!keep) dropKeptContent();
}

void ScrollView::setContentMargin(float share) {
    if (!std::isfinite(share)) return;
    contentMargin_ = std::clamp(share, 0.0f, 1.0f);
}

void ScrollView::dropKeptContent() { kept_.reset(); }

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
    Node::addChild(container_.get());
    container_->setAnchorPoint(Vec2(0, 0));
    setViewSize(viewSize);
    container_->setPosition(clampOffset(container_->getPosition()));
    return true;
}

void ScrollView::setViewSize(Size size) {
    viewSize_ = Size(std::max(0.0f, size.width), std::max(0.0f, size.height));
    Node::setContentSize(viewSize_);
    if (container_) container_->setPosition(clampOffset(container_->getPosition()));
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_.get()) return;
    stopAnimation();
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
    return Vec2(std::min(0.0f, viewSize_.width - cw), viewSize_.height - ch);
}

Vec2 ScrollView::maxContainerOffset() const {
    if (!container_) return Vec2(0, 0);
    Size cs = container_->getContentSize();
    float ch = cs.height * container_->getScaleY();
    return Vec2(0, std::max(0.0f, viewSize_.height - ch));
}

Vec2 ScrollView::clampOffset(Vec2 offset) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return Vec2(std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y));
}

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(0, 0); }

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
    decelerating_ = false;
    ensureTicking();
}

void ScrollView::startDeceleration() {
    animating_ = false;
    decelerating_ = true;
    ensureTicking();
}

void ScrollView::ensureTicking() {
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
    if (!animating_ && !decelerating_) unschedule(kAnimationKey);
}

void ScrollView::stepAnimation(float dt) {
    animElapsed_ += dt;
    bool done = animElapsed_ >= animDuration_ - 1e-5f;
    float t = done ? 1.0f : animElapsed_ / animDuration_;
    Vec2 pos = done ? animTo_
                    : Vec2(animFrom_.x + (animTo_.x - animFrom_.x) * t, animFrom_.y + (animTo_.y - animFrom_.y) * t);
    if (done) animating_ = false;
    applyOffset(pos);
}

void ScrollView::stepDeceleration(float dt) {
    float keep = std::pow(kFlingFriction, dt * 60.0f);
    velocity_ = Vec2(velocity_.x * keep, velocity_.y * keep);
    Vec2 next = getContentOffset() + Vec2(velocity_.x * dt, velocity_.y * dt);
    Vec2 clamped = clampOffset(next);
    bool outside = clamped.x != next.x || clamped.y != next.y;
    if (outside && !bounceable_) {
        decelerating_ = false;
        applyOffset(clamped);
        return;
    }
    bool slow = velocity_.length() < kFlingStopSpeed;
    if (outside || slow) decelerating_ = false;
    applyOffset(next);
    if (outside && decelerating_ == false && !animating_) {
        Vec2 cur = getContentOffset();
        Vec2 back = clampOffset(cur);
        if (back.x != cur.x || back.y != cur.y) startAnimation(back, kAnimationDuration);
    }
}

void ScrollView::setZoomScale(float scale) {
    if (!container_ || !(scale > 0)) return;
    stopAnimation();
    container_->setScale(scale);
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
    dropKeptContent();  // its memory goes with the view off the screen
    unregisterListener();
    stopAnimation();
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
    return p.x >= 0 && p.y >= 0 && p.x < viewSize_.width && p.y < viewSize_.height;
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!touch || !container_ || !visibleWithAncestors()) return false;
    // One finger at a time. A new touch with the id of the tracked one means that touch's end was
    // never delivered (ids are reused), so it starts over.
    if (tracking_ && touch->getId() != touchId_) return false;
    if (!isWorldPointInView(touch->getLocation())) return false;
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
        if (along < kMoveThreshold) return;
        touchMoved_ = true;
        dragging_ = true;
    }
    Vec2 delta = p - lastTouch_;
    lastTouch_ = p;
    switch (direction_) {
    case Direction::None:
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
            if ((n < lo && d < 0) || (n > hi && d > 0)) n = c + d * kOvershootResistance;
            return std::clamp(n, lo - limit, hi + limit);
        };
        next = Vec2(resist(cur.x, delta.x, lo.x, hi.x, viewSize_.width * 0.5f),
                    resist(cur.y, delta.y, lo.y, hi.y, viewSize_.height * 0.5f));
    }

    double t = now();
    double dt = std::max(t - lastMoveTime_, 1.0 / 60.0);
    lastMoveTime_ = t;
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
    if (outside) {
        startAnimation(back, kAnimationDuration);
        return;
    }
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
    if (!isVisible()) return;
    if (!clipping_) {
        dropKeptContent();
        Node::visit(r, parentToWorld, parentFlags);
        return;
    }
    AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    Rect clip = toWorld.applyRect(Rect(0, 0, viewSize_.width, viewSize_.height));
    r.pushClip(clip);
    if (!visitKept(r, toWorld, parentFlags)) Node::visit(r, parentToWorld, parentFlags);
    r.popClip();
}

bool ScrollView::visitKept(Renderer& r, const AffineTransform& toWorld, uint32_t flags) {
    // Kept only where the content moves along whole rows of the window: a vertical view, upright
    // and unscaled, holding nothing but its container.
    if (!keepContent_ || !r.keepsScrollContent() || direction_ != Direction::Vertical || !container_ ||
        getChildrenCount() != 1 || toWorld.a != 1 || toWorld.d != 1 || toWorld.b != 0 || toWorld.c != 0 ||
        !std::isfinite(toWorld.tx) || !std::isfinite(toWorld.ty)) {
        dropKeptContent();
        return false;
    }
    const Size out = r.getOutputSize();
    const Size onto = r.getTargetSize();
    if (onto.width != out.width || onto.height != out.height) return false;  // drawn into a target of another size
    const int winW = int(out.width), winH = int(out.height);
    const ClipRect c = clipOf(toWorld.applyRect(Rect(0, 0, viewSize_.width, viewSize_.height)), out.height, nullptr);
    const int x0 = std::max(c.x, 0), x1 = std::min(c.x + c.w, winW);
    const int y0 = std::max(c.y, 0), y1 = std::min(c.y + c.h, winH);
    if (x1 <= x0 || y1 <= y0) return true;  // nothing of it on the window
    // The target pays from the second of two shown frames in a row with the view at the same place
    // across the window: one moving sideways or across the window's side (a wall sliding in) is
    // drawn as it comes, and so is a frame after frames never shown (a headless run's pictures).
    if (!kept_) kept_ = std::make_unique<KeptContent>();
    if (r.isFrameHidden()) {
        kept_->placedX = std::nanf("");
        return false;
    }
    if (c.x < 0 || c.x + c.w > winW || kept_->placedX != toWorld.tx) {
        kept_->placedX = c.x < 0 || c.x + c.w > winW ? std::nanf("") : toWorld.tx;
        return false;
    }
    const int width = x1 - x0, viewRows = y1 - y0;
    const int rows = viewRows + int(std::floor(float(viewRows) * contentMargin_));

    // The record space: rows from its top, where window row R shows record row R + shift. The
    // content is drawn there from a fixed place of the container, so that a scroll leaves every
    // recorded quad as it was.
    const Vec2 offset = container_->getPosition();
    const float contentH = container_->getContentSize().height * container_->getScaleY();
    // The place of the content's top (world y) as a whole row less a phase: the phase of the target's
    // rows is kept while the top stays within 1/128 pixel of it (a scroll by whole pixels keeps its
    // rows even if the offset it adds up drifts by a little), else it is taken anew to 1/256 pixel.
    const double exactTop = double(toWorld.ty) + offset.y + contentH;
    int topRow;
    float phase;
    if (kept_ && kept_->target && std::fabs(std::round(exactTop + kept_->key.phase) - kept_->key.phase - exactTop) < 1.0 / 128) {
        phase = kept_->key.phase;
        topRow = int(std::round(exactTop + phase));
    } else {
        const double top = std::round(exactTop * 256.0) / 256.0;
        topRow = int(std::ceil(top));
        phase = float(double(topRow) - top);
    }
    // Content row c (from the content's top) is record row c - origin + margin, the origin moving
    // by whole strides as the view goes down a long content (the positions stay small).
    const int margin = 2 * winH;
    const int firstContentRow = y0 + topRow - winH;
    const int origin = firstContentRow > 0 ? firstContentRow / kOriginStride * kOriginStride : 0;
    int space = kMinSpaceRows;
    while (space < margin + kOriginStride + 3 * winH && space < kMaxSpaceRows) space *= 2;
    const int shift = margin - origin + topRow - winH;  // window row R shows record row R + shift
    if (space < margin + kOriginStride + 3 * winH || y0 + shift < 0 || y1 + shift > space) {
        dropKeptContent();
        return false;
    }
    KeptContent& k = *kept_;
    KeptContent::Key key{width, rows, space, origin, phase, toWorld.tx - float(x0), offset.x, container_->getScaleX(),
                         container_->getScaleY()};
    if (!(key == k.key) || k.renderer != &r || !k.target) {
        if (!k.target || k.target->getWidth() != width || k.target->getHeight() != rows || k.renderer != &r)
            k.setTarget(Texture::createTarget(width, rows, true));
        if (!k.target) {
            dropKeptContent();
            return false;
        }
        k.key = key;
        k.renderer = &r;
        k.ring.reset(rows);
        k.lastValid = false;
    }

    // At rest, a view whose target holds nothing is drawn as it comes, and so is one whose content
    // changes (retained frames make that cheap: an icon fading in costs its pixels once, not in the
    // target and again on the window); the target is filled when the view scrolls.
    const bool moved = k.lastShift != kNoShift && shift != k.lastShift;
    k.lastShift = shift;
    if (!moved && k.ring.heldTo() <= k.ring.heldFrom()) {
        k.lastValid = false;
        return false;
    }

    // This frame's content, recorded (world y = record y - toRecord).
    const int toRecord = space - margin + origin - topRow;
    // Occluders and pieces of draws cut round them as small as on the window (some 4,000 pixels at 1080 x 1920).
    const long minHidden = std::max(64L, long(winW) * long(winH) / 512);
    k.now.begin(r, width, space, Rect(-float(x0), float(toRecord), float(winW), float(winH)), minHidden);
    container_->setPosition(Vec2(offset.x, float(space - margin + origin) - phase - contentH));
    container_->visit(k.now, AffineTransform::translation(toWorld.tx - float(x0), 0), flags);
    container_->setPosition(offset);
    if (!k.now.usable()) {
        k.lastValid = false;
        return false;
    }
    k.damaged.clear();
    if (!k.lastValid || !k.damage.find(k.last.list(), k.now.list(), width, space, true, k.damaged)) k.ring.clear();
    if (!moved && (!k.damaged.empty() || k.ring.heldTo() <= k.ring.heldFrom())) {
        k.ring.clear();
        k.lastValid = false;
        return false;
    }
    const int first = y0 + shift, last = y1 + shift;
    k.ring.update(first, last, width, k.damaged, k.redraw);

    // Rows new to the target and changed parts: cleared, and the draws that reach them drawn again.
    if (!k.redraw.empty()) {
        if (!r.pushTarget(k.target.get())) {
            k.ring.clear();
            k.lastValid = false;
            return false;
        }
        const DisplayList& list = k.now.list();
        for (const PixelRect& rect : k.redraw) {
            const int base = k.ring.turnStart(rect.y0);
            const float down = float(space - rows - base);  // record y - target y
            auto targetRect = [&](int rx0, int ry0, int rx1, int ry1) {
                return Rect(float(rx0), float(rows - (ry1 - base)), float(rx1 - rx0), float(ry1 - ry0));
            };
            // Cleared where no opaque draw paints over it anyway.
            k.pieces.clear();
            for (const PixelRect& o : list.occluders) {
                const PixelRect v = intersect(o, rect);
                if (!v.empty()) k.pieces.push_back(v);
            }
            makeDisjoint(k.pieces, k.scratch);
            const size_t covered = k.pieces.size();
            k.pieces.push_back(rect);
            makeDisjoint(k.pieces, k.scratch);  // (the covered ones stay as they are, first)
            k.quads.clear();
            for (size_t i = covered; i < k.pieces.size(); ++i) {
                const Rect b = targetRect(k.pieces[i].x0, k.pieces[i].y0, k.pieces[i].x1, k.pieces[i].y1);
                Quad blank;
                blank.v[0].pos = Vec2(b.getMinX(), b.getMinY()), blank.v[1].pos = Vec2(b.getMaxX(), b.getMinY());
                blank.v[2].pos = Vec2(b.getMaxX(), b.getMaxY()), blank.v[3].pos = Vec2(b.getMinX(), b.getMaxY());
                blank.color = Color4F{0, 0, 0, 0};
                k.quads.push_back(blank);
            }
            r.pushClip(targetRect(rect.x0, rect.y0, rect.x1, rect.y1));
            if (!k.quads.empty()) r.drawQuads(nullptr, k.quads.data(), k.quads.size(), BlendMode::Opaque);
            r.popClip();
            // What later opaque draws hide is left out, as on the window.
            for (const ReplayStep& step : k.planner.plan(list, rect, false, true, width, space, 0, SIZE_MAX, minHidden)) {
                if (step.kind != ReplayStep::Kind::Draw) continue;  // (content lists hold no clears)
                const ListedDraw& d = list.draws[step.draw];
                k.quads.assign(list.quadsOf(d), list.quadsOf(d) + d.count);
                for (Quad& q : k.quads)
                    for (TexVertex& v : q.v) v.pos.y -= down;
                r.pushClip(targetRect(step.clip.x0, step.clip.y0, step.clip.x1, step.clip.y1));
                r.drawQuads(const_cast<Texture*>(d.texture), k.quads.data(), k.quads.size(), d.blend);
                r.popClip();
            }
        }
        r.popTarget();
    }
    k.now.swapWith(k.last);
    k.lastValid = true;

    // The target composited where it holds content, at whole pixels: a quad per rectangle; where
    // an opaque draw painted over everything below, without blending (the same pixels, cheaper).
    const PixelRect inView{0, first, width, last};
    const DisplayList& shown = k.last.list();
    k.pieces.clear();
    for (const PixelRect& o : shown.occluders) {
        PixelRect v = intersect(o, inView);
        if (!v.empty()) k.pieces.push_back(v);
    }
    if (k.pieces.size() > kMaxCompositeRects) k.pieces.resize(kMaxCompositeRects);
    makeDisjoint(k.pieces, k.scratch);
    const size_t opaqueCount = k.pieces.size();
    std::vector<PixelRect> content;
    for (const PixelRect& p : k.last.pieces()) {
        PixelRect v = intersect(p, inView);
        if (!v.empty()) content.push_back(v);
    }
    if (content.size() > kMaxCompositeRects) {
        // Very many: bands of rows, each as wide as what it holds (a bounded cost however many).
        constexpr int kBand = 64;
        std::vector<PixelRect> bands(size_t((last - first + kBand - 1) / kBand), PixelRect{0, 0, 0, 0});
        for (const PixelRect& p : content)
            for (int y = p.y0; y < p.y1; y = (y - first) / kBand * kBand + first + kBand) {
                PixelRect& b = bands[size_t((y - first) / kBand)];
                const PixelRect part{p.x0, y, p.x1, std::min(p.y1, (y - first) / kBand * kBand + first + kBand)};
                b = b.empty() ? part : unite(b, part);
            }
        content.clear();
        for (const PixelRect& b : bands)
            if (!b.empty()) content.push_back(b);
    }
    k.pieces.insert(k.pieces.end(), content.begin(), content.end());
    makeDisjoint(k.pieces, k.scratch);  // the opaque ones first and whole, then what else holds content
    const float tw = float(width), th = float(rows);
    auto composite = [&](size_t from, size_t to, BlendMode blend) {
        k.scratch.clear();
        for (size_t i = from; i < to; ++i) k.ring.split(k.pieces[i], k.scratch);
        k.quads.clear();
        for (const PixelRect& p : k.scratch) {
            const int base = k.ring.turnStart(p.y0);
            const float wx0 = float(x0 + p.x0), wx1 = float(x0 + p.x1);
            const float wyTop = float(winH - (p.y0 - shift)), wyBottom = float(winH - (p.y1 - shift));
            const float u0 = float(p.x0) / tw, u1 = float(p.x1) / tw;
            // The target holds its rows bottom first (as the window): ring row 0 is its top texel row.
            const float vTop = float(rows - (p.y0 - base)) / th, vBottom = float(rows - (p.y1 - base)) / th;
            Quad q;
            q.v[0] = TexVertex{Vec2(wx0, wyBottom), Vec2(u0, vBottom)};
            q.v[1] = TexVertex{Vec2(wx1, wyBottom), Vec2(u1, vBottom)};
            q.v[2] = TexVertex{Vec2(wx1, wyTop), Vec2(u1, vTop)};
            q.v[3] = TexVertex{Vec2(wx0, wyTop), Vec2(u0, vTop)};
            k.quads.push_back(q);
        }
        if (!k.quads.empty()) r.drawQuads(k.target.get(), k.quads.data(), k.quads.size(), blend);
    };
    composite(0, opaqueCount, BlendMode::Opaque);
    composite(opaqueCount, k.pieces.size(), BlendMode::Normal);
    return true;
}

}  // namespace petal
