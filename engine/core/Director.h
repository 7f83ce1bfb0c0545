// The director: the one running scene, the window size and safe area, game time and the frame
// step. It owns the scheduler, the action manager and the event dispatcher.
//
// One frame (stepFrame(dt)): run the tasks posted to the main thread, the per-frame updates and
// timers, the actions, then draw the running scene through the renderer if one is set.
// Game time (getTotalTime) advances only here; hosts call stepFrame from their loop while
// isAnimating(), the headless harness with a fixed 1/60 s.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"

namespace petal {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    static Director* getInstance();

    // Window size in pixels (default 720 x 1280). Setting it does not resize existing nodes.
    Size getWinSize() const { return winSize_; }
    Size getVisibleSize() const { return winSize_; }
    void setWinSize(Size s);
    // The part of the window not covered by a notch or system bars (default: the whole window;
    // follows the window size until set).
    Rect getSafeArea() const;
    void setSafeArea(Rect r);
    void clearSafeArea();

    // Shows the scene now: the old one (if any) exits and is cleaned up, the new one enters.
    void runWithScene(RefPtr<Scene> scene);
    void replaceScene(RefPtr<Scene> scene);
    Scene* getRunningScene() const;

    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    void startAnimation() { animating_ = true; }
    void stopAnimation() { animating_ = false; }
    bool isAnimating() const { return animating_; }

    // Pauses game time: frames still draw, but updates, timers and actions stand still.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // Asks the host to end the program (the host polls it).
    void end() { endRequested_ = true; animating_ = false; }
    bool isEndRequested() const { return endRequested_; }

    // Runs the purge hooks (the texture cache and other caches register here).
    void purgeCachedData();
    int addPurgeHook(std::function<void()> hook);
    void removePurgeHook(int id);

    // One frame of dt seconds.
    void stepFrame(float dt);
    uint64_t getFrameCount() const { return frames_; }
    // Seconds of game time since start (or the last reset).
    double getTotalTime() const { return totalTime_; }
    // dt of the frame being stepped (or the last one).
    float getDeltaTime() const { return lastDt_; }

    // Not owned. stepFrame draws through it when set.
    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* getRenderer() const { return renderer_; }
    // beginFrame, visit of the running scene, endFrame (nothing without renderer).
    void drawScene();

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }

    // Back to a clean start (tests): drops the scene, listeners, touches, timers, actions and
    // tasks; default window, safe area and interval; time 0; renderer unset. Purge hooks stay
    // (they belong to caches that outlive a scene).
    void reset();

private:
    Director();
    ~Director();

    Size winSize_{720, 1280};
    bool safeAreaSet_ = false;
    Rect safeArea_;
    RefPtr<Scene> scene_;
    double interval_ = 1.0 / 60;
    bool animating_ = false;
    bool paused_ = false;
    bool endRequested_ = false;
    double totalTime_ = 0;
    float lastDt_ = 0;
    uint64_t frames_ = 0;
    Renderer* renderer_ = nullptr;
    std::vector<std::pair<int, std::function<void()>>> purgeHooks_;
    int nextHookId_ = 1;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> dispatcher_;
};

}  // namespace petal
