// Touch and key events.
//
// Touch listeners are one-by-one: onTouchBegan decides whether the listener claims the touch;
// a claiming listener then gets its moved/ended/cancelled phases. A claiming listener that
// swallows stops the touch from reaching the listeners after it.
// Order for a touch: fixed-priority listeners with a negative priority (lower first, equal
// values in order of registration), then scene-graph listeners (the listener of the node drawn
// on top first: reverse drawing order over the running scene), then fixed priorities >= 0.
// A scene-graph listener is removed with its node and skipped while the node is not running,
// is paused, or is outside the running scene. Visibility does not gate listeners.
// Handlers may remove nodes and listeners or add listeners while they run: a removed listener
// gets no further events; one added during a dispatch gets the next touch. The node of a
// listener is kept alive while its handler runs.
//
// Key listeners get every key (no claiming); Back (6) is the Android back / desktop Escape key.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/Touch.h"

namespace petal {

class Node;

// What is being dispatched; handlers may ignore it (our own handlers get it, never null).
class Event {
public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type t) : type_(t) {}
    Type getType() const { return type_; }
    // Stops the dispatch of this event to further listeners.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

class EventListener : public Ref {
public:
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // True while registered with the dispatcher.
    bool isRegistered() const { return registered_; }
    // The node of a scene-graph listener (null for fixed priority).
    Node* getNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

protected:
    enum class Kind { Touch, Keyboard };
    explicit EventListener(Kind k) : kind_(k) {}

private:
    friend class EventDispatcher;
    Kind kind_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    uint64_t serial_ = 0;
};

class TouchListener : public EventListener {
public:
    static RefPtr<TouchListener> create();
    TouchListener() : EventListener(Kind::Touch) {}

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

private:
    bool swallow_ = false;
};
using EventListenerTouchOneByOne = TouchListener;

// A listener bound to owner's onTouchBegan/Moved/Ended/Cancelled(Touch*, Event*), swallowing the
// touches it claims unless `swallow` is false. The owner is kept alive for the length of each call,
// so a handler may remove its own node.
template <class T>
RefPtr<TouchListener> makeTouchListenerFor(T* owner, bool swallow = true) {
    auto listener = TouchListener::create();
    listener->setSwallowTouches(swallow);
    listener->onTouchBegan = [owner](Touch* t, Event* e) {
        ScopedRetain keep(owner);
        return owner->onTouchBegan(t, e);
    };
    listener->onTouchMoved = [owner](Touch* t, Event* e) {
        ScopedRetain keep(owner);
        owner->onTouchMoved(t, e);
    };
    listener->onTouchEnded = [owner](Touch* t, Event* e) {
        ScopedRetain keep(owner);
        owner->onTouchEnded(t, e);
    };
    listener->onTouchCancelled = [owner](Touch* t, Event* e) {
        ScopedRetain keep(owner);
        owner->onTouchCancelled(t, e);
    };
    return listener;
}

enum class KeyCode : int {
    None = 0,
    Back = 6,       // Android back, desktop Escape
    Menu = 15,
    Enter = 35,
    Space = 59,
    Other = 1000,
};

class KeyboardListener : public EventListener {
public:
    static RefPtr<KeyboardListener> create();
    KeyboardListener() : EventListener(Kind::Keyboard) {}
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};
using EventListenerKeyboard = KeyboardListener;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // A listener can be registered once; registering it again is ignored (logged).
    void addListenerWithSceneGraphPriority(RefPtr<TouchListener> listener, Node* node);
    void addListenerWithFixedPriority(RefPtr<TouchListener> listener, int priority);
    // node != null: scene-graph order and life; null: fixed `priority`.
    void addKeyboardListener(RefPtr<KeyboardListener> listener, Node* node, int priority = 1);
    void removeListener(Ref* listener);
    void removeListenersForNode(Node* node);
    void removeAllListeners();
    size_t getListenerCount() const;

    // Touch phases at world points (y up). A began for an id already down cancels the old one.
    void dispatchTouchBegan(int id, Vec2 world);
    void dispatchTouchMoved(int id, Vec2 world);
    void dispatchTouchEnded(int id, Vec2 world);
    void dispatchTouchCancelled(int id, Vec2 world);
    // Cancels every touch that is down (e.g. when the app goes to the background).
    void cancelAllTouches();
    // The touch with that id while it is down, or null.
    Touch* getActiveTouch(int id) const;

    void dispatchKey(KeyCode key, bool pressed);

    // Disables every dispatch while false (e.g. during a transition).
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

private:
    struct TouchState {
        RefPtr<Touch> touch;
        std::vector<RefPtr<TouchListener>> claimants;  // in the order they claimed it
    };
    enum class Phase { Moved, Ended, Cancelled };
    void addListener(RefPtr<EventListener> l, Node* node, int priority);
    void unregister(EventListener* l);
    void compactListeners();
    // Listeners of one kind in dispatch order (eligibility is checked at call time).
    void ordered(EventListener::Kind kind, std::vector<RefPtr<EventListener>>& out);
    static bool eligible(const EventListener* l);
    void dispatchTouchPhase(Phase phase, int id, Vec2 world);

    std::vector<RefPtr<EventListener>> listeners_;  // registration order; unregistered ones until compacted
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode_;
    std::unordered_map<int, TouchState> touches_;
    std::vector<Node*> drawOrder_;  // scratch
    bool listenersDirty_ = false;
    uint64_t nextSerial_ = 1;
    bool enabled_ = true;
};

}  // namespace petal
