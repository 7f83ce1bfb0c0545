// The top layer: particles, the screen-star sparkle, the dragged tool copy (tag 10000), the
// screenshot view (which app/ hands over at start-up, setPrintScreenFactory) and the loading
// cover. Every scene switch clears it.
#pragma once

#include <string>

#include "core/Node.h"
#include "core/EventDispatcher.h"
#include "framework/ViewFactory.h"

class MivoEffectLayer : public petal::Layer {
public:
    static MivoEffectLayer* getInstance();
    static void resetInstance();  // tests only

    // Tag of the dragged tool copy: while it exists this layer takes every new touch.
    static constexpr int kDragTag = 10000;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    virtual bool getIsScreenStar() const { return isScreenStar; }
    virtual void setIsScreenStar(bool on) { isScreenStar = on; }

    void addParticle(const std::string& file, const petal::Vec2& position, bool chime);
    void addParticle(const std::string& file, petal::Node* node, bool chime);
    void addScreenStar();
    // Opens the screenshot pop-up on this layer (the button bar's save button).
    void addPrintScreen();
    // Makes the screenshot pop-up addPrintScreen opens; kept across resets of the layer.
    static void setPrintScreenFactory(ViewFactory factory);

    virtual bool onTouchBegan(petal::Touch* touch, petal::Event* event);
    virtual void onTouchMoved(petal::Touch* touch, petal::Event* event);
    virtual void onTouchEnded(petal::Touch* touch, petal::Event* event);
    virtual void onTouchCancelled(petal::Touch* touch, petal::Event* event);

private:
    static ViewFactory printScreenFactory;
    bool isScreenStar = false;
};
