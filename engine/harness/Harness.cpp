/*
 * Finds nodes in a scene tree by name path or predicate, and drives the director singleton with
 * whole frames and injected touches. The searches share one recursive walk that starts at what is
 * drawn on top. A gesture is a series of dispatcher calls with frames stepped between them, and
 * the node variants first turn a path into a world point. The Harness owns only a frame counter;
 * everything else lives in the one director, which is reset on construction and destruction, so
 * two harnesses alive together would disturb each other.
 */
#include "harness/Harness.h"

#include <cmath>
#include <vector>

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/Node.h"

namespace petal {
namespace {

// Whether `full` ends with `tail` at a component boundary.
bool endsWithPath(const std::string& full, const std::string& tail) {
    if (tail.empty() || tail.size() > full.size()) return false;
    if (full.compare(full.size() - tail.size(), tail.size(), tail) != 0) return false;
    // The size test comes first so the index cannot wrap below zero. In "di/agree" the tail
    // "agree" looks at index 2, the slash, and matches; "gree" looks at index 3, an "a", and does
    // not.
    return full.size() == tail.size() || full[full.size() - tail.size() - 1] == '/';
}

// Reverse drawing order: children after the node (z >= 0) first, from the last drawn.
Node* searchTopDown(Node* n, const std::function<bool(Node*)>& accept, bool needVisible) {
    // An invisible node prunes its whole subtree. The walk never looks above its starting node, so
    // callers that need visibility check the ancestors themselves.
    if (needVisible && !n->isVisible()) return nullptr;
    const auto& ch = n->getChildren();
    // Relies on children being sorted by z order. With z orders -1, 0 and 2 the split is 1, and
    // the visit goes 2, 0, the node itself, then -1.
    size_t firstNonNegative = 0;
    while (firstNonNegative < ch.size() && ch[firstNonNegative]->getLocalZOrder() < 0) ++firstNonNegative;
    for (size_t i = ch.size(); i > firstNonNegative; --i)
        if (Node* hit = searchTopDown(ch[i - 1].get(), accept, needVisible)) return hit;
    if (accept(n)) return n;
    for (size_t i = firstNonNegative; i > 0; --i)
        if (Node* hit = searchTopDown(ch[i - 1].get(), accept, needVisible)) return hit;
    return nullptr;
}

std::function<bool(Node*)> pathMatcher(const std::string& path) {
    // Holds a reference to the path, so the matcher must not outlive the caller's string. Unnamed
    // nodes are refused because their name path equals that of their nearest named ancestor and
    // would match in its place.
    return [&path](Node* n) { return !n->getName().empty() && endsWithPath(nodeNamePath(n), path); };
}

}  // namespace

std::string nodeNamePath(const Node* node) {
    // Collected from the node upwards, then read backwards so that the outermost name comes first.
    std::vector<const std::string*> names;
    for (const Node* n = node; n; n = n->getParent())
        if (!n->getName().empty()) names.push_back(&n->getName());
    std::string out;
    for (size_t i = names.size(); i > 0; --i) {
        if (!out.empty()) out += '/';
        out += *names[i - 1];
    }
    return out;
}

bool isVisibleWithAncestors(const Node* node) {
    if (!node) return false;
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

Node* findNodeByPath(Node* root, const std::string& path) {
    if (!root || path.empty()) return nullptr;
    // The root's own ancestors count for visibility too.
    for (const Node* p = root->getParent(); p; p = p->getParent())
        if (!p->isVisible()) return nullptr;
    return searchTopDown(root, pathMatcher(path), true);
}

Node* findAnyNodeByPath(Node* root, const std::string& path) {
    if (!root || path.empty()) return nullptr;
    return searchTopDown(root, pathMatcher(path), false);
}

Node* findVisibleNode(Node* root, const std::function<bool(Node*)>& accept) {
    if (!root) return nullptr;
    for (const Node* p = root->getParent(); p; p = p->getParent())
        if (!p->isVisible()) return nullptr;
    return searchTopDown(root, accept, true);
}

Vec2 nodeWorldCenter(const Node* node) {
    if (!node) return {};
    return node->getWorldBoundingBox().center();
}

Harness::Harness(Size winSize, Renderer* renderer) {
    Director* d = Director::getInstance();
    d->reset();
    d->setWinSize(winSize);
    d->setRenderer(renderer);
    d->startAnimation();
}

Harness::~Harness() { Director::getInstance()->reset(); }

void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) {
        Director::getInstance()->stepFrame(kStep);
        ++frames_;
    }
}

void Harness::advance(double seconds) {
    // The negated comparison also refuses NaN. 0.5 s steps 30 frames, while 0.005 s rounds to
    // none.
    if (!(seconds > 0)) return;
    frames(static_cast<int>(std::lround(seconds * 60.0)));
}

void Harness::down(Vec2 world, int id) { Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(id, world); }
void Harness::move(Vec2 world, int id) { Director::getInstance()->getEventDispatcher()->dispatchTouchMoved(id, world); }
void Harness::up(Vec2 world, int id) { Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(id, world); }
void Harness::cancel(Vec2 world, int id) {
    Director::getInstance()->getEventDispatcher()->dispatchTouchCancelled(id, world);
}

void Harness::tap(Vec2 world) {
    down(world);
    frames(1);
    up(world);
    frames(1);
}

void Harness::drag(Vec2 from, Vec2 to, double seconds) {
    down(from);
    frames(1);
    // At least one step, so the division below is never by zero and a drag of no duration still
    // moves to its end. 0.1 s gives 6 moves, the last at t = 1, and 8 frames in all with those
    // after press and release.
    int n = std::max(1, static_cast<int>(std::lround(seconds * 60.0)));
    for (int i = 1; i <= n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n);
        move(from + (to - from) * t);
        frames(1);
    }
    up(to);
    frames(1);
}

Node* Harness::find(const std::string& path) const {
    return findNodeByPath(Director::getInstance()->getRunningScene(), path);
}

bool Harness::tapNode(const std::string& path) {
    Node* n = find(path);
    if (!n) return false;
    // The touch is aimed at a point, not at the node, so the dispatcher decides who receives it.
    tap(nodeWorldCenter(n));
    return true;
}

bool Harness::dragNode(const std::string& from, const std::string& to, double seconds) {
    Node* a = find(from);
    Node* b = find(to);
    // Both ends are resolved before the press: a target that appears or moves only during the drag
    // is not followed.
    if (!a || !b) return false;
    drag(nodeWorldCenter(a), nodeWorldCenter(b), seconds);
    return true;
}

void Harness::back() {
    auto* ev = Director::getInstance()->getEventDispatcher();
    ev->dispatchKey(KeyCode::Back, true);
    ev->dispatchKey(KeyCode::Back, false);
}

}  // namespace petal
