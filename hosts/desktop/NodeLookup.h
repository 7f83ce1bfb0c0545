// Finding nodes by name path for scenario scripts: a node's name path is the names of its
// ancestors and its own, joined by "/"; a script's PATH matches a node whose name path ends with
// PATH (whole names only). Nodes are searched in drawing order from the top.
#pragma once

#include <string>
#include <vector>

#include "core/Node.h"

namespace mivo {

// Every node under (and including) root whose name path ends with path, topmost first.
std::vector<petal::Node*> findNodesByPath(petal::Node* root, const std::string& path);
// The node and all its ancestors are visible.
bool isVisibleWithAncestors(const petal::Node* node);
// The first visible (with all ancestors) match, topmost first; null if none.
petal::Node* findVisibleNodeByPath(petal::Node* root, const std::string& path);
// Centre of the node's bounding box in world space (y up).
petal::Vec2 worldCentre(const petal::Node* node);

}  // namespace mivo
