// A small engine scene the mivo program runs when it is built without the game module: coloured
// boxes that answer touches and the back key, enough to try the window and the headless runner.
#pragma once

#include "core/Math.h"
#include "core/Node.h"
#include "render/Renderer.h"

namespace mivo {

// A node that fills its content rectangle with its displayed colour and opacity.
class ColorBox : public petal::Node {
public:
    static petal::RefPtr<ColorBox> create(petal::Size size, petal::Color3B color);
    void draw(petal::Renderer& r, const petal::AffineTransform& nodeToWorld) override;
};

// Draws a filled rectangle (world space, y up) with a straight-alpha colour.
void fillRect(petal::Renderer& r, const petal::AffineTransform& toWorld, petal::Rect rect, petal::Color4F color);

// Registers an application whose launch runs the test scene.
void installTestScene();

}  // namespace mivo
