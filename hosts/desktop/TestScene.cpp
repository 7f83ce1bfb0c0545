/*
 * Supplies a small application for trying the engine, and the solid rectangle fill its boxes are
 * drawn with. installTestScene only registers the application; the scene is built at launch, sized
 * from the Director's window size, which must be set by then. Touch and key listeners act on one
 * turning box by changing its colour or visibility, and the next draw picks that up through the
 * node's displayed values.
 */
#include "TestScene.h"

#include <memory>

#include "app/Application.h"
#include "core/Action.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/Log.h"

namespace mivo {

using namespace petal;

RefPtr<ColorBox> ColorBox::create(Size size, Color3B color) {
    RefPtr<ColorBox> box = makeRef<ColorBox>();
    // A failed init gives null instead of a half-made node.
    if (!box->init()) return nullptr;
    box->setContentSize(size);
    box->setColor(color);
    return box;
}

void ColorBox::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    Color3B c = getDisplayedColor();
    // The rectangle starts at the node's own origin, and nodeToWorld does all the placing and
    // turning. Opacity runs from 0 to 255 and is scaled to 0 to 1, so 51 becomes 0.2.
    fillRect(r, nodeToWorld, Rect{Vec2{0, 0}, getContentSize()},
             Color4F(c, static_cast<float>(getDisplayedOpacity()) / 255.f));
}

void fillRect(Renderer& r, const AffineTransform& toWorld, Rect rect, Color4F color) {
    Quad q;
    Vec2 corners[4] = {{rect.origin.x, rect.origin.y},
                       {rect.origin.x + rect.size.width, rect.origin.y},
                       {rect.origin.x + rect.size.width, rect.origin.y + rect.size.height},
                       {rect.origin.x, rect.origin.y + rect.size.height}};
    // Each corner is transformed by itself, so a turned rectangle stays exact. Under the identity,
    // origin (10,20) and size 30 by 40 give (10,20), (40,20), (40,60), (10,60).
    for (int i = 0; i < 4; ++i) q.v[i] = TexVertex{toWorld.apply(corners[i]), Vec2{0, 0}};
    q.color = color;
    r.drawQuad(nullptr, q, BlendMode::Normal);
}

namespace {

class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        director->setAnimationInterval(1.0 / 60.0);
        Size win = director->getWinSize();
        RefPtr<Scene> scene = Scene::create();

        RefPtr<ColorBox> bg = ColorBox::create(win, Color3B{40, 44, 70});
        bg->setName("bg");
        scene->addChild(bg.get());

        // A box that turns and changes colour while touched; "box" in scenario scripts.
        RefPtr<ColorBox> box = ColorBox::create(Size{win.width * 0.4f, win.width * 0.4f}, Color3B{230, 120, 160});
        box->setName("box");
        // The middle is the anchor, so the box is placed by its centre and turns about it.
        box->setAnchorPoint(Vec2{0.5f, 0.5f});
        box->setPosition(win.width / 2, win.height / 2);
        // One full turn takes 4 seconds, which is 1.5 degrees a frame at 60 frames a second.
        box->runAction(RepeatForever::create(RotateBy::create(4.0f, 360.0f)));
        scene->addChild(box.get());
        // The listeners capture a plain pointer and so do not own the box. It stays valid while
        // the scene keeps the box as a child.
        ColorBox* boxPtr = box.get();

        auto touch = TouchListener::create();
        touch->setSwallowTouches(true);
        touch->onTouchBegan = [boxPtr](Touch* t, Event*) {
            // A touch that starts outside is declined and leaves the colour alone.
            if (!boxPtr->getBoundingBox().containsPoint(t->getLocation())) return false;
            boxPtr->setColor(Color3B{120, 220, 160});
            return true;
        };
        touch->onTouchEnded = [boxPtr](Touch*, Event*) { boxPtr->setColor(Color3B{230, 120, 160}); };
        director->getEventDispatcher()->addListenerWithSceneGraphPriority(touch, boxPtr);

        auto keys = KeyboardListener::create();
        // Acting on release gives one toggle for each press, however long the key is held.
        keys->onKeyReleased = [boxPtr](KeyCode key, Event*) {
            if (key == KeyCode::Back) boxPtr->setVisible(!boxPtr->isVisible());
        };
        director->getEventDispatcher()->addKeyboardListener(keys, boxPtr);

        director->runWithScene(scene);
        logInfo("mivo", "running the engine test scene (built without the game module)");
        return true;
    }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
};

}  // namespace

void installTestScene() { Application::setInstance(std::make_unique<TestApp>()); }

}  // namespace mivo
