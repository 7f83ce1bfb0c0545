// The base of every screen, dialog, tray and list: two-phase creation that builds the whole view in
// onRun, a swallowing touch listener bound to four virtual handlers, hit tests, and the pop-up
// open/close animations.
#pragma once

#include <functional>
#include <string>

#include "core/Node.h"
#include "core/EventDispatcher.h"

// Defines `static petal::RefPtr<T> create()`: allocates, initialises (which runs onRun) and returns
// the view, or null when initialisation fails.
#define MIVO_CREATE_FUNC(T)                      \
    static petal::RefPtr<T> create() {           \
        auto view = petal::makeRef<T>();         \
        if (!view->init()) return nullptr;       \
        return view;                             \
    }

enum ADD_UI_TYPE : int32_t {
    ADD_UI_POP = 1,
    ADD_UI_CHILDREN = 2,
};

class MivoBaseView : public petal::Node {
public:
    MIVO_CREATE_FUNC(MivoBaseView)

    bool init() override;
    void onEnter() override;
    void onExit() override;

    virtual void onRun();
    virtual bool onTouchBegan(petal::Touch* touch, petal::Event* event);
    virtual void onTouchMoved(petal::Touch* touch, petal::Event* event);
    virtual void onTouchEnded(petal::Touch* touch, petal::Event* event);
    virtual void onTouchCancelled(petal::Touch* touch, petal::Event* event);

    virtual petal::Node* getClickNode() const { return clickNode; }
    virtual void setClickNode(petal::Node* node) { clickNode = node; }
    virtual petal::Node* getUINode() const { return uiNode; }
    virtual void setUINode(petal::Node* node) { uiNode = node; }
    virtual petal::Node* getUIBgNode() const { return uiBgNode; }
    virtual void setUIBgNode(petal::Node* node) { uiBgNode = node; }
    virtual bool getIsClose() const { return isClose; }
    virtual void setIsClose(bool close) { isClose = close; }

    // Whether a world point hits the node (visible, not transparent, every ancestor visible).
    bool getIsClickNode(petal::Node* node, const petal::Vec2& point) const;
    // The same with a square of side `size` centred on the point.
    bool getIsClickNodeRect(petal::Node* node, const petal::Vec2& point, float size) const;

    // The dialog's dimming backdrop, covering the whole window.
    void addGrayLayer();
    // Flashes the node and its direct children from gray back to white over 1 s.
    void changeGRAYNodeToWhite(petal::Node* node);

    // Adds a pop-up view as a child and animates it in / out. `node` is a MivoBaseView.
    void addSUINode(petal::Node* node, ADD_UI_TYPE type);
    void removeSUINode(petal::Node* node, ADD_UI_TYPE type, std::function<void()> callback);

protected:
    petal::Node* clickNode = nullptr;
    petal::Node* uiNode = nullptr;
    petal::Node* uiBgNode = nullptr;
    bool isClose = false;
    bool isTouch = false;

    // Binds a one-by-one swallowing listener to the four virtual handlers.
    petal::RefPtr<petal::TouchListener> makeTouchListener();

    // A direct child of the UI node by name; null when there is no UI node or no such child.
    petal::Node* part(const std::string& name) const;

    // The modal dialogs' enter and exit (MivoUIView, SUIView): instead of the scene-graph listener,
    // `listener` is bound to the four handlers and registered with the fixed priority
    // kModalTouchPriority, so the dialog sees every touch before any ordinary view.
    void enterModal(petal::RefPtr<petal::TouchListener>& listener);
    void exitModal(const petal::RefPtr<petal::TouchListener>& listener);
    // clearEvent of the modal dialogs: disables the listener (true) or enables it again (false).
    static void clearModalEvent(petal::TouchListener* listener, bool clear);
    static constexpr int kModalTouchPriority = -4;
};

// Modal dialog bases: their listener has the fixed priority -4, so they see every touch before any
// ordinary view.
class MivoUIView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(MivoUIView)
    void onEnter() override;
    void onExit() override;
    virtual void clearEvent(bool clear);

protected:
    petal::RefPtr<petal::TouchListener> touchListener;
};

class SUIView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(SUIView)
    void onEnter() override;
    void onExit() override;
    void clearEvent(bool clear);

protected:
    petal::RefPtr<petal::TouchListener> touchListener;
};
