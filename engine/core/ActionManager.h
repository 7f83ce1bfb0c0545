// Runs the actions of every node, once per frame (Director::stepFrame). Owned by the director.
//
// Re-entrancy: while an action runs it may stop itself or others, remove its own node or other
// nodes, or start new actions; nothing is used after it is freed. Actions started during a
// frame's update are first stepped in the next frame. A node is kept alive while its actions
// are being stepped.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "core/Action.h"
#include "core/Ref.h"

namespace petal {

class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(RefPtr<Action> action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;
        std::vector<RefPtr<Action>> actions;  // null slots are removed actions (compacted later)
        bool paused = false;
        bool removed = false;
    };
    Element* find(const Node* target) const;
    void dropElement(Element* e);
    void compact();

    std::unordered_map<const Node*, Element*> byTarget_;
    std::vector<Element*> elements_;
    bool updating_ = false;
    bool needsCompact_ = false;
};

}  // namespace petal
