/*
 * Turns touches into button presses. A menu follows one touch at a time: onTouchBegan() picks the
 * topmost usable item under it, onTouchMoved() switches that item's pressed look as the finger
 * leaves and returns, and onTouchEnded() runs the callback if the finger is still over the item.
 * selectedItem_ and touchId_ describe the touch in progress and are set and cleared together;
 * later events with another id are ignored. The touch listener exists only between onEnter() and
 * onExit().
 */
#include "ui/Menu.h"

#include <cmath>

#include "core/Director.h"
#include "render/Sprite.h"
#include "ui/ScrollView.h"

namespace petal {

// ---- MenuItem

bool MenuItem::initWithCallback(Callback cb) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    callback_ = std::move(cb);
    return true;
}

// Disabling also drops the pressed state, and enabling again does not bring it back.
void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled_) selected_ = false;
}

bool MenuItem::containsWorldPoint(const Vec2& world) const {
    // A node scaled to nothing (a pop-up at the start of its grow animation) covers no point; the
    // inverse of its transform would be no help here.
    AffineTransform toWorld = getNodeToWorldTransform();
    // The determinant is the factor by which the transform scales area: scales of 2 and 3 without
    // rotation give 6, while a scale of 0 on either axis gives 0 and leaves no inverse.
    float det = toWorld.a * toWorld.d - toWorld.b * toWorld.c;
    if (det == 0 || !std::isfinite(det)) return false;
    Vec2 p = toWorld.invert().apply(world);
    Size s = getContentSize();
    // The far edges are excluded, so of two buttons side by side only one claims the shared edge.
    // For a width of 100, x = 0 hits and x = 100 misses; an item of zero size is never hit.
    return p.x >= 0 && p.y >= 0 && p.x < s.width && p.y < s.height;
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::activate() {
    // A disabled item, or one without a callback, ignores the call.
    if (!enabled_ || !callback_) return;
    ScopedRetain keep(this);   // the callback may remove this item
    Callback cb = callback_;      // ... or replace the callback
    cb(this);
}

// ---- MenuItemImage

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& pressed,
                                            const std::string& disabled, Callback cb) {
    RefPtr<MenuItemImage> item(new MenuItemImage());
    if (!item->initWithFiles(normal, pressed, disabled, std::move(cb))) return nullptr;
    return item;
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& pressed, Callback cb) {
    return create(normal, pressed, "", std::move(cb));
}

// Each picture becomes a child sprite laid at the item's (0, 0) corner. The child list owns the
// sprites; normal_, pressed_ and disabled_ are plain pointers into it, valid while the sprites
// stay children.
bool MenuItemImage::initWithFiles(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, Callback cb) {
    if (!initWithCallback(std::move(cb))) return false;
    auto makeSprite = [this](const std::string& file) -> Sprite* {
        RefPtr<Sprite> s = file.empty() ? nullptr : Sprite::create(file);
        if (!s) return nullptr;
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(Vec2(0, 0));
        Sprite* raw = s.get();
        Node::addChild(RefPtr<Node>(s));
        return raw;
    };
    normal_ = makeSprite(normal);
    if (!normal_) {
        // A missing picture leaves an empty button of no size rather than no button at all.
        RefPtr<Sprite> s = Sprite::create();
        if (!s) return false;
        s->setAnchorPoint(Vec2(0, 0));
        normal_ = s.get();
        Node::addChild(RefPtr<Node>(s));
    }
    // A null here means there is no separate picture for the state, and updateImages() then shows
    // the normal one. Reusing the same file name therefore adds no second sprite.
    pressed_ = pressed == normal ? nullptr : makeSprite(pressed);
    disabled_ = disabled == normal ? nullptr : makeSprite(disabled);
    // The normal picture alone sets the touch area; larger pressed or disabled pictures do not
    // widen it.
    setContentSize(normal_->getContentSize());
    updateImages();
    return true;
}

// Disabled takes precedence over pressed. Exactly one sprite is left visible, so this must run
// after each change of state, which is why the setters below call it after the base class.
void MenuItemImage::updateImages() {
    Sprite* shown = normal_;
    if (!isEnabled()) {
        if (disabled_) shown = disabled_;
    } else if (isSelected()) {
        if (pressed_) shown = pressed_;
    }
    for (Sprite* s : {normal_, pressed_, disabled_}) {
        if (s) s->setVisible(s == shown);
    }
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImages();
}

// ---- Menu

RefPtr<Menu> Menu::create() { return createWithItems({}); }

// Null entries are skipped, and all items get the same z of 0.
RefPtr<Menu> Menu::createWithItems(const std::vector<RefPtr<MenuItem>>& items) {
    RefPtr<Menu> menu(new Menu());
    if (!menu->init()) return nullptr;
    int z = 0;
    for (const auto& item : items) {
        if (item) menu->addItem(item, z);
    }
    return menu;
}

bool Menu::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    return true;
}

void Menu::addItem(RefPtr<MenuItem> item, int localZ) {
    if (item) Node::addChild(RefPtr<Node>(item), localZ);
}

// Disabling in the middle of a touch abandons it: the item loses its pressed look and the later
// end of that touch finds nothing to activate.
void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled_ && selectedItem_) {
        selectedItem_->unselected();
        selectedItem_.reset();
        touchId_ = -1;
    }
}

// A listener that is still registered is kept, so entering again does not add a second one and
// deliver each touch twice.
void Menu::onEnter() {
    Node::onEnter();
    if (!listener_ || !listener_->isRegistered()) {
        listener_ = makeTouchListenerFor(this);
        Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener_, this);
    }
}

// The touch in progress is dropped too, since its end will not arrive once the listener is gone.
// Otherwise the menu would come back with an item still pressed.
void Menu::onExit() {
    if (listener_) {
        Director::getInstance()->getEventDispatcher()->removeListener(listener_.get());
        listener_.reset();
    }
    if (selectedItem_) {
        selectedItem_->unselected();
        selectedItem_.reset();
    }
    touchId_ = -1;
    Node::onExit();
}

// A hidden ancestor hides the menu while the menu's own flag stays true, so the whole parent chain
// is checked.
bool Menu::visibleWithAncestors() const {
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

// With nested scroll views the point must lie in the view of each one that clips. Hidden and
// disabled items are passed over, so a touch on a disabled button can reach an enabled one beneath
// it.
MenuItem* Menu::itemForTouch(const Vec2& world) const {
    // Inside a scroll view only what is shown can be touched, not the parts clipped away.
    for (const Node* n = getParent(); n; n = n->getParent()) {
        auto* scroll = dynamic_cast<const ScrollView*>(n);
        if (scroll && scroll->isClippingToBounds() && !scroll->isWorldPointInView(world)) return nullptr;
    }
    // Children are kept in drawing order; the last drawn lies on top and is tried first.
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->containsWorldPoint(world)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    if (!touch || !enabled_ || !visibleWithAncestors()) return false;
    // While an item is held, a second finger is refused, so two buttons of one menu cannot be
    // pressed together.
    if (selectedItem_) {
        // A new touch with the id of the one in progress means its end was lost: start over.
        if (touch->getId() != touchId_) return false;
        selectedItem_->unselected();
        selectedItem_.reset();
    }
    MenuItem* item = itemForTouch(touch->getLocation());
    if (!item) return false;
    selectedItem_ = RefPtr<MenuItem>(item);
    touchId_ = touch->getId();
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!touch || !selectedItem_ || touch->getId() != touchId_) return;
    // The item stays held when the finger slides off, so sliding back presses it again. The
    // isSelected() tests limit the calls to real changes; an item disabled during the touch counts
    // as outside.
    bool inside = selectedItem_->isVisible() && selectedItem_->isEnabled() &&
                  selectedItem_->containsWorldPoint(touch->getLocation());
    if (inside && !selectedItem_->isSelected()) {
        selectedItem_->selected();
    } else if (!inside && selectedItem_->isSelected()) {
        selectedItem_->unselected();
    }
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    if (!touch || !selectedItem_ || touch->getId() != touchId_) return;
    // The touch state is cleared before the callback runs, so a callback that disables or removes
    // this menu finds no touch in progress. The local pointer keeps the item alive meanwhile.
    RefPtr<MenuItem> item = std::move(selectedItem_);
    selectedItem_.reset();
    touchId_ = -1;
    item->unselected();
    ScopedRetain keep(this);
    // Things may have changed since the touch began, so everything is tested again. The parent
    // test stops an item that was taken out of this menu during the touch from firing.
    if (enabled_ && visibleWithAncestors() && item->getParent() == this && item->isVisible() &&
        item->isEnabled() && item->containsWorldPoint(touch->getLocation())) {
        item->activate();
    }
}

// Ends the touch like a release, but without running the callback.
void Menu::onTouchCancelled(Touch* touch, Event*) {
    if (!touch || !selectedItem_ || touch->getId() != touchId_) return;
    selectedItem_->unselected();
    selectedItem_.reset();
    touchId_ = -1;
}

}  // namespace petal
