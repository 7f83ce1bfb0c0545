#include "painting/MivoDrawManager.h"

#include <cmath>

#include "core/Director.h"
#include "framework/MivoSingleton.h"
#include "render/Image.h"

using namespace petal;

namespace {

void attachToRunningScene(MivoDrawManager* engine) {
    if (engine->getParent()) return;
    if (Scene* scene = Director::getInstance()->getRunningScene()) scene->addChild(engine, 0);
}

Image* findOrLoad(std::vector<DrawImageIcon>& cache, const std::string& name) {
    for (auto& icon : cache) {
        if (icon.name == name) return icon.image.get();
    }
    RefPtr<Image> image = Image::createFromFile(name);  // logs once when the file cannot be read
    if (!image) return nullptr;
    cache.push_back(DrawImageIcon{name, image});
    return image.get();
}

}  // namespace

MivoDrawManager* MivoDrawManager::getInstance() {
    MivoDrawManager* engine = MivoSingleton<MivoDrawManager>::get();
    attachToRunningScene(engine);
    return engine;
}

void MivoDrawManager::resetInstance() { MivoSingleton<MivoDrawManager>::reset(); }

void MivoDrawManager::onEnter() {
    MivoDrawCopyManager::onEnter();
    schedule([this](float dt) { update(dt); }, kTickKey, kTickInterval);
}

void MivoDrawManager::onExit() {
    unschedule(kTickKey);
    MivoDrawCopyManager::onExit();
}

void MivoDrawManager::addDrawImage(Sprite* sprite, const std::string& initName, const std::string& drawName,
                                   DRAWTYPE type, int32_t r, bool autoFill) {
    target = sprite;
    setIsAuto(autoFill);
    setRadius(r);
    setDrawType(type);
    setInitImage(getInitImageIcon(initName));
    setDrawImage(getDrawImageIcon(drawName));
    // A new stroke supersedes an end that has not been processed yet; otherwise the next idle
    // tick would let go of the stroke that was just prepared.
    endRequested = false;
}

bool MivoDrawManager::toTargetSpace(const Vec2& world, Vec2& out) const {
    out = target->convertToNodeSpace(world);
    return std::isfinite(out.x) && std::isfinite(out.y);
}

void MivoDrawManager::onDrawBegan(const Vec2& point) {
    if (!target) return;
    endRequested = false;
    Vec2 p;
    if (!toTargetSpace(point, p)) return;
    lastPoint = p;
    pending.push_back(painting::roundStamp(p.x, p.y, radius));
}

void MivoDrawManager::onDrawMoved(const Vec2& point) {
    if (!target) return;
    Vec2 p;
    if (!toTargetSpace(point, p)) return;
    pending.push_back(painting::roundStamp(p.x, p.y, radius));
    if (isAuto) {
        // The band is cut to what the largest picture could show, not the current one: the stamps
        // are applied to whatever picture the target has at the next tick (addDrawImage may bring a
        // larger one before then), and each tick clips them to its picture. The cut still keeps a
        // wild jump of the finger from queueing more than a stroke across such a picture.
        constexpr int32_t kLargest = Image::kMaxCreateDimension;
        painting::queueBand(pending, lastPoint.x, lastPoint.y, p.x, p.y, radius, drawType, kLargest, kLargest);
    }
    lastPoint = p;
}

void MivoDrawManager::onDrawEnd() { endRequested = true; }

void MivoDrawManager::clearDrawImage(const std::string& name) {
    for (auto& icon : initIcons) {
        if (icon.name == name) icon.image->initWithFile(name);
    }
}

Image* MivoDrawManager::getInitImageIcon(const std::string& name) { return findOrLoad(initIcons, name); }

Image* MivoDrawManager::getDrawImageIcon(const std::string& name) { return findOrLoad(drawIcons, name); }

void MivoDrawManager::update(float) {
    if (!pending.empty()) {
        working.insert(working.end(), pending.begin(), pending.end());
        pending.clear();
        changed = false;
        switch (drawType) {
            case DRAW_COPY: drawCopyData(); break;
            case DRAW_COVER: drawCoverData(); break;
            case DRAW_CLEAR: drawClearData(); break;
        }
        working.clear();
        addSpriteTexture();
    } else if (endRequested) {
        endRequested = false;
        drawIcons.clear();
        drawImage = nullptr;  // it was one of the pictures just released
        target.reset();
        ownTexture.reset();
    }
}

void MivoDrawManager::addSpriteTexture() {
    if (!changed || !target || !initImage) return;
    Texture* shown = target->getTexture();
    // Our reference and the sprite's are the only ones: nobody else sees the texture change.
    if (ownTexture && shown == ownTexture.get() && ownTexture->refCount() == 2 &&
        ownTexture->getWidth() == initImage->getWidth() && ownTexture->getHeight() == initImage->getHeight() &&
        ownTexture->update(*initImage)) {
        return;
    }
    RefPtr<Texture> fresh = Texture::create(*initImage);
    if (!fresh) return;
    ownTexture = fresh;
    target->setTexture(fresh);
}
