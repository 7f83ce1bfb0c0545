// Actions change a node over time (move, scale, fade, ...) or at one moment (show, call a
// function, remove the node). They are run by the director's ActionManager: node->runAction(a).
// Every action is built with `static RefPtr<X> create(...)`; durations are in seconds.
//
// Timing is exact: an action accumulates the time it was stepped with, and a sequence carries
// the time left over by one member into the next, so Sequence(Wait(0.2), CallFunc) calls at the
// frame where the total reaches 0.2 s, not a frame earlier. Instant members run when reached.
// An action ends exactly on its target value (a move ends on its end point, a jump back on
// its base line, an eased move on its target).
//
// RotateTo goes linearly from the current angle to the target (no wrap to the shortest way).
// FadeTo/TintTo change the node's own opacity/colour (descendants see it through cascading).
// A RefPtr to a running action may be kept; it may be stopped by node->stopAction(a).
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"

namespace petal {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // A fresh copy (not running) with the same parameters.
    virtual RefPtr<Action> clone() const = 0;

    // Called by the action manager when the action starts on a node.
    virtual void startWithTarget(Node* target);
    // Advances the action by dt seconds.
    virtual void step(float dt) = 0;
    // Ends the action (the target keeps its current state). After stop() getTarget() is null.
    virtual void stop();
    virtual bool isDone() const;

    Node* getTarget() const { return target_; }
    // The node the action was started on (kept after stop()).
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a known duration (instants have 0).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    // Brings the action to progress t in [0, 1] (may leave that range under easing).
    virtual void update(float t) = 0;

protected:
    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }

protected:
    bool initWithDuration(float d);
    double elapsed_ = 0;
    bool done_ = false;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    bool done_ = false;
};

// ---- interval actions ----

class Wait : public ActionInterval {
public:
    static RefPtr<Wait> create(float d);
    RefPtr<Action> clone() const override;
    void update(float) override {}
};
using DelayTime = Wait;

class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(float d, Vec2 delta);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_;
};

class MoveTo : public ActionInterval {
public:
    static RefPtr<MoveTo> create(float d, Vec2 position);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 end_, start_;
};

// `jumps` arcs of `height` above the straight line while moving by `delta`.
class JumpBy : public ActionInterval {
public:
    static RefPtr<JumpBy> create(float d, Vec2 delta, float height, int jumps);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_;
    float height_ = 0;
    int jumps_ = 1;
};

class JumpTo : public JumpBy {
public:
    static RefPtr<JumpTo> create(float d, Vec2 position, float height, int jumps);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(float d, float s);
    static RefPtr<ScaleTo> create(float d, float sx, float sy);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float endX_ = 1, endY_ = 1, startX_ = 1, startY_ = 1;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static RefPtr<ScaleBy> create(float d, float s);
    static RefPtr<ScaleBy> create(float d, float sx, float sy);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;

protected:
    float byX_ = 1, byY_ = 1;
};

class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(float d, float degrees);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float end_ = 0, start_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(float d, float degrees);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float delta_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float d, uint8_t opacity);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t end_ = 255, start_ = 255;
};

class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float d);
    RefPtr<Action> clone() const override;
};

class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float d);
    RefPtr<Action> clone() const override;
};

class TintTo : public ActionInterval {
public:
    static RefPtr<TintTo> create(float d, uint8_t r, uint8_t g, uint8_t b);
    static RefPtr<TintTo> create(float d, Color3B color);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B end_, start_;
};

// ---- instant actions ----

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    RefPtr<Action> clone() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    RefPtr<Action> clone() const override;
    void update(float t) override;
};

// Sets the position.
class Place : public ActionInstant {
public:
    static RefPtr<Place> create(Vec2 position);
    RefPtr<Action> clone() const override;
    void update(float t) override;

private:
    Vec2 pos_;
};

// Removes the node from its parent (which stops its actions, this one included).
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create();
    RefPtr<Action> clone() const override;
    void update(float t) override;
};

class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    RefPtr<Action> clone() const override;
    void update(float t) override;

private:
    std::function<void()> fn_;
};

// Calls fn with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> fn);
    RefPtr<Action> clone() const override;
    void update(float t) override;

private:
    std::function<void(Node*)> fn_;
};

// ---- composition ----

// Members one after the other; null members are skipped.
class Sequence : public ActionInterval {
public:
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    template <class... A>
    static RefPtr<Sequence> create(RefPtr<A>... actions) {
        return create(std::vector<RefPtr<FiniteTimeAction>>{RefPtr<FiniteTimeAction>(actions)...});
    }
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    bool init(std::vector<RefPtr<FiniteTimeAction>> actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<double> ends_;  // cumulative end time of each member
    size_t current_ = 0;        // first member not finished
    bool currentStarted_ = false;
};

// Members at the same time; lasts as long as the longest one.
class Spawn : public ActionInterval {
public:
    static RefPtr<Spawn> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    template <class... A>
    static RefPtr<Spawn> create(RefPtr<A>... actions) {
        return create(std::vector<RefPtr<FiniteTimeAction>>{RefPtr<FiniteTimeAction>(actions)...});
    }
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    bool init(std::vector<RefPtr<FiniteTimeAction>> actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<char> finished_;
};

// Runs the action `times` times (times >= 1).
class Repeat : public ActionInterval {
public:
    static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> action, unsigned times);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned doneCount_ = 0;
    bool innerRunning_ = false;
};

// Runs the action again and again until stopped. An instant (zero-length) inner action runs
// once per frame.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(RefPtr<FiniteTimeAction> action);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }

private:
    RefPtr<FiniteTimeAction> inner_;
    double innerElapsed_ = 0;
};

// ---- easing: wraps an interval action and reshapes its progress ----

class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The reshaped progress for t in [0, 1] (0 -> 0, 1 -> 1 exactly).
    virtual float ease(float t) const = 0;
    FiniteTimeAction* getInner() const { return inner_.get(); }

protected:
    bool initWithAction(RefPtr<FiniteTimeAction> action);
    RefPtr<FiniteTimeAction> inner_;
};

// Back easing with the usual overshoot 1.70158: EaseBackIn pulls back below 0 first,
// EaseBackOut overshoots past 1 and settles exactly on 1.
class EaseBackIn : public ActionEase {
public:
    static RefPtr<EaseBackIn> create(RefPtr<FiniteTimeAction> action);
    RefPtr<Action> clone() const override;
    float ease(float t) const override;
};

class EaseBackOut : public ActionEase {
public:
    static RefPtr<EaseBackOut> create(RefPtr<FiniteTimeAction> action);
    RefPtr<Action> clone() const override;
    float ease(float t) const override;
};

// t^rate
class EaseIn : public ActionEase {
public:
    static RefPtr<EaseIn> create(RefPtr<FiniteTimeAction> action, float rate);
    RefPtr<Action> clone() const override;
    float ease(float t) const override;

private:
    float rate_ = 2;
};

// t^(1/rate)
class EaseOut : public ActionEase {
public:
    static RefPtr<EaseOut> create(RefPtr<FiniteTimeAction> action, float rate);
    RefPtr<Action> clone() const override;
    float ease(float t) const override;

private:
    float rate_ = 2;
};

class EaseInOut : public ActionEase {
public:
    static RefPtr<EaseInOut> create(RefPtr<FiniteTimeAction> action, float rate);
    RefPtr<Action> clone() const override;
    float ease(float t) const override;

private:
    float rate_ = 2;
};

class EaseSineInOut : public ActionEase {
public:
    static RefPtr<EaseSineInOut> create(RefPtr<FiniteTimeAction> action);
    RefPtr<Action> clone() const override;
    float ease(float t) const override;
};

}  // namespace petal
