/*
 * Computes the game's rectangle inside the window and maps window points into it.
 */
#include "GameFrame.h"

#include <algorithm>

namespace mivo {


GameFrame GameFrame::forWindow(int windowWidth, int windowHeight) {
    GameFrame f;
    f.width = std::max(windowWidth, 1);
    f.height = std::max(windowHeight, 1);
    // A square window is pillarboxed too: 800x800 gives a frame 450 wide.
    if (f.width < f.height) return f;
    // 9:16 of the height, to the nearest pixel.
    int w = std::clamp((f.height * 9 + 8) / 16, 1, f.width);
    // Halving rounds down, so an odd remainder makes the right bar one pixel wider.
    f.x = (f.width - w) / 2;
    f.width = w;
    f.pillarboxed = true;
    return f;
}

bool GameFrame::contains(float wx, float wy) const {
    return wx >= static_cast<float>(x) && wx < static_cast<float>(x + width) && wy >= static_cast<float>(y) &&
           wy < static_cast<float>(y + height);
}

void GameFrame::toFrame(float wx, float wy, float& fx, float& fy) const {
    // The upper limit is the last pixel: 449 for width 450.
    fx = std::clamp(wx - static_cast<float>(x), 0.0f, static_cast<float>(width) - 1.0f);
    fy = std::clamp(wy - static_cast<float>(y), 0.0f, static_cast<float>(height) - 1.0f);
}

}  // namespace mivo
