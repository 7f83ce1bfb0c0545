// The painting engine's state: the two pictures of the current stroke and their caches, the stroke
// settings, the stamp queues and the sprite painted on. The classes derived from it add the pixel
// operations and the stroke handling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Node.h"
#include "painting/PaintKernels.h"
#include "render/Image.h"
#include "render/Sprite.h"

// A picture loaded from a file and cached under the file name.
struct DrawImageIcon {
    std::string name;                    // the file path exactly as passed in
    petal::RefPtr<petal::Image> image;   // the cache's reference to the picture
};

class MivoDrawImageManager : public petal::Node {
public:
    virtual petal::Image* getInitImage() const { return initImage; }
    virtual void setInitImage(petal::Image* image) { initImage = image; }
    virtual petal::Image* getDrawImage() const { return drawImage; }
    virtual void setDrawImage(petal::Image* image) { drawImage = image; }
    virtual bool getIsAuto() const { return isAuto; }
    virtual void setIsAuto(bool flag) { isAuto = flag; }
    virtual int32_t getRadius() const { return radius; }
    virtual void setRadius(int32_t r) { radius = r; }
    virtual DRAWTYPE getDrawType() const { return drawType; }
    virtual void setDrawType(DRAWTYPE type) { drawType = type; }

    // Read-only views, for the trays' tests and tools.
    const std::vector<DrawRect>& getPending() const { return pending; }
    const std::vector<DrawImageIcon>& getInitIcons() const { return initIcons; }
    const std::vector<DrawImageIcon>& getDrawIcons() const { return drawIcons; }
    petal::Sprite* getTarget() const { return target.get(); }
    bool getChanged() const { return changed; }

protected:
    // The current pictures as a plain pixel view (empty when either is missing).
    painting::Surface surface() const;

    std::vector<DrawRect> pending;   // stamps queued since the last tick
    std::vector<DrawRect> working;   // stamps being applied in this tick
    std::vector<DrawImageIcon> initIcons;
    std::vector<DrawImageIcon> drawIcons;
    bool changed = false;            // a pixel of the init picture was written in this tick
    // The sprite that shows the init picture. Held so that a tick can never reach a sprite whose
    // view has already been removed; released when the stroke's end is processed.
    petal::RefPtr<petal::Sprite> target;
    petal::Image* initImage = nullptr;  // an entry of initIcons
    petal::Image* drawImage = nullptr;  // an entry of drawIcons
    bool isAuto = false;
    int32_t radius = 0;
    DRAWTYPE drawType = DRAW_COPY;

    painting::Painter painter;  // the row loops' scratch, reused from tick to tick
};
