// Checks an art pack against the contract the game code relies on, and renders its layouts for
// review. Independent of the engine: layouts are read with nlohmann-json, pictures with cairo.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mivo::lint {

// One node of a layout file as written.
struct LNode {
    std::string kind = "node", name, picture, text, file, align = "left";
    int tag = -1, opacity = 255, z = 0;
    double pos[2] = {0, 0}, scale[2] = {1, 1}, rotation = 0, fontSize = 24, width = 0;
    std::optional<std::pair<double, double>> anchor, size;
    bool visible = true, flipX = false, flipY = false;
    unsigned char color[3] = {255, 255, 255}, textColor[3] = {0, 0, 0};
    std::vector<LNode> children;
    const LNode* parent = nullptr;
};

struct Layout {
    LNode root;
    bool hasTimeline = false;
    std::vector<std::string> trackTargets;
};

class Pack {
public:
    explicit Pack(std::string dir) : dir_(std::move(dir)) {}
    // The path a name resolves to (root first, then the search paths), or empty.
    std::string resolve(const std::string& name) const;
    // Loads a layout; on failure returns nothing and appends problem lines.
    std::optional<Layout> layout(const std::string& name, std::vector<std::string>& problems) const;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// A decoded picture (straight RGBA rows, top row first).
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};
std::optional<Picture> loadPicture(const std::string& path);

// Every problem of the pack, one line each; empty when the pack keeps the contract.
std::vector<std::string> lintPack(const std::string& dir);

// Whether every pixel of the picture's outermost rows and columns is fully transparent.
bool edgesClear(const Picture& p);
// Warnings that do not break the contract, one line each: tool, item and icon pictures, and the
// overlays laid on the face and the girl (by name, or as the layout nodes that show them), whose
// drawing reaches the picture's edge (it looks cut flat; a real pack may bleed on purpose).
std::vector<std::string> lintWarnings(const std::string& dir);

// Renders every layout of the pack, placed and scaled as the game loads it, into OUT as PNG
// files (plus a few whole screens made of several layouts). Returns problem lines.
std::vector<std::string> renderPack(const std::string& dir, const std::string& out, int w, int h);

// Content size of a node: its declared size, else its picture's size for sprites.
std::pair<double, double> contentSize(const Pack& pack, const LNode& n);

// Finds a node by name path: the first segment anywhere below `root` (breadth first), the
// following segments as direct children.
const LNode* findPath(const LNode& root, const std::string& path);

}  // namespace mivo::lint
