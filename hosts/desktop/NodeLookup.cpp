/*
 * Finds nodes by the tail of their name path and picks the topmost one that can be seen. The path
 * is split into names once, the tree is walked from the top of the drawing order, and each node is
 * tested by climbing its parents. The visibility check runs afterwards on the matches, so hidden
 * nodes are still found by the plain search.
 */
#include "NodeLookup.h"

namespace mivo {

using petal::Node;

namespace {

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

bool pathEndsWith(const Node* node, const std::vector<std::string>& parts) {
    // Compares from the last name upwards: for "box/ok" the node must be named ok and its parent
    // box. Running out of parents first is a mismatch. The climb may go above the search root.
    for (size_t i = parts.size(); i-- > 0;) {
        if (!node || node->getName() != parts[i]) return false;
        node = node->getParent();
    }
    return true;
}

// Reverse drawing order: children with z >= 0 (last drawn first), the node, children with z < 0.
void collectTopDown(Node* node, const std::vector<std::string>& parts, std::vector<Node*>& out) {
    const auto& children = node->getChildren();
    for (size_t i = children.size(); i-- > 0;)
        if (children[i]->getLocalZOrder() >= 0) collectTopDown(children[i].get(), parts, out);
    if (pathEndsWith(node, parts)) out.push_back(node);
    for (size_t i = children.size(); i-- > 0;)
        if (children[i]->getLocalZOrder() < 0) collectTopDown(children[i].get(), parts, out);
}

}  // namespace

std::vector<Node*> findNodesByPath(Node* root, const std::string& path) {
    std::vector<Node*> out;
    if (!root || path.empty()) return out;
    collectTopDown(root, splitPath(path), out);
    return out;
}

bool isVisibleWithAncestors(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

Node* findVisibleNodeByPath(Node* root, const std::string& path) {
    // Matches come topmost first, so the first visible one is the answer.
    for (Node* n : findNodesByPath(root, path))
        if (isVisibleWithAncestors(n)) return n;
    return nullptr;
}

petal::Vec2 worldCentre(const Node* node) { return node->getWorldBoundingBox().center(); }

}  // namespace mivo
