/*
 * Turns a point in the scene into a node and a script path. tapPathAt gives a path only when
 * lookups by path and by centre both lead back to the node, while nodeNameAt settles for a larger
 * node or the full path.
 */
#include "NodeProbe.h"

#include "core/Node.h"
#include "harness/Harness.h"

namespace mivo {

using namespace petal;

Node* namedNodeAt(Node* scene, Vec2 world, Size frame, bool small) {
    float limit = frame.width * frame.height / 4;
    return findVisibleNode(scene, [&](Node* n) {
        if (n->getName().empty()) return false;
        Rect box = n->getWorldBoundingBox();
        if (box.size.width <= 0 || box.size.height <= 0 || !box.containsPoint(world)) return false;
        return !small || box.size.width * box.size.height < limit;
    });
}

std::string shortestNodePath(Node* scene, Node* node) {
    std::string full = nodeNamePath(node);
    // Grows the tail from the right, one name at a time: for "a/b/c" it tries "c", then "b/c",
    // then the whole path.
    for (size_t at = full.size(); at != std::string::npos && at > 0;) {
        size_t slash = full.rfind('/', at - 1);
        std::string tail = slash == std::string::npos ? full : full.substr(slash + 1);
        if (findNodeByPath(scene, tail) == node) return tail;
        if (slash == std::string::npos) break;
        at = slash;
    }
    return "";
}

std::string tapPathAt(Node* scene, Vec2 world, Size frame) {
    Node* node = namedNodeAt(scene, world, frame, true);
    if (!node) return "";
    Vec2 c = nodeWorldCenter(node);
    if (c.x < 0 || c.y < 0 || c.x >= frame.width || c.y >= frame.height) return "";
    // Another node may cover the centre without covering the pressed point, and a tap there would
    // then hit that node.
    if (namedNodeAt(scene, c, frame, true) != node) return "";
    return shortestNodePath(scene, node);
}

std::string nodeNameAt(Node* scene, Vec2 world, Size frame) {
    Node* node = namedNodeAt(scene, world, frame, true);
    if (!node) node = namedNodeAt(scene, world, frame, false);
    if (!node) return "";
    std::string path = shortestNodePath(scene, node);
    return path.empty() ? nodeNamePath(node) : path;
}

}  // namespace mivo
