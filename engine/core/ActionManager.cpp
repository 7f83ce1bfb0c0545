/*
 * Steps the actions of many nodes while those actions may add or remove others. Each target has
 * one Element, found through byTarget_ and stepped in the order of elements_. While update runs, a
 * removed action only leaves a null slot and a removed element only gets a flag, so indices and
 * pointers stay valid; compact() does the real erasing after the walk. Outside an update, a
 * removal is completed at once.
 */
#include "core/ActionManager.h"

#include <algorithm>

#include "core/Node.h"

namespace petal {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    for (Element* e : elements_) {
        for (auto& a : e->actions)
            if (a) a->stop();
        delete e;
    }
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(RefPtr<Action> action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        e = new Element;
        e->target = target;
        // Counts only when this call creates the element; a target that already has one keeps its
        // state.
        e->paused = paused;
        byTarget_.emplace(target, e);
        elements_.push_back(e);
    }
    Action* a = action.get();
    e->actions.push_back(std::move(action));
    a->startWithTarget(target);
}

void ActionManager::dropElement(Element* e) {
    // With the map entry gone, an action added to the same target during an update gets a new
    // Element. update still holds e and walks elements_ by index, so e must not be deleted while
    // it runs.
    byTarget_.erase(e->target);
    e->removed = true;
    if (updating_) {
        needsCompact_ = true;
    } else {
        elements_.erase(std::find(elements_.begin(), elements_.end(), e));
        delete e;
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* e = find(action->getOriginalTarget());
    if (!e) return;
    for (auto& slot : e->actions) {
        if (slot.get() == action) {
            // keep holds the action alive through stop(), and the slot is empty by then, so a
            // nested removal of the same action finds nothing.
            RefPtr<Action> keep = std::move(slot);
            slot = nullptr;
            keep->stop();
            needsCompact_ = true;
            if (!updating_) compact();
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (auto& slot : e->actions) {
        if (slot && slot->getTag() == tag) {
            // Only the first match goes. The loop must end here because removeAction may compact
            // and delete e.
            removeAction(slot.get());
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    std::vector<RefPtr<Action>> hit;
    for (auto& slot : e->actions) {
        if (slot && slot->getTag() == tag) {
            hit.push_back(std::move(slot));
            slot = nullptr;
        }
    }
    if (hit.empty()) return;
    needsCompact_ = true;
    for (auto& a : hit) a->stop();
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    // Detach first: stop() may run user code that starts new actions on the target.
    std::vector<RefPtr<Action>> old;
    old.swap(e->actions);
    dropElement(e);
    for (auto& a : old)
        if (a) a->stop();
}

void ActionManager::removeAllActions() {
    // Targets are copied because each removal changes elements_. One whose element has gone
    // meanwhile is skipped by find.
    std::vector<Node*> targets;
    for (Element* e : elements_)
        if (!e->removed) targets.push_back(e->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (auto& a : e->actions)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    size_t n = 0;
    for (auto& a : e->actions)
        if (a) ++n;
    return n;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (Element* e : elements_)
        if (!e->removed)
            for (auto& a : e->actions)
                if (a) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    // Without an element nothing is stored, so a pause does not carry over to actions added later.
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* e = find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    if (updating_) return;  // no nested frames
    updating_ = true;
    const size_t count = elements_.size();
    for (size_t i = 0; i < count; ++i) {
        Element* e = elements_[i];
        if (e->removed || e->paused) continue;
        ScopedRetain keepTarget(e->target);
        // Fixed up front like count: if the second of 3 actions adds a fourth, n stays 3 and the
        // fourth waits. The loop still tests the current size because removeAllActionsFromTarget
        // empties the vector.
        const size_t n = e->actions.size();
        for (size_t j = 0; j < n && j < e->actions.size(); ++j) {
            if (e->removed || e->paused) break;
            RefPtr<Action> a = e->actions[j];
            if (!a) continue;
            a->step(dt);
            // step() may have removed the action, which stopped it already; only one still in its
            // slot is finished here.
            if (a->isDone() && !e->removed && j < e->actions.size() && e->actions[j] == a) {
                e->actions[j] = nullptr;
                needsCompact_ = true;
                a->stop();
            }
        }
    }
    updating_ = false;
    if (needsCompact_) compact();
}

void ActionManager::compact() {
    needsCompact_ = false;
    size_t w = 0;
    for (size_t i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i];
        if (!e->removed) {
            auto& v = e->actions;
            v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
            if (v.empty()) {
                // Flagged elements skip this: dropElement erased their entry, and the key may now
                // lead to a newer element.
                byTarget_.erase(e->target);
                e->removed = true;
            }
        }
        if (e->removed) {
            delete e;
        } else {
            // For A, B (removed), C: B is deleted, C moves from index 2 to 1, and the vector
            // shrinks to 2.
            elements_[w++] = e;
        }
    }
    elements_.resize(w);
}

}  // namespace petal
