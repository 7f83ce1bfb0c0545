// The scene graph node: a tree of nodes with a transform, colour and opacity, running state,
// actions and timers. Scene and Layer are the roots and full-window containers.
//
// Space: a node's own space has its origin at the bottom-left of its content rectangle, y up.
// The position is where the anchor point (normalised, (0,0) by default) sits in the parent:
//   node-to-parent = translate(position) * rotate(rotation, clockwise degrees) * scale(sx, sy)
//                    * translate(-anchor * contentSize)
// Drawing order: children sorted by local z (stable by arrival); children with z < 0 are drawn
// before the node itself, the rest after it.
//
// Life cycle: a node is running between onEnter and onExit (while it is in the running scene).
// Actions, timers and touch listeners of a node work only while it is running and not paused;
// actions started earlier wait until it enters. Removing a node from its parent stops the
// actions and timers and drops the listeners of the whole removed subtree.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"

namespace petal {

class Action;
class Renderer;

constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

class Node : public Ref {
public:
    static RefPtr<Node> create();
    virtual bool init();

    // ---- tree ----
    // tag -1 / empty name keep the child's own tag and name. A child that has a parent already
    // is not added (logged).
    void addChild(RefPtr<Node> child, int localZ = 0, int tag = -1, const std::string& name = "");
    void addChild(Node* child, int localZ = 0);
    void addChild(Node* child, int localZ, const std::string& name);
    // Any RefPtr to a node type (avoids the ambiguity between the two overloads above).
    template <class T, class = std::enable_if_t<std::is_base_of_v<Node, T> && !std::is_same_v<Node, T>>>
    void addChild(const RefPtr<T>& child, int localZ = 0, int tag = -1, const std::string& name = "") {
        addChild(RefPtr<Node>(child.get()), localZ, tag, name);
    }
    Node* getParent() const { return parent_; }
    // In drawing order (local z, then arrival).
    const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    // First direct child with that name / tag, or null.
    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;
    // Removal stops the actions and timers and drops the listeners of the removed subtree.
    void removeFromParent();
    void removeChild(Node* child);
    void removeChildByName(const std::string& name);
    void removeChildByTag(int tag);
    void removeAllChildren();
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    // The scene this node is in (walks up), or null.
    Node* getRoot();

    // ---- properties ----
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }

    // Normalised: (0,0) bottom-left, (0.5,0.5) centre of the content rectangle.
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    // The anchor point in node space (anchor * content size).
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return size_; }

    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    // getScale() is the x scale (meaningful when both are equal).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise positive.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // The node (while visible) covers the whole window with opaque pixels, like a full-screen page:
    // whatever its parent draws before it (earlier siblings, and the parent itself when the node's
    // z-order is 0 or more) is hidden under it, so it is not drawn at all. Only the drawing is
    // skipped: those nodes keep their visibility, actions, timers and listeners.
    void setCoversBelow(bool covers) { coversBelow_ = covers; }
    bool getCoversBelow() const { return coversBelow_; }

    // Own opacity and colour; what is drawn is the product with every ancestor's
    // (getDisplayedOpacity / getDisplayedColor).
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(Color3B color) { color_ = color; }
    Color3B getColor() const { return color_; }
    Color3B getDisplayedColor() const;

    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    // An object kept alive by the node (released with it).
    void setUserObject(RefPtr<Ref> obj) { userObject_ = std::move(obj); }
    Ref* getUserObject() const { return userObject_.get(); }

    // ---- life cycle ----
    bool isRunning() const { return running_; }
    // Overrides must call the base (it enters the children and starts actions/timers/listeners).
    virtual void onEnter();
    virtual void onExit();
    // Stops the actions and timers and drops the listeners of this node and its descendants.
    virtual void cleanup();

    // ---- transforms ----
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The world point relative to the anchor point (node space minus anchor in points).
    Vec2 convertToNodeSpaceAR(Vec2 world) const;
    Vec2 convertToWorldSpaceAR(Vec2 local) const;
    // The content rectangle through node-to-parent (anchor, scale incl. negative, rotation).
    Rect getBoundingBox() const;
    // The content rectangle through node-to-world.
    Rect getWorldBoundingBox() const;

    // ---- actions ----
    // Returns the action (null if `action` is null).
    Action* runAction(RefPtr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    // Stops the first action with that tag.
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- timers ----
    // fn(dt) runs every `interval` seconds (0: every frame), repeat+1 times in total
    // (kRepeatForever: until unscheduled), the first time after `delay` (0: after one interval).
    // Scheduling an existing key replaces that timer. dt is the time since the last call.
    void schedule(std::function<void(float)> fn, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    // fn runs once after `delay` seconds.
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // update(dt) every frame (before the timers and the actions of that frame).
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    // Pauses / resumes this node's actions, timers and touch listeners.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // The same for the whole subtree.
    void pauseRecursive();
    void resumeRecursive();

    // ---- drawing ----
    // Visits z<0 children, draws itself, visits the rest; nothing when invisible.
    virtual void visit(Renderer& r, const AffineTransform& parentToWorld, uint32_t parentFlags);
    // Draws this node alone (nothing in Node).
    virtual void draw(Renderer& r, const AffineTransform& nodeToWorld);

    // Arrival counter used for stable z ordering (engine internal).
    uint64_t getOrderOfArrival() const { return arrival_; }
    // True while the dispatcher holds listeners bound to this node (engine internal).
    bool hasEventListeners() const { return listenerCount_ > 0; }
    void changeListenerCount(int delta) { listenerCount_ += delta; }

    Node();

protected:
    ~Node() override;

private:
    void insertChild(Node* child);
    void detachChild(size_t index, bool doCleanup);
    void updateSchedulerPause();
    void setTransformDirty() { transformDirty_ = true; }

    Node* parent_ = nullptr;
    std::vector<RefPtr<Node>> children_;
    std::string name_;
    int tag_ = -1;
    int localZ_ = 0;
    uint64_t arrival_ = 0;

    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    bool coversBelow_ = false;
    uint8_t opacity_ = 255;
    Color3B color_;

    bool running_ = false;
    bool paused_ = false;
    bool scheduledUpdate_ = false;
    int listenerCount_ = 0;

    mutable bool transformDirty_ = true;
    mutable AffineTransform transform_;

    void* userData_ = nullptr;
    RefPtr<Ref> userObject_;

    friend class ActionManager;
    friend class Scheduler;
};

// The root of what the director shows. Content size: the window size when created.
class Scene : public Node {
public:
    static RefPtr<Scene> create();
    bool init() override;
};

// A full-window container (content size: the window size when created).
class Layer : public Node {
public:
    static RefPtr<Layer> create();
    bool init() override;
};

}  // namespace petal
