/*
 * Turns key-frame tracks into actions: each track's path is split into names, matched against the
 * tree, and its keys become one Sequence of eased segments under a shared tag. That tag is the
 * only link to running actions, so stop() finds them by resolving the same paths again. playOnce()
 * calls stop() once before it starts any track. A track whose target is not found is skipped and
 * the others still play.
 */
#include "ui/Timeline.h"

#include <cmath>

#include "core/Action.h"

namespace petal {

namespace {

constexpr float kEaseRate = 2.0f;  // ease_in / ease_out / ease_in_out: quadratic

// Empty pieces are dropped, so "/a//b/" gives {"a", "b"} and "" gives an empty list. After the
// last name, start becomes size + 1, which ends the loop.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Depth-first in child order; `chain` holds the names from the root down to `node`. Unnamed nodes
// are left out of name paths (as in the rest of the engine), so a path may skip over a plain group.
Node* findByChain(Node* node, std::vector<const std::string*>& chain, const std::vector<std::string>& want) {
    const bool named = !node->getName().empty();
    if (named) {
        chain.push_back(&node->getName());
        if (chain.size() >= want.size()) {
            bool match = true;
            // Lines the wanted names up with the end of the chain: with 3 names in the chain and 2
            // wanted, offset is 1 and the top name is ignored.
            size_t offset = chain.size() - want.size();
            for (size_t i = 0; i < want.size() && match; ++i) match = *chain[offset + i] == want[i];
            if (match) {
                chain.pop_back();
                return node;
            }
        }
    }
    Node* found = nullptr;
    for (const auto& child : node->getChildren()) {
        found = findByChain(child.get(), chain, want);
        if (found) break;
    }
    // Each push is undone on the way out, here or at the match above, so siblings see only their
    // own ancestors.
    if (named) chain.pop_back();
    return found;
}

// Clamping comes before the cast, so 300 gives 255 and -5 gives 0; NaN also ends up as 0, because
// fmax returns its other argument.
uint8_t toOpacity(float v) { return static_cast<uint8_t>(std::lround(std::fmin(255.0f, std::fmax(0.0f, v)))); }

void applyKey(Node* node, TimelineProperty prop, const TimelineKeyDesc& key) {
    switch (prop) {
    case TimelineProperty::Position:
        node->setPosition(Vec2(key.value[0], key.value[1]));
        break;
    case TimelineProperty::Scale:
        node->setScale(key.value[0], key.value[1]);
        break;
    case TimelineProperty::Rotation:
        node->setRotation(key.value[0]);
        break;
    case TimelineProperty::Opacity:
        node->setOpacity(toOpacity(key.value[0]));
        break;
    }
}

// A segment gets only its end value, so the start value has to be on the node already; playOnce()
// applies the first key for that.
RefPtr<ActionInterval> segmentAction(TimelineProperty prop, float duration, const TimelineKeyDesc& to) {
    switch (prop) {
    case TimelineProperty::Position:
        return MoveTo::create(duration, Vec2(to.value[0], to.value[1]));
    case TimelineProperty::Scale:
        return ScaleTo::create(duration, to.value[0], to.value[1]);
    case TimelineProperty::Rotation:
        return RotateTo::create(duration, to.value[0]);
    case TimelineProperty::Opacity:
        return FadeTo::create(duration, toOpacity(to.value[0]));
    }
    return nullptr;
}

RefPtr<ActionInterval> eased(RefPtr<ActionInterval> action, TimelineEase ease) {
    switch (ease) {
    case TimelineEase::Linear:
        return action;
    case TimelineEase::EaseIn:
        return EaseIn::create(action, kEaseRate);
    case TimelineEase::EaseOut:
        return EaseOut::create(action, kEaseRate);
    case TimelineEase::EaseInOut:
        return EaseInOut::create(action, kEaseRate);
    case TimelineEase::BackIn:
        return EaseBackIn::create(action);
    case TimelineEase::BackOut:
        return EaseBackOut::create(action);
    }
    return action;
}

}  // namespace

RefPtr<Timeline> Timeline::create(TimelineDesc desc, Node* root) {
    RefPtr<Timeline> tl(new Timeline());
    tl->desc_ = std::move(desc);
    tl->root_ = root;
    return tl;
}

Node* Timeline::findTarget(Node* root, const std::string& path) {
    if (!root) return nullptr;
    std::vector<std::string> want = splitPath(path);
    // An empty list would match the first named node, since there would be no name to compare.
    if (want.empty()) return nullptr;
    std::vector<const std::string*> chain;
    return findByChain(root, chain, want);
}

void Timeline::stop() {
    if (!root_) return;
    for (const auto& track : desc_.tracks) {
        Node* node = findTarget(root_, track.target);
        if (!node) continue;
        node->stopAllActionsByTag(kActionTag);  // one per animated property
    }
}

void Timeline::playOnce() {
    if (!root_) return;
    ScopedRetain keep(root_);
    // Must come before the loop: several tracks may share a node and all use one tag, so stopping
    // per track would also end the tracks just started.
    stop();
    for (const auto& track : desc_.tracks) {
        Node* node = findTarget(root_, track.target);
        if (!node || track.keys.empty()) continue;
        applyKey(node, track.property, track.keys.front());
        std::vector<RefPtr<FiniteTimeAction>> steps;
        // The first key's value is already set and holds during this delay. Keys at 0.5, 1 and 3
        // give a wait of 0.5, then segments of 0.5 and 2.
        if (track.keys.front().t > 0) steps.push_back(Wait::create(track.keys.front().t));
        for (size_t i = 0; i + 1 < track.keys.size(); ++i) {
            const auto& from = track.keys[i];
            const auto& to = track.keys[i + 1];
            // Two keys at the same time give a segment of length 0. The ease comes from the key a
            // segment leaves, so the last key's ease is unused.
            float duration = std::fmax(0.0f, to.t - from.t);
            steps.push_back(eased(segmentAction(track.property, duration, to), from.ease));
        }
        if (steps.size() <= (track.keys.front().t > 0 ? 1u : 0u)) continue;  // one key: nothing to run
        RefPtr<Action> action = Sequence::create(steps);
        action->setTag(kActionTag);
        node->runAction(action);
    }
}

}  // namespace petal
