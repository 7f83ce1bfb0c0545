/*
 * Adds effects as children of one layer and claims new touches while a child tagged kDragTag
 * exists. A 0.1 second schedule, set in onEnter and dropped in onExit under the same key, runs
 * update, which scatters stars as long as the screen-star flag is on. The stars remove themselves
 * when their actions end.
 */
#include "layers/MivoEffectLayer.h"

#include <cstdlib>
#include <utility>

#include "core/Action.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "framework/MivoSingleton.h"
#include "framework/ScreenFit.h"
#include "particles/ParticleSystem.h"
#include "render/Sprite.h"
#include "state/MivoSoundManager.h"

using namespace petal;

MivoEffectLayer* MivoEffectLayer::getInstance() { return MivoSingleton<MivoEffectLayer>::get(); }

void MivoEffectLayer::resetInstance() { MivoSingleton<MivoEffectLayer>::reset(); }

void MivoEffectLayer::onEnter() {
    schedule([this](float dt) { update(dt); }, "effect_update", 0.1f);
    Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(makeTouchListenerFor(this), this);
    Layer::onEnter();
}

void MivoEffectLayer::onExit() {
    unschedule("effect_update");
    Layer::onExit();
}

void MivoEffectLayer::update(float) {
    if (isScreenStar) addScreenStar();
}

void MivoEffectLayer::addParticle(const std::string& file, const Vec2& position, bool chime) {
    auto particle = ParticleSystem::create(file);
    if (particle) {
        particle->setPosition(position);
        particle->setScale(ScreenFit::getScreenSmallScale(kStageDesignSize));
        addChild(particle.get());
    }
    // Played even when the particle could not be created.
    if (chime) MivoSoundManager::getInstance()->onPlayEffect("lingling.mp3");
}

void MivoEffectLayer::addParticle(const std::string& file, Node* node, bool chime) {
    if (!node) return;
    // The node's position is in its parent's space, so it goes through world space to reach this
    // layer's.
    Vec2 world = node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
    addParticle(file, convertToNodeSpace(world), chime);
}

void MivoEffectLayer::addScreenStar() {
    Size win = Director::getInstance()->getWinSize();
    int w = static_cast<int>(win.width), h = static_cast<int>(win.height);
    // Keeps the % below from dividing by zero.
    if (w <= 0 || h <= 0) return;
    float big = ScreenFit::getScreenBigScale(kStageDesignSize);
    for (int i = 0; i < 5; ++i) {
        auto star = Sprite::create("xingxing.png");
        if (!star) continue;
        addChild(star.get());
        star->setScale(0.0f);
        int x = std::rand() % w;
        int y = std::rand() % h;
        star->setPosition(static_cast<float>(x), static_cast<float>(y));
        // Between 0 and 0.9 of the big scale: a draw of 7 with scale 2 gives 1.4, and a draw of 0
        // leaves the star invisible.
        float t = static_cast<float>(std::rand() % 10) / 10.0f * big;
        // Each star lives 0.3 + 0.5 + 0.3 = 1.1 seconds; at five every 0.1 seconds about 55 exist
        // at once.
        star->runAction(Sequence::create({ScaleTo::create(0.3f, t), RotateTo::create(0.5f, 20.0f),
                                          FadeTo::create(0.3f, 0), RemoveSelf::create()}));
    }
}

ViewFactory MivoEffectLayer::printScreenFactory;

void MivoEffectLayer::setPrintScreenFactory(ViewFactory factory) { printScreenFactory = std::move(factory); }

void MivoEffectLayer::addPrintScreen() {
    if (auto view = makeView(printScreenFactory)) addChild(view.get());
}

bool MivoEffectLayer::onTouchBegan(Touch*, Event*) { return getChildByTag(kDragTag) != nullptr; }
// The touch is only claimed; moving the dragged copy is not done here.
void MivoEffectLayer::onTouchMoved(Touch*, Event*) {}
void MivoEffectLayer::onTouchEnded(Touch*, Event*) {}
void MivoEffectLayer::onTouchCancelled(Touch*, Event*) {}
