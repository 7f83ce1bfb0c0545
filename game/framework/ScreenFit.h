// Fitting art drawn for a design size onto the window: the cover, fit and stretch scales, and a
// node's effective scale and visibility on screen. The game sets no design resolution, so every
// function reads the window size at call time.
#pragma once

#include "core/Node.h"

// The two sizes the game's art is drawn for.
constexpr petal::Size kStageDesignSize{768.0f, 1280.0f};   // stages, full-screen art
constexpr petal::Size kDialogDesignSize{680.0f, 1024.0f};  // dialogs, the loading cover

namespace ScreenFit {

// max(W / w, H / h): covers the window, the overflow is cropped.
float getScreenBigScale(float w, float h);
// min(W / w, H / h): fits inside the window.
float getScreenSmallScale(float w, float h);
float getScreenFullScaleX(float w);
float getScreenFullScaleY(float h);
inline float getScreenBigScale(const petal::Size& design) { return getScreenBigScale(design.width, design.height); }
inline float getScreenSmallScale(const petal::Size& design) { return getScreenSmallScale(design.width, design.height); }

// The product of the node's scale and every ancestor's, per axis.
float getScreenNodeScaleX(petal::Node* node);
float getScreenNodeScaleY(petal::Node* node);
// False when any ancestor is invisible; the node's own visibility is not examined (null: true).
bool getScreenNodeVisible(petal::Node* node);

// The whole pixels of the window above its safe area (a notch): the button bar, the walls and the
// pages keep below them.
float getScreenTopInset();

}  // namespace ScreenFit
