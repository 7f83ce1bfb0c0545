// Headless driving of the engine for tests and scripted runs: a director without a window,
// a manual clock stepping a fixed 1/60 s, touch injection at world points or on nodes found by
// name path, and the back key.
//
// Name paths: the names of a node and its named ancestors joined by "/" (unnamed nodes are
// left out), e.g. "di/agree". A node matches a path when its name path ends with it, at a "/"
// boundary.
#pragma once

#include <functional>
#include <string>

#include "core/Math.h"

namespace petal {

class Node;
class Renderer;

// The name path of a node (see above).
std::string nodeNamePath(const Node* node);
// True when the node and all its ancestors are visible.
bool isVisibleWithAncestors(const Node* node);
// The first node under root (root included), in drawing order from the top (the node drawn
// last first), that is visible with all its ancestors and whose name path ends with `path`.
// Null if none.
Node* findNodeByPath(Node* root, const std::string& path);
// Like findNodeByPath, but visibility does not matter.
Node* findAnyNodeByPath(Node* root, const std::string& path);
// The first node under root, in the same order and with the same visibility rule as
// findNodeByPath, that `accept` takes. Null if none.
Node* findVisibleNode(Node* root, const std::function<bool(Node*)>& accept);
// The centre of the node's bounding box in world space.
Vec2 nodeWorldCenter(const Node* node);

class Harness {
public:
    static constexpr float kStep = 1.0f / 60.0f;

    // Resets the director and sets the window size; no renderer unless given.
    explicit Harness(Size winSize = {720, 1280}, Renderer* renderer = nullptr);
    // Resets the director again (drops the scene and everything scheduled).
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Steps whole frames of kStep.
    void frames(int n);
    // Advances `seconds`, rounded to the nearest whole number of frames.
    void advance(double seconds);
    int frameCount() const { return frames_; }

    // One touch phase each at a world point (y up); no frame is stepped.
    void down(Vec2 world, int id = 0);
    void move(Vec2 world, int id = 0);
    void up(Vec2 world, int id = 0);
    void cancel(Vec2 world, int id = 0);
    // down, one frame, up, one frame.
    void tap(Vec2 world);
    // down at `from`, moves every frame along the line for `seconds`, up at `to`.
    void drag(Vec2 from, Vec2 to, double seconds);
    // Taps the centre of the node found by findNodeByPath in the running scene. False (and
    // nothing happens) if there is none.
    bool tapNode(const std::string& path);
    bool dragNode(const std::string& from, const std::string& to, double seconds);
    // The node found by findNodeByPath in the running scene, or null.
    Node* find(const std::string& path) const;

    // The back key, pressed and released (no frame is stepped).
    void back();

private:
    int frames_ = 0;
};

}  // namespace petal
