// What a finger lands on, for a recording: the named node under a point and the shortest name
// path by which a script's tap-node finds that same node again.
#pragma once

#include <string>

#include "core/Math.h"

namespace petal {
class Node;
}

namespace mivo {

// The first visible named node, in drawing order from the top, whose bounding box holds `world`;
// with `small`, only nodes covering less than a quarter of the game's frame count (a button, a
// tool, a cell; not a background or a whole panel).
petal::Node* namedNodeAt(petal::Node* scene, petal::Vec2 world, petal::Size frame, bool small);

// The shortest tail of the node's name path (whole names) that findNodeByPath resolves to the
// node itself; "" when none does (an earlier node of the same name hides it).
std::string shortestNodePath(petal::Node* scene, petal::Node* node);

// The tap-node path for a press at `world`: the small named node there, when a tap at its centre
// (what tap-node does) lands on it too; "" otherwise (the press is written as a point).
std::string tapPathAt(petal::Node* scene, petal::Vec2 world, petal::Size frame);

// The name of what lies under `world`, for a comment ("" when nothing named does).
std::string nodeNameAt(petal::Node* scene, petal::Vec2 world, petal::Size frame);

}  // namespace mivo
