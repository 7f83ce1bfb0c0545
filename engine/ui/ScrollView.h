// A scroll view: a rectangle of the view size that shows a part of a larger container node and moves
// the container under the finger. The content is clipped to the view rectangle. The view takes a touch
// only inside that rectangle and only while it and its ancestors are visible. Its touch handlers are
// public so that a parent that owns the touches (a modal page) can forward them.
//
// Offsets: the content offset is the container's position in the view's node space. For a container
// of scaled size (cw, ch) in a view of (vw, vh):
//   minContainerOffset() = (min(0, vw - cw), vh - ch)          right end / top of the content
//   maxContainerOffset() = (0, max(0, vh - ch))                 left end / bottom of the content
// so content smaller than the view lies at the view's left and top edges. Offsets set by code are kept
// within [min, max]; a drag may overshoot when bouncing is on and springs back when the finger lifts.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/EventDispatcher.h"
#include "core/Math.h"
#include "core/Node.h"
#include "core/Ref.h"
#include "core/Touch.h"
#include "ui/KeptScrollContent.h"

namespace petal {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) {}
    virtual void scrollViewDidZoom(ScrollView* view) {}
};

class ScrollView : public Node {
public:
    // The axes a drag scrolls (None: the view takes touches but never scrolls under the finger).
    enum class Direction { None, Horizontal, Vertical, Both };

    // A scroll view of `viewSize`; `container` becomes the scrolled node (a new empty node if null).
    static RefPtr<ScrollView> create(Size viewSize, Node* container = nullptr);

    // The view rectangle. The node's own content size follows the view size (hit tests, bounding box).
    void setViewSize(Size size);
    Size getViewSize() const { return viewSize_; }

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }

    // The scrolled node. Children added with addChild through a ScrollView pointer go into it.
    Node* getContainer() const { return container_.get(); }
    void setContainer(Node* container);
    void addChild(RefPtr<Node> child, int localZ = 0, int tag = -1, const std::string& name = "");
    void addChild(Node* child, int localZ = 0);
    void addChild(Node* child, int localZ, const std::string& name);
    // Removal through a ScrollView pointer works on the container's children too.
    void removeChild(Node* child);
    void removeAllChildren();

    // The container's content size (the scrollable area, before the container's scale): through any
    // pointer type setContentSize sets the container's size. getContentSize called on a ScrollView
    // gives the container's size too; Node::getContentSize gives the view size (so bounding boxes and
    // hit tests see the view rectangle).
    void setContentSize(Size size) override;
    Size getContentSize() const;

    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    // Moves the container; with `animated` it glides there in kAnimationDuration seconds.
    void setContentOffset(Vec2 offset, bool animated = false);
    // Glides to `offset` in `duration` seconds (a duration <= 0 sets it at once).
    void setContentOffsetInDuration(Vec2 offset, float duration);
    Vec2 getContentOffset() const;
    // True while the offset glides, springs back or coasts after a fling.
    bool isAnimating() const { return animating_ || decelerating_; }
    // Stops any of those where the offset is now.
    void stopAnimation();

    // Uniform scale of the container; the delegate hears scrollViewDidZoom.
    void setZoomScale(float scale);
    float getZoomScale() const;

    void setBounceable(bool b) { bounceable_ = b; }
    bool isBounceable() const { return bounceable_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallowTouches_; }
    // Whether the view registers its own touch listener (forwarded touches work either way).
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setClippingToBounds(bool clip) { clipping_ = clip; }
    bool isClippingToBounds() const { return clipping_; }

    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }  // not owned
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // True while a touch drags the content; isTouchMoved: the current (or last) touch moved far
    // enough to count as a scroll rather than a tap.
    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }

    // Whether a vertical view keeps its content in a render target of its own and composites it,
    // drawing again only rows that come into view and parts that change (off by default: it pays
    // where the content has layers over one another, as a wall's icons on their frames; only on
    // renderers that keep scroll content, and only while the view is upright, unscaled, wholly on
    // the window and not moving sideways: docs/rendering.md, "Scroll views"). Off: the content is
    // drawn whole every frame.
    void setContentKept(bool keep);
    bool isContentKept() const { return keepContent_; }
    // Bytes of the render target this view holds its content in (0 while it holds none).
    size_t getKeptContentBytes() const;

    // Whether a world point lies inside the view rectangle.
    bool isWorldPointInView(const Vec2& world) const;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& r, const AffineTransform& parentToWorld, uint32_t parentFlags) override;

    static constexpr float kAnimationDuration = 0.15f;  // animated setContentOffset, spring-back
    static constexpr float kMoveThreshold = 7.0f;       // finger travel (view units) that starts a scroll

protected:
    ScrollView();
    ~ScrollView() override;
    bool initWithViewSize(Size viewSize, Node* container);

    // Called after every change of the content offset (before the delegate).
    virtual void onScrolled() {}
    void notifyScrolled();

    Vec2 clampOffset(Vec2 offset) const;
    // Whether `touch` is the touch this view took in onTouchBegan and still follows.
    bool isTrackingTouch(const Touch* touch) const { return tracking_ && touch && touch->getId() == touchId_; }

private:
    void applyOffset(Vec2 offset);
    void startAnimation(Vec2 target, float duration);
    void startDeceleration();
    void ensureTicking();
    void tick(float dt);
    void stepAnimation(float dt);
    void stepDeceleration(float dt);
    void endTouch(bool allowFling);
    void registerListener();
    void unregisterListener();
    bool visibleWithAncestors() const;
    Vec2 toViewSpace(const Vec2& world) const;

    RefPtr<Node> container_;
    Size viewSize_;
    KeptScrollContent kept_;
    bool keepContent_ = false;
    Direction direction_ = Direction::Both;
    ScrollViewDelegate* delegate_ = nullptr;
    RefPtr<TouchListener> listener_;
    bool bounceable_ = true;
    bool swallowTouches_ = true;
    bool touchEnabled_ = true;
    bool clipping_ = true;

    // touch state
    int touchId_ = -1;
    bool tracking_ = false;
    bool dragging_ = false;
    bool touchMoved_ = false;
    Vec2 touchStart_;      // view space
    Vec2 lastTouch_;       // view space
    Vec2 velocity_;        // view units per second, from the latest moves
    double lastMoveTime_ = 0;

    // animation state (offset glide, spring-back, fling)
    bool animating_ = false;
    bool decelerating_ = false;
    Vec2 animFrom_, animTo_;
    float animDuration_ = 0, animElapsed_ = 0;
};

}  // namespace petal
