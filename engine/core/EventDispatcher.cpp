/*
 * Registers listeners and turns touches and keys into calls on them. listeners_ owns them in
 * registration order, while byNode_ holds plain pointers for lookup by node. Each touch or key
 * press builds its own ordered list of references, so handlers may change the registrations, and
 * eligible() is asked again just before each call. A touch that begins gets an entry in touches_
 * that records who claimed it; its later phases go to those claimants without a new ordering.
 */
#include "core/EventDispatcher.h"

#include <algorithm>

#include "core/Director.h"
#include "core/Log.h"
#include "core/Node.h"

namespace petal {
namespace {

// Drawing order: children with z < 0, the node itself, the other children.
void collectDrawOrder(Node* n, std::vector<Node*>& out) {
    // Both loops share i and count on the children being sorted by z. With z values -2, -1, 0, 5
    // the node itself comes between -1 and 0.
    const auto& ch = n->getChildren();
    size_t i = 0;
    for (; i < ch.size() && ch[i]->getLocalZOrder() < 0; ++i) collectDrawOrder(ch[i].get(), out);
    if (n->hasEventListeners()) out.push_back(n);
    for (; i < ch.size(); ++i) collectDrawOrder(ch[i].get(), out);
}

}  // namespace

RefPtr<TouchListener> TouchListener::create() { return makeRef<TouchListener>(); }
RefPtr<KeyboardListener> KeyboardListener::create() { return makeRef<KeyboardListener>(); }

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    // Listeners may outlive the dispatcher through other references; isRegistered() must then
    // answer false.
    for (auto& l : listeners_) l->registered_ = false;
}

size_t EventDispatcher::getListenerCount() const {
    size_t n = 0;
    for (auto& l : listeners_)
        if (l->registered_) ++n;
    return n;
}

void EventDispatcher::addListener(RefPtr<EventListener> l, Node* node, int priority) {
    if (!l) return;
    if (l->registered_) {
        logWarn("events", "listener registered twice; the second registration is ignored");
        return;
    }
    // Must come before the flag is set. A listener removed and added again may still have its old
    // entry in listeners_; once flagged as registered, that entry would survive and the listener
    // would be listed twice.
    compactListeners();
    l->registered_ = true;
    l->node_ = node;
    l->fixedPriority_ = priority;
    l->serial_ = nextSerial_++;
    if (node) {
        byNode_[node].push_back(l.get());
        node->changeListenerCount(1);
    }
    listeners_.push_back(std::move(l));
}

void EventDispatcher::addListenerWithSceneGraphPriority(RefPtr<TouchListener> listener, Node* node) {
    if (!node) {
        logWarn("events", "scene-graph listener without a node ignored");
        return;
    }
    addListener(std::move(listener), node, 0);
}

void EventDispatcher::addListenerWithFixedPriority(RefPtr<TouchListener> listener, int priority) {
    addListener(std::move(listener), nullptr, priority);
}

void EventDispatcher::addKeyboardListener(RefPtr<KeyboardListener> listener, Node* node, int priority) {
    // With a node the priority is dropped. Without one, the default of 1 places the listener after
    // the scene-graph ones.
    addListener(std::move(listener), node, node ? 0 : priority);
}

void EventDispatcher::unregister(EventListener* l) {
    // A second call ends here, so the node's count drops once per registration. The entry in
    // listeners_ is only marked for compaction, because callers may be looping over that vector.
    if (!l->registered_) return;
    l->registered_ = false;
    if (Node* n = l->node_) {
        auto it = byNode_.find(n);
        if (it != byNode_.end()) {
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), l), v.end());
            if (v.empty()) byNode_.erase(it);
        }
        n->changeListenerCount(-1);
        l->node_ = nullptr;
    }
    listenersDirty_ = true;
}

void EventDispatcher::compactListeners() {
    if (!listenersDirty_) return;
    listenersDirty_ = false;
    // Listeners still in a dispatch snapshot stay alive through the snapshot's references.
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const RefPtr<EventListener>& l) { return !l->registered_; }),
                     listeners_.end());
}

void EventDispatcher::removeListener(Ref* listener) {
    if (!listener) return;
    for (auto& l : listeners_) {
        if (static_cast<Ref*>(l.get()) == listener) {
            unregister(l.get());
            return;
        }
    }
}

void EventDispatcher::removeListenersForNode(Node* node) {
    auto it = byNode_.find(node);
    if (it == byNode_.end()) return;
    // A copy, because unregister shrinks the original and erases its map entry once it is empty.
    std::vector<EventListener*> v = it->second;
    for (EventListener* l : v) unregister(l);
}

void EventDispatcher::removeAllListeners() {
    std::vector<RefPtr<EventListener>> all = listeners_;
    for (auto& l : all) unregister(l.get());
    compactListeners();
    // Touches still down are forgotten without onTouchCancelled; later phases for their ids find
    // no entry and are ignored.
    touches_.clear();
}

bool EventDispatcher::eligible(const EventListener* l) {
    if (!l->registered_ || !l->enabled_) return false;
    if (l->node_ && (!l->node_->isRunning() || l->node_->isPaused())) return false;
    return true;
}

void EventDispatcher::ordered(EventListener::Kind kind, std::vector<RefPtr<EventListener>>& out) {
    compactListeners();
    out.clear();
    std::vector<EventListener*> fixed;
    for (auto& l : listeners_)
        if (l->kind_ == kind && !l->node_) fixed.push_back(l.get());
    // The stable sort keeps registration order among equal priorities. Priorities 5, -1, 0, -3
    // give -3, -1, then the scene graph, then 0, 5; f marks where the second part resumes.
    std::stable_sort(fixed.begin(), fixed.end(), [](const EventListener* a, const EventListener* b) {
        return a->fixedPriority_ < b->fixedPriority_;
    });
    size_t f = 0;
    for (; f < fixed.size() && fixed[f]->fixedPriority_ < 0; ++f) out.emplace_back(fixed[f]);

    // Scene graph: the node drawn last (on top) first.
    if (Node* scene = Director::getInstance()->getRunningScene()) {
        drawOrder_.clear();
        collectDrawOrder(scene, drawOrder_);
        for (auto n = drawOrder_.rbegin(); n != drawOrder_.rend(); ++n) {
            auto it = byNode_.find(*n);
            if (it == byNode_.end()) continue;
            // Nodes are walked backwards, but listeners on the same node keep their registration
            // order.
            for (EventListener* l : it->second)
                if (l->kind_ == kind) out.emplace_back(l);
        }
    }
    for (; f < fixed.size(); ++f) out.emplace_back(fixed[f]);
}

void EventDispatcher::dispatchTouchBegan(int id, Vec2 world) {
    if (!enabled_) return;
    if (touches_.count(id)) dispatchTouchCancelled(id, world);
    TouchState& fresh = touches_[id];
    fresh.touch = makeRef<Touch>(id, world);
    // Handlers may erase or replace the map entry, so the touch is held here and fresh is not used
    // again. The pointer also tells this touch from a later one with the same id.
    RefPtr<Touch> touch = fresh.touch;

    std::vector<RefPtr<EventListener>> order;
    ordered(EventListener::Kind::Touch, order);
    Event ev(Event::Type::Touch);
    for (auto& base : order) {
        auto* l = static_cast<TouchListener*>(base.get());
        if (!eligible(l) || !l->onTouchBegan) continue;
        ScopedRetain keepNode(l->node_);
        bool claimed = l->onTouchBegan(touch.get(), &ev);
        // If A claims without swallowing and B claims and swallows, both become claimants and a
        // listener C after them is not asked. A listener that unregistered itself in the handler
        // gets no claim and swallows nothing.
        if (claimed && l->registered_) {
            auto it = touches_.find(id);
            if (it == touches_.end() || it->second.touch != touch) break;  // cancelled meanwhile
            it->second.claimants.emplace_back(l);
            if (l->isSwallowTouches()) break;
        }
        if (ev.isStopped()) break;
    }
    // An unclaimed touch is dropped, so its later phases stop at the lookup. The comparison spares
    // a newer touch that took the id meanwhile.
    auto it = touches_.find(id);
    if (it != touches_.end() && it->second.touch == touch && it->second.claimants.empty()) touches_.erase(it);
}

void EventDispatcher::dispatchTouchPhase(Phase phase, int id, Vec2 world) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    RefPtr<Touch> touch = it->second.touch;
    std::vector<RefPtr<TouchListener>> claimants;
    if (phase == Phase::Moved) {
        claimants = it->second.claimants;
    } else {
        // The entry goes before the handlers run: getActiveTouch is null for the id during them,
        // and a handler may begin a new touch with it. A move copies the list instead, as the
        // claims must last.
        claimants = std::move(it->second.claimants);
        touches_.erase(it);
    }
    touch->moveTo(world);
    Event ev(Event::Type::Touch);
    for (auto& l : claimants) {
        // A claimant with a paused node misses the moves but keeps its claim, so they reach it
        // again after a resume.
        if (!eligible(l.get())) continue;
        auto& fn = phase == Phase::Moved ? l->onTouchMoved : phase == Phase::Ended ? l->onTouchEnded : l->onTouchCancelled;
        if (!fn) continue;
        ScopedRetain keepNode(l->node_);
        fn(touch.get(), &ev);
        if (ev.isStopped()) break;
    }
}

void EventDispatcher::dispatchTouchMoved(int id, Vec2 world) {
    if (enabled_) dispatchTouchPhase(Phase::Moved, id, world);
}

void EventDispatcher::dispatchTouchEnded(int id, Vec2 world) {
    if (enabled_) dispatchTouchPhase(Phase::Ended, id, world);
}

// Unlike the other phases this ignores enabled_, so touches already down can be cancelled while
// dispatch is disabled.
void EventDispatcher::dispatchTouchCancelled(int id, Vec2 world) { dispatchTouchPhase(Phase::Cancelled, id, world); }

void EventDispatcher::cancelAllTouches() {
    // Ids are copied because each cancel erases from touches_. The last location is passed on, so
    // the touch does not move.
    std::vector<std::pair<int, Vec2>> ids;
    for (auto& [id, st] : touches_) ids.emplace_back(id, st.touch->getLocation());
    for (auto& [id, p] : ids) dispatchTouchCancelled(id, p);
}

Touch* EventDispatcher::getActiveTouch(int id) const {
    auto it = touches_.find(id);
    return it == touches_.end() ? nullptr : it->second.touch.get();
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!enabled_) return;
    std::vector<RefPtr<EventListener>> order;
    // The order is built anew for each press and release, and nothing links the two: a listener
    // added in between gets only the release.
    ordered(EventListener::Kind::Keyboard, order);
    Event ev(Event::Type::Keyboard);
    for (auto& base : order) {
        auto* l = static_cast<KeyboardListener*>(base.get());
        if (!eligible(l)) continue;
        auto& fn = pressed ? l->onKeyPressed : l->onKeyReleased;
        if (!fn) continue;
        ScopedRetain keepNode(l->node_);
        fn(key, &ev);
        if (ev.isStopped()) break;
    }
}

}  // namespace petal
