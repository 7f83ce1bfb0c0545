// What the desktop host draws over the game in a window: the notch strip of --safe-top, the
// banner strip with its close box, and the interstitial and splash overlays.
#pragma once

#include <memory>

#include "DesktopHost.h"
#include "render/Renderer.h"

namespace mivo {

class HostOverlays {
public:
    HostOverlays(int width, int height, int safeTop);
    ~HostOverlays();

    // Draws on the logical frame (window pixels, y up) through r.
    void draw(petal::Renderer& r, const DesktopHost& host);

private:
    struct Labels;
    int width_, height_, safeTop_;
    std::unique_ptr<Labels> labels_;
};

}  // namespace mivo
