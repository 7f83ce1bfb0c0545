// Menus of buttons: a Menu routes touches to its MenuItem children; MenuItemImage is a button made of
// a normal, a pressed and a disabled picture. An item fires its callback when a touch that began on it
// lifts on it, and only then (sliding off shows the normal picture again; sliding back on re-arms it).
// A menu refuses a touch while it, one of its ancestors or the touched item is hidden or disabled, so a
// hidden menu never swallows touches meant for the nodes below it; inside a scroll view it also refuses
// touches outside the view's rectangle (items scrolled out of sight cannot be hit).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/EventDispatcher.h"
#include "core/Node.h"
#include "core/Ref.h"
#include "core/Touch.h"

namespace petal {

class Sprite;

// A touchable item of a Menu. Default anchor (0.5, 0.5); the touch area is the content rectangle.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    void setCallback(Callback cb) { callback_ = std::move(cb); }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }

    // Touch-area test in world coordinates.
    bool containsWorldPoint(const Vec2& world) const;

    // Called by the menu: the finger went down on the item / left it / lifted on it.
    virtual void selected();
    virtual void unselected();
    virtual void activate();  // fires the callback (if enabled)

protected:
    MenuItem() = default;
    bool initWithCallback(Callback cb);

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// A button of up to three pictures. An empty pressed or disabled picture falls back to the normal one.
// The content size is the normal picture's size; the visible picture follows the item's state.
class MenuItemImage : public MenuItem {
public:
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& pressed = "",
                                        const std::string& disabled = "", Callback cb = nullptr);
    static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& pressed, Callback cb);

    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;

    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return pressed_; }
    Sprite* getDisabledImage() const { return disabled_; }

protected:
    bool initWithFiles(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       Callback cb);
    void updateImages();

private:
    // Children of this item (owned through the tree).
    Sprite* normal_ = nullptr;
    Sprite* pressed_ = nullptr;
    Sprite* disabled_ = nullptr;
};

// A node that holds menu items and routes touches to them (scene-graph priority, swallowing the
// touches it takes). Anchor (0, 0), no content size of its own: items are placed relative to its origin.
class Menu : public Node {
public:
    static RefPtr<Menu> create();
    static RefPtr<Menu> createWithItems(const std::vector<RefPtr<MenuItem>>& items);
    template <class... Items>
    static RefPtr<Menu> create(Items&&... items) {
        std::vector<RefPtr<MenuItem>> list;
        (list.push_back(RefPtr<MenuItem>(std::forward<Items>(items))), ...);
        return createWithItems(list);
    }

    void addItem(RefPtr<MenuItem> item, int localZ = 0);

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // The item that took the current touch, or null.
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }

    void onEnter() override;
    void onExit() override;

    // Touch handling, public so that a parent view may forward touches.
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);

    bool init() override;

protected:
    Menu() = default;

private:
    MenuItem* itemForTouch(const Vec2& world) const;
    bool visibleWithAncestors() const;

    RefPtr<TouchListener> listener_;
    RefPtr<MenuItem> selectedItem_;
    int touchId_ = -1;
    bool enabled_ = true;
};

}  // namespace petal
