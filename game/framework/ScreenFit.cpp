/*
 * Computes scales from the ratio of the window to a design size, and walks parent chains for a
 * node's effective scale and visibility.
 */
#include "framework/ScreenFit.h"

#include <algorithm>
#include <cmath>

#include "core/Director.h"

using namespace petal;

namespace ScreenFit {

namespace {
Size window() { return Director::getInstance()->getWinSize(); }
}  // namespace

// A 1536 x 1920 window and a 768 x 1280 design give ratios 2 and 1.5: this returns 2,
// getScreenSmallScale 1.5.
float getScreenBigScale(float w, float h) { return std::max(window().width / w, window().height / h); }

float getScreenSmallScale(float w, float h) { return std::min(window().width / w, window().height / h); }

float getScreenFullScaleX(float w) { return window().width / w; }

float getScreenFullScaleY(float h) { return window().height / h; }

float getScreenNodeScaleX(Node* node) {
    float s = 1.0f;
    for (Node* n = node; n; n = n->getParent()) s *= n->getScaleX();
    return s;
}

float getScreenNodeScaleY(Node* node) {
    float s = 1.0f;
    for (Node* n = node; n; n = n->getParent()) s *= n->getScaleY();
    return s;
}

bool getScreenNodeVisible(Node* node) {
    if (!node) return true;
    for (Node* n = node->getParent(); n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

float getScreenTopInset() {
    petal::Director* director = petal::Director::getInstance();
    petal::Rect safe = director->getSafeArea();
    // A window 2400 high with a safe area 2310.5 high starting at y 0 gives 89.5, cut to 89.
    return std::trunc(director->getWinSize().height - safe.size.height - safe.origin.y);
}

}  // namespace ScreenFit
