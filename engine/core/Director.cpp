/*
 * Drives the program frame by frame and holds the one running scene. stepFrame fixes the order:
 * posted tasks, then time, timers and actions unless paused, then drawing. Scene changes and
 * reset() take the old scene down through onExit and cleanup while the scheduler, action manager
 * and dispatcher are still there for it.
 */
#include "core/Director.h"

#include <algorithm>
#include <cmath>

#include "core/ActionManager.h"
#include "core/EventDispatcher.h"
#include "core/Memory.h"
#include "core/Node.h"
#include "core/Scheduler.h"
#include "render/Renderer.h"

namespace petal {

Director* Director::getInstance() {
    // Never destroyed: nodes released during static destruction still reach it.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()) {
    keepLargeBlocksReturnable();
}

Director::~Director() = default;

void Director::setWinSize(Size s) { winSize_ = s; }

Rect Director::getSafeArea() const {
    return safeAreaSet_ ? safeArea_ : Rect(0, 0, winSize_.width, winSize_.height);
}

void Director::setSafeArea(Rect r) {
    safeArea_ = r;
    safeAreaSet_ = true;
}

void Director::clearSafeArea() { safeAreaSet_ = false; }

void Director::runWithScene(RefPtr<Scene> scene) {
    if (scene == scene_) return;
    RefPtr<Scene> old = std::move(scene_);
    // The new scene is in place before the old one exits, so callbacks already see it as the
    // running scene. The isRunning() test below avoids a second onEnter if one of them has entered
    // it.
    scene_ = scene;
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    if (scene_ && !scene_->isRunning()) scene_->onEnter();
}

void Director::replaceScene(RefPtr<Scene> scene) { runWithScene(std::move(scene)); }

Scene* Director::getRunningScene() const { return scene_.get(); }

void Director::setAnimationInterval(double seconds) {
    if (std::isfinite(seconds) && seconds > 0) interval_ = seconds;
}

void Director::purgeCachedData() {
    // Works on a copy, so a hook may add or remove hooks; one removed during the round still runs.
    // The heap is released last, once the hooks have freed their memory.
    auto hooks = purgeHooks_;
    for (auto& [id, fn] : hooks)
        if (fn) fn();
    // Lets the driver give back the memory of the textures just freed even if no frame is shown soon.
    if (renderer_) renderer_->finish();
    releaseFreeHeap();
}

int Director::addPurgeHook(std::function<void()> hook) {
    // reset() leaves this counter alone, so an old id does not come to name a newer hook.
    int id = nextHookId_++;
    purgeHooks_.emplace_back(id, std::move(hook));
    return id;
}

void Director::removePurgeHook(int id) {
    purgeHooks_.erase(std::remove_if(purgeHooks_.begin(), purgeHooks_.end(), [id](auto& h) { return h.first == id; }),
                      purgeHooks_.end());
}

void Director::stepFrame(float dt) {
    // A single NaN would stay in totalTime_ for good. While paused, a frame of 0.5 s still raises
    // frames_ and sets lastDt_, but totalTime_ stands still.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    ++frames_;
    lastDt_ = dt;
    scheduler_->runTasks();
    if (!paused_) {
        totalTime_ += static_cast<double>(dt);
        scheduler_->update(dt);
        actionManager_->update(dt);
    }
    drawScene();
}

void Director::drawScene() {
    if (!renderer_) return;
    renderer_->beginFrame();
    if (scene_) {
        // Holds the scene through the visit even if code run by it replaces scene_.
        RefPtr<Scene> keep = scene_;
        keep->visit(*renderer_, AffineTransform::identity(), 0);
    }
    renderer_->endFrame();
}

void Director::reset() {
    RefPtr<Scene> old = std::move(scene_);
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    // Releasing the scene before the clearing below means that whatever its teardown still
    // registers is swept away too.
    old = nullptr;
    dispatcher_->removeAllListeners();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    scheduler_->clearTasks();
    scheduler_->setTimeScale(1);
    dispatcher_->setEnabled(true);
    winSize_ = {720, 1280};
    safeAreaSet_ = false;
    safeArea_ = {};
    interval_ = 1.0 / 60;
    animating_ = false;
    paused_ = false;
    endRequested_ = false;
    totalTime_ = 0;
    lastDt_ = 0;
    frames_ = 0;
    renderer_ = nullptr;
}

}  // namespace petal
