/*
 * Moves a node's properties from a start value, captured when the action starts, towards an end
 * value, and combines such actions into larger ones. The outermost action is driven by step(),
 * which turns elapsed seconds into progress and calls update(). Composites and easings drive their
 * members through startWithTarget(), update() and stop() instead, so a member's own elapsed_ and
 * done_ do not advance there. Many updates can run code that removes the node or stops the action,
 * which clears target_, so the composites test target_ again after such calls before they touch a
 * member. An action object holds the state of one run, so simultaneous runs need clones.
 */
#include "core/Action.h"

#include <algorithm>
#include <cmath>

#include "core/Node.h"

namespace petal {
namespace {

// Time comparisons forgive accumulated rounding (far below one frame), so that twelve
// 1/60 s steps reach 0.2 s.
constexpr double kEps = 1e-5;

// NaN, infinite, negative and zero durations all become 0, which makes the action finish on its
// first step.
float clampDuration(float d) { return std::isfinite(d) && d > 0 ? d : 0.f; }

// Rounds to the nearest byte, e.g. 200 to 100 at t = 0.25 gives 175. Easing can push t outside [0,
// 1]: 0 to 255 at t = 1.1 gives about 281, and converting that to uint8_t without the clamp would
// be undefined.
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    float v = std::round(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t);
    return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f));
}

// Deep copy for the clone() of a composite. Sharing the members instead would let two running
// copies overwrite each other's target and start values.
std::vector<RefPtr<FiniteTimeAction>> cloneAll(const std::vector<RefPtr<FiniteTimeAction>>& v) {
    std::vector<RefPtr<FiniteTimeAction>> out;
    out.reserve(v.size());
    for (auto& a : v) out.push_back(refCast<FiniteTimeAction>(a->clone()));
    return out;
}

}  // namespace

// ---- base classes ----

void Action::startWithTarget(Node* target) {
    // Both are plain pointers and do not keep the node alive.
    target_ = target;
    originalTarget_ = target;
}

// A null target_ is the sign of a stopped action that step() and most updates test. Overrides stop
// their members first and call this last.
void Action::stop() { target_ = nullptr; }

bool Action::isDone() const { return true; }

bool ActionInterval::initWithDuration(float d) {
    duration_ = clampDuration(d);
    return true;
}

// Resets the run, so the same object can be started again, as Repeat does with its inner action.
// Overrides call this before they read start values from the node.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

// The finished test comes before the division, so a duration of 0 goes straight to update(1) and
// never divides by zero. done_ is set ahead of update(1), so a step() made from inside that update
// returns at once.
void ActionInterval::step(float dt) {
    if (done_ || !target_) return;
    elapsed_ += static_cast<double>(dt);
    if (elapsed_ >= static_cast<double>(duration_) - kEps) {
        done_ = true;
        update(1);
    } else {
        update(static_cast<float>(elapsed_ / static_cast<double>(duration_)));
    }
}

bool ActionInterval::isDone() const { return done_; }

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

// Ignores dt and fires on the first step. done_ is set first, so a callback that leads back into
// step() cannot fire the action twice.
void ActionInstant::step(float) {
    if (done_ || !target_) return;
    done_ = true;
    update(1);
}

// ---- interval actions ----

RefPtr<Wait> Wait::create(float d) {
    auto a = makeRef<Wait>();
    a->initWithDuration(d);
    return a;
}
RefPtr<Action> Wait::clone() const { return create(duration_); }

RefPtr<MoveBy> MoveBy::create(float d, Vec2 delta) {
    auto a = makeRef<MoveBy>();
    a->initWithDuration(d);
    a->delta_ = delta;
    return a;
}
RefPtr<Action> MoveBy::clone() const { return create(duration_, delta_); }
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start is read when the move begins, not in create(), so a move later in a sequence
    // continues from where the earlier members left the node.
    start_ = target->getPosition();
}
// Computes from start_ rather than adding to the current position, so rounding does not build up,
// and position changes made by others during the move are overwritten.
void MoveBy::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

RefPtr<MoveTo> MoveTo::create(float d, Vec2 position) {
    auto a = makeRef<MoveTo>();
    a->initWithDuration(d);
    a->end_ = position;
    return a;
}
RefPtr<Action> MoveTo::clone() const { return create(duration_, end_); }
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void MoveTo::update(float t) {
    if (!target_) return;
    // The end point is set directly because start_ + (end_ - start_) can miss it by a rounding
    // error. Other values of t, including eased ones beyond the range, extend along the same line.
    target_->setPosition(t == 1 ? end_ : start_ + (end_ - start_) * t);
}

RefPtr<JumpBy> JumpBy::create(float d, Vec2 delta, float height, int jumps) {
    auto a = makeRef<JumpBy>();
    a->initWithDuration(d);
    a->delta_ = delta;
    a->height_ = height;
    // At least one arc, so zero or negative counts behave like 1.
    a->jumps_ = std::max(jumps, 1);
    return a;
}
RefPtr<Action> JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
// Each arc is the parabola 4 * frac * (1 - frac), which is 0 at both ends and 1 in the middle.
// With 2 jumps, t = 0.25 gives frac = 0.5, so the node is a full height_ above the straight line.
void JumpBy::update(float t) {
    if (!target_) return;
    if (t == 1) {
        target_->setPosition(start_ + delta_);
        return;
    }
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // fmod keeps the sign of its input, and easing may pass a negative t. With 2 jumps, t = -0.05
    // gives -0.1, which becomes 0.9, so the arc stays above the line instead of dipping below it.
    if (frac < 0) frac += 1;
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    float x = delta_.x * t;
    target_->setPosition(start_ + Vec2{x, y});
}

RefPtr<JumpTo> JumpTo::create(float d, Vec2 position, float height, int jumps) {
    auto a = makeRef<JumpTo>();
    a->initWithDuration(d);
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = std::max(jumps, 1);
    return a;
}
RefPtr<Action> JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }
// delta_ depends on start_, which the base call fills in, so the order matters. This also makes
// delta_ valid for the current run only, which is why clone() passes end_.
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - start_;
}
void JumpTo::update(float t) {
    if (!target_) return;
    if (t == 1)
        target_->setPosition(end_);
    else
        JumpBy::update(t);
}

RefPtr<ScaleTo> ScaleTo::create(float d, float s) { return create(d, s, s); }
RefPtr<ScaleTo> ScaleTo::create(float d, float sx, float sy) {
    auto a = makeRef<ScaleTo>();
    a->initWithDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return a;
}
RefPtr<Action> ScaleTo::clone() const { return create(duration_, endX_, endY_); }
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1)
        target_->setScale(endX_, endY_);
    else
        target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

RefPtr<ScaleBy> ScaleBy::create(float d, float s) { return create(d, s, s); }
RefPtr<ScaleBy> ScaleBy::create(float d, float sx, float sy) {
    auto a = makeRef<ScaleBy>();
    a->initWithDuration(d);
    a->byX_ = sx;
    a->byY_ = sy;
    return a;
}
RefPtr<Action> ScaleBy::clone() const { return create(duration_, byX_, byY_); }
// Turns the factors into an end scale for this run, after which the inherited ScaleTo::update does
// the work. A node at scale 2 with factor 1.5 ends at 3, and a second run would take it to 4.5.
// For that reason clone() copies the factors and not the end values.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

RefPtr<RotateTo> RotateTo::create(float d, float degrees) {
    auto a = makeRef<RotateTo>();
    a->initWithDuration(d);
    a->end_ = degrees;
    return a;
}
RefPtr<Action> RotateTo::clone() const { return create(duration_, end_); }
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
// Interpolates the plain numbers: from 350 to 10 degrees the halfway angle is 180.
void RotateTo::update(float t) {
    if (target_) target_->setRotation(t == 1 ? end_ : start_ + (end_ - start_) * t);
}

RefPtr<RotateBy> RotateBy::create(float d, float degrees) {
    auto a = makeRef<RotateBy>();
    a->initWithDuration(d);
    a->delta_ = degrees;
    return a;
}
RefPtr<Action> RotateBy::clone() const { return create(duration_, delta_); }
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RefPtr<FadeTo> FadeTo::create(float d, uint8_t opacity) {
    auto a = makeRef<FadeTo>();
    a->initWithDuration(d);
    a->end_ = opacity;
    return a;
}
RefPtr<Action> FadeTo::clone() const { return create(duration_, end_); }
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(t == 1 ? end_ : lerpByte(start_, end_, t));
}

RefPtr<FadeIn> FadeIn::create(float d) {
    auto a = makeRef<FadeIn>();
    a->initWithDuration(d);
    // Only the end is fixed. The fade starts from the opacity the node has at that moment, so a
    // node already at 255 shows no change.
    a->end_ = 255;
    return a;
}
RefPtr<Action> FadeIn::clone() const { return create(duration_); }

RefPtr<FadeOut> FadeOut::create(float d) {
    auto a = makeRef<FadeOut>();
    a->initWithDuration(d);
    a->end_ = 0;
    return a;
}
RefPtr<Action> FadeOut::clone() const { return create(duration_); }

RefPtr<TintTo> TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) { return create(d, Color3B{r, g, b}); }
RefPtr<TintTo> TintTo::create(float d, Color3B color) {
    auto a = makeRef<TintTo>();
    a->initWithDuration(d);
    a->end_ = color;
    return a;
}
RefPtr<Action> TintTo::clone() const { return create(duration_, end_); }
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}
// Each channel is interpolated and rounded separately, and the final colour is set without
// arithmetic.
void TintTo::update(float t) {
    if (!target_) return;
    if (t == 1)
        target_->setColor(end_);
    else
        target_->setColor({lerpByte(start_.r, end_.r, t), lerpByte(start_.g, end_.g, t), lerpByte(start_.b, end_.b, t)});
}

// ---- instant actions ----

RefPtr<Show> Show::create() { return makeRef<Show>(); }
RefPtr<Action> Show::clone() const { return create(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

RefPtr<Hide> Hide::create() { return makeRef<Hide>(); }
RefPtr<Action> Hide::clone() const { return create(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

RefPtr<Place> Place::create(Vec2 position) {
    auto a = makeRef<Place>();
    a->pos_ = position;
    return a;
}
RefPtr<Action> Place::clone() const { return create(pos_); }
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}

RefPtr<RemoveSelf> RemoveSelf::create() { return makeRef<RemoveSelf>(); }
RefPtr<Action> RemoveSelf::clone() const { return create(); }
void RemoveSelf::update(float) {
    if (!target_) return;
    // The parent may hold the last reference to the node, so it is retained until
    // removeFromParent() has returned.
    ScopedRetain keep(target_);
    target_->removeFromParent();
}

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    auto a = makeRef<CallFunc>();
    a->fn_ = std::move(fn);
    return a;
}
RefPtr<Action> CallFunc::clone() const { return create(fn_); }
// An empty function is skipped, since calling one would throw. The callback may stop this action
// and drop the last reference to it, so the retain keeps fn_ from being destroyed while it runs.
void CallFunc::update(float) {
    if (!target_ || !fn_) return;
    ScopedRetain keep(this);
    fn_();
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
    auto a = makeRef<CallFuncN>();
    a->fn_ = std::move(fn);
    return a;
}
RefPtr<Action> CallFuncN::clone() const { return create(fn_); }
void CallFuncN::update(float) {
    if (!target_ || !fn_) return;
    ScopedRetain keep(this);
    // The callback may remove the node it receives, so the node is retained for the length of the
    // call as well as the action.
    ScopedRetain keepNode(target_);
    fn_(target_);
}

// ---- Sequence ----

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    auto a = makeRef<Sequence>();
    if (!a->init(std::move(actions))) return nullptr;
    return a;
}

// Durations are read once, here, so changing a member's duration later does not move the ends.
// Members of 0.2, 0 and 0.3 s give ends of 0.2, 0.2 and 0.5. With no members the total is 0 and
// the sequence finishes on its first step.
bool Sequence::init(std::vector<RefPtr<FiniteTimeAction>> actions) {
    double total = 0;
    for (auto& a : actions) {
        if (!a) continue;
        total += static_cast<double>(a->getDuration());
        actions_.push_back(a);
        ends_.push_back(total);
    }
    duration_ = static_cast<float>(total);
    return true;
}

RefPtr<Action> Sequence::clone() const { return create(cloneAll(actions_)); }

// No member is started here. update() starts each one when its turn comes, so that it captures the
// node state left by the member before it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

// Only the current member can be running: earlier ones were stopped as they finished and later
// ones have not started.
void Sequence::stop() {
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    // The time reached; a member finishes when it is reached, leftover time goes to the next.
    const bool last = t >= 1;
    const double T = static_cast<double>(t) * static_cast<double>(duration_);
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_].get();
        const double start = current_ == 0 ? 0.0 : ends_[current_ - 1];
        const double end = ends_[current_];
        // Easing can give a negative t, which places T before the first member. Nothing starts
        // until the progress comes back.
        if (!last && T < start - kEps) break;
        if (!currentStarted_) {
            // Set before the call, so that if starting the member stops the whole sequence, stop()
            // also reaches this member.
            currentStarted_ = true;
            a->startWithTarget(target_);
            if (!target_) return;
        }
        // In the final update every remaining member finishes, even if rounding left T slightly
        // short of its end.
        if (last || T >= end - kEps) {
            a->update(1);
            if (!target_) return;  // stopped by the member (e.g. it removed the node)
            a->stop();
            currentStarted_ = false;
            ++current_;
            continue;
        }
        // The divisor is positive here: T is at least start - kEps and below end - kEps, so end is
        // greater than start. A zero-length member always takes the branch above.
        a->update(static_cast<float>((T - start) / (end - start)));
        break;
    }
}

// ---- Spawn ----

RefPtr<Spawn> Spawn::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    auto a = makeRef<Spawn>();
    if (!a->init(std::move(actions))) return nullptr;
    return a;
}

// The longest member sets the duration, and null members are dropped. finished_ runs parallel to
// actions_ and must keep the same size.
bool Spawn::init(std::vector<RefPtr<FiniteTimeAction>> actions) {
    float d = 0;
    for (auto& a : actions) {
        if (!a) continue;
        d = std::max(d, a->getDuration());
        actions_.push_back(a);
    }
    duration_ = d;
    finished_.assign(actions_.size(), 0);
    return true;
}

RefPtr<Action> Spawn::clone() const { return create(cloneAll(actions_)); }

// Unlike a sequence, all members start at once and capture the same initial node state. Starting
// one may stop the spawn, in which case the rest are left alone.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), 0);
    for (auto& a : actions_) {
        a->startWithTarget(target);
        if (!target_) return;
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) {
            // Marked before the call, so a nested stop() does not stop the same member again.
            finished_[i] = 1;
            actions_[i]->stop();
        }
    ActionInterval::stop();
}

// Converts progress to seconds so that each member runs at its own speed. With members of 0.1 and
// 0.4 s, t = 0.5 gives T = 0.2: the first is finished and skipped from then on, the second is at
// 0.5.
void Spawn::update(float t) {
    const bool last = t >= 1;
    const double T = static_cast<double>(t) * static_cast<double>(duration_);
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i].get();
        const double d = a->getDuration();
        if (last || T >= d - kEps) {
            finished_[i] = 1;
            a->update(1);
            if (!target_) return;
            a->stop();
        } else {
            a->update(static_cast<float>(T / d));
        }
    }
}

// ---- Repeat ----

RefPtr<Repeat> Repeat::create(RefPtr<FiniteTimeAction> action, unsigned times) {
    if (!action) return nullptr;
    auto a = makeRef<Repeat>();
    a->inner_ = std::move(action);
    a->times_ = times;
    // Multiplied in double before narrowing. With times 0 the duration is 0 and the action ends on
    // its first step without running the inner action.
    a->duration_ = static_cast<float>(static_cast<double>(a->inner_->getDuration()) * times);
    return a;
}

RefPtr<Action> Repeat::clone() const { return create(refCast<FiniteTimeAction>(inner_->clone()), times_); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    doneCount_ = 0;
    innerRunning_ = false;
}

void Repeat::stop() {
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

// Works in repetitions instead of seconds. With 4 times and t = 0.6, reps is 2.4: any of the first
// two passes still open are finished, then the third is started and brought to 0.4. The inner
// action is restarted for each pass, so a MoveBy of 10 repeated 4 times moves 40 in total.
void Repeat::update(float t) {
    const double d = inner_->getDuration();
    const bool last = t >= 1;
    // Progress counted in repetitions.
    const double reps = last ? static_cast<double>(times_) : static_cast<double>(t) * times_;
    // The tolerance of kEps seconds expressed as a fraction of one repetition. The value for d = 0
    // is only a filler, because the loop breaks before using it.
    const double eps = d > 0 ? kEps / d : 1;
    while (target_ && doneCount_ < times_) {
        const double local = reps - doneCount_;
        // A zero-length inner action has no partial progress, so all its repetitions run in the
        // final update.
        if (!last && d <= 0) break;
        if (!innerRunning_) {
            innerRunning_ = true;
            inner_->startWithTarget(target_);
            if (!target_) return;
        }
        if (last || local >= 1 - eps) {
            inner_->update(1);
            if (!target_) return;
            inner_->stop();
            innerRunning_ = false;
            ++doneCount_;
            continue;
        }
        inner_->update(static_cast<float>(local));
        break;
    }
}

// ---- RepeatForever ----

RefPtr<RepeatForever> RepeatForever::create(RefPtr<FiniteTimeAction> action) {
    // The result is an Action but not a FiniteTimeAction, so it cannot be a member of a sequence,
    // spawn or easing.
    if (!action) return nullptr;
    auto a = makeRef<RepeatForever>();
    a->inner_ = std::move(action);
    return a;
}

RefPtr<Action> RepeatForever::clone() const { return create(refCast<FiniteTimeAction>(inner_->clone())); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    innerElapsed_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    const double d = inner_->getDuration();
    // The loop and the division below need a positive length. The inner action is restarted right
    // away to be ready for the next step.
    if (d <= 0) {
        inner_->update(1);
        if (!target_) return;
        inner_->stop();
        inner_->startWithTarget(target_);
        return;
    }
    innerElapsed_ += static_cast<double>(dt);
    int guard = 0;
    // Time left over carries into the next pass. With d = 0.5 and a step of 1.2 from the start,
    // two passes complete and the remaining 0.2 s brings the third to 0.4.
    while (innerElapsed_ >= d - kEps) {
        inner_->update(1);
        if (!target_) return;
        inner_->stop();
        // A pass may end up to kEps early, which would make the remainder slightly negative
        // without the max.
        innerElapsed_ = std::max(0.0, innerElapsed_ - d);
        inner_->startWithTarget(target_);
        if (!target_) return;
        // After 1000 passes in one step the rest of the time is dropped, and the pass just started
        // is left at progress 0.
        if (++guard >= 1000) {  // a huge dt: do not spin
            innerElapsed_ = 0;
            break;
        }
    }
    inner_->update(static_cast<float>(innerElapsed_ / d));
}

// ---- easing ----

bool ActionEase::initWithAction(RefPtr<FiniteTimeAction> action) {
    if (!action) return false;
    inner_ = std::move(action);
    duration_ = inner_->getDuration();
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// The end bypasses the curve, so rounding in ease() cannot keep the inner action from getting
// exactly 1, the value for which many updates set their end value directly.
void ActionEase::update(float t) { inner_->update(t >= 1 ? 1.0f : ease(t)); }

namespace {
// With this value the pull back reaches about 0.1 of the whole distance, near t = 0.42 for
// EaseBackIn.
constexpr float kBackOvershoot = 1.70158f;

}  // namespace

RefPtr<EaseBackIn> EaseBackIn::create(RefPtr<FiniteTimeAction> action) {
    auto e = makeRef<EaseBackIn>();
    if (!e->initWithAction(std::move(action))) return nullptr;
    return e;
}
RefPtr<Action> EaseBackIn::clone() const { return create(refCast<FiniteTimeAction>(inner_->clone())); }
// Negative until t reaches s / (s + 1), about 0.63. At t = 0.5 the result is about -0.088, so a
// move of 100 is then 8.8 behind its start.
float EaseBackIn::ease(float t) const {
    const float s = kBackOvershoot;
    return t * t * ((s + 1) * t - s);
}

RefPtr<EaseBackOut> EaseBackOut::create(RefPtr<FiniteTimeAction> action) {
    auto e = makeRef<EaseBackOut>();
    if (!e->initWithAction(std::move(action))) return nullptr;
    return e;
}
RefPtr<Action> EaseBackOut::clone() const { return create(refCast<FiniteTimeAction>(inner_->clone())); }
// EaseBackIn mirrored in time and value: at t = 0.5 it gives about 1.088, past the target, before
// it returns to 1.
float EaseBackOut::ease(float t) const {
    const float s = kBackOvershoot;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

RefPtr<EaseIn> EaseIn::create(RefPtr<FiniteTimeAction> action, float rate) {
    auto e = makeRef<EaseIn>();
    if (!e->initWithAction(std::move(action))) return nullptr;
    e->rate_ = rate;
    return e;
}
RefPtr<Action> EaseIn::clone() const { return create(refCast<FiniteTimeAction>(inner_->clone()), rate_); }
// With rate 2, t = 0.5 gives 0.25. The rate must be positive for the curve to start at 0, as a
// rate of 0 gives 1 for every t.
float EaseIn::ease(float t) const { return std::pow(t, rate_); }

RefPtr<EaseOut> EaseOut::create(RefPtr<FiniteTimeAction> action, float rate) {
    auto e = makeRef<EaseOut>();
    if (!e->initWithAction(std::move(action))) return nullptr;
    e->rate_ = rate;
    return e;
}
RefPtr<Action> EaseOut::clone() const { return create(refCast<FiniteTimeAction>(inner_->clone()), rate_); }
// With rate 2, t = 0.25 gives 0.5. A rate of 0 falls back to linear progress instead of dividing
// by zero.
float EaseOut::ease(float t) const { return rate_ != 0 ? std::pow(t, 1 / rate_) : t; }

RefPtr<EaseInOut> EaseInOut::create(RefPtr<FiniteTimeAction> action, float rate) {
    auto e = makeRef<EaseInOut>();
    if (!e->initWithAction(std::move(action))) return nullptr;
    e->rate_ = rate;
    return e;
}
RefPtr<Action> EaseInOut::clone() const { return create(refCast<FiniteTimeAction>(inner_->clone()), rate_); }
// Two mirrored halves that meet at 0.5, each on a doubled time scale. With rate 2, t = 0.25 gives
// 0.125 and t = 0.75 gives 0.875.
float EaseInOut::ease(float t) const {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate_);
    return 1.0f - 0.5f * std::pow(2 - t, rate_);
}

RefPtr<EaseSineInOut> EaseSineInOut::create(RefPtr<FiniteTimeAction> action) {
    auto e = makeRef<EaseSineInOut>();
    if (!e->initWithAction(std::move(action))) return nullptr;
    return e;
}
RefPtr<Action> EaseSineInOut::clone() const { return create(refCast<FiniteTimeAction>(inner_->clone())); }
// Half a cosine wave, flat at both ends and steepest in the middle: t = 0.25 gives about 0.146 and
// t = 0.5 gives 0.5.
float EaseSineInOut::ease(float t) const { return -0.5f * (std::cos(3.14159265358979f * t) - 1); }

}  // namespace petal
