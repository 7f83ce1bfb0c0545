// The painting engine: turns a finger stroke on a sprite into round stamps and joining bands,
// applies them to the sprite's picture twenty times a second and shows the result. One object,
// a node added to the running scene so that it can use the scheduler.
//
// A stroke: addDrawImage (target sprite, pictures, operation, radius), onDrawBegan, onDrawMoved
// for every move, optionally onDrawEnd. Touch points are world coordinates; the target must show
// its init picture unscaled in its own node space (content size in points = picture size in pixels).
#pragma once

#include <string>

#include "core/Math.h"
#include "painting/MivoDrawCopyManager.h"
#include "render/Texture.h"

class MivoDrawManager : public MivoDrawCopyManager {
public:
    // Interval of the tick that applies the queued stamps, in seconds.
    static constexpr float kTickInterval = 0.05f;
    // Scheduler key of that tick.
    static constexpr const char* kTickKey = "MivoDrawManager.tick";

    // Creates the engine on the first call and adds it to the running scene (or to the first
    // running scene seen by a later call, if there was none yet).
    static MivoDrawManager* getInstance();
    static void resetInstance();  // tests only: detach and forget the engine

    // Prepares a stroke on `sprite` with the init and draw pictures of the two files (cached).
    // The queue and the previous point are kept.
    void addDrawImage(petal::Sprite* sprite, const std::string& initName, const std::string& drawName,
                      DRAWTYPE type, int32_t r, bool autoFill);
    // Starts the stroke with a round stamp at the world point.
    void onDrawBegan(const petal::Vec2& point);
    // A round stamp at the world point and, when the stroke fills gaps, the band from the previous point.
    void onDrawMoved(const petal::Vec2& point);
    // Ends the stroke: once the queue has been painted the draw pictures are released and the
    // target is let go.
    void onDrawEnd();
    // Reloads the cached init picture of that file in place, undoing all painting on it.
    void clearDrawImage(const std::string& name);

    // The cached picture of a file, loaded on first use; null (and not cached) when it cannot be loaded.
    petal::Image* getInitImageIcon(const std::string& name);
    petal::Image* getDrawImageIcon(const std::string& name);

    // Shows the init picture on the target when a pixel changed in this tick.
    void addSpriteTexture();

    void onEnter() override;
    void onExit() override;
    // The tick: applies the queued stamps, or processes a requested end once the queue is empty.
    void update(float dt) override;

    const petal::Vec2& getLastPoint() const { return lastPoint; }
    bool getEndRequested() const { return endRequested; }

protected:
    petal::Vec2 lastPoint{0, 0};  // previous touch point of the stroke, in the target's node space
    bool endRequested = false;

private:
    // Converts a world point into the target's node space; false when the result is not finite.
    bool toTargetSpace(const petal::Vec2& world, petal::Vec2& out) const;

    // The texture this engine last gave the target. While the target still shows it, and nothing
    // else holds it, later ticks update it in place instead of making a new one.
    petal::RefPtr<petal::Texture> ownTexture;
};
