/*
 * Draws a node's subtree into an off-screen texture and shows that texture as separately scaled
 * tiles. On each visit the node draws plainly if it has no grid; otherwise it decides whether the
 * texture can be reused, redraws it if not, and emits one quad per visible tile. The grid size and
 * the row-by-row scale array change together, while contentValid_ records whether the copy may be
 * kept. The fade action sets up the grid when it starts and then writes the tile scales from its
 * progress.
 */
#include "render/GridNode.h"

#include <algorithm>
#include <cmath>

#include "core/ActionManager.h"
#include "core/Director.h"
#include "core/Log.h"
#include "render/Renderer.h"

namespace petal {

namespace {
// Exact comparison is intended: with a tolerance, a slow movement could leave the cached copy
// behind.
bool sameTransform(const AffineTransform& p, const AffineTransform& q) {
    return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.tx == q.tx && p.ty == q.ty;
}
}  // namespace

RefPtr<GridNode> GridNode::create() {
    auto g = makeRef<GridNode>();
    return g->init() ? g : nullptr;
}

// Setting a grid makes the tiles whole again even when the size is unchanged, so a partly faded
// node reappears.
void GridNode::setGrid(int cols, int rows) {
    if (cols <= 0 || rows <= 0) {
        clearGrid();
        return;
    }
    cols_ = cols;
    rows_ = rows;
    scales_.assign(size_t(cols) * size_t(rows), 1.0f);
    contentValid_ = false;
}

void GridNode::clearGrid() {
    cols_ = rows_ = 0;
    scales_.clear();
    target_ = nullptr;
    contentValid_ = false;
}

void GridNode::setContentCached(bool cached) {
    contentCached_ = cached;
    contentValid_ = false;
}

// Walks the tree with an explicit stack, starting at the children. The node's own actions are left
// out because a tile fade changes only scales, and counting it would defeat the cache.
bool GridNode::subtreeRunsActions() const {
    const ActionManager* actions = Director::getInstance()->getActionManager();
    std::vector<const Node*> pending;
    for (const auto& c : getChildren()) pending.push_back(c.get());
    while (!pending.empty()) {
        const Node* n = pending.back();
        pending.pop_back();
        if (actions->getNumberOfRunningActionsInTarget(n) > 0) return true;
        for (const auto& c : n->getChildren()) pending.push_back(c.get());
    }
    return false;
}

void GridNode::setTileScale(int col, int row, float scale) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
    // Row by row from the bottom: with 4 columns, column 2 of row 1 is element 6.
    scales_[size_t(row) * cols_ + col] = std::clamp(scale, 0.0f, 1.0f);
}

float GridNode::getTileScale(int col, int row) const {
    // Without a grid the subtree is drawn whole, hence 1; a tile outside an existing grid counts
    // as gone.
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return hasGrid() ? 0.0f : 1.0f;
    return scales_[size_t(row) * cols_ + col];
}

int GridNode::getVisibleTileCount() const {
    return int(std::count_if(scales_.begin(), scales_.end(), [](float s) { return s > 0; }));
}

// The grid and its scales survive, so a node that enters again shows the same tiles from a freshly
// drawn copy.
void GridNode::onExit() {
    target_ = nullptr;  // frees the off-screen copy while the node is out of the scene
    contentValid_ = false;
    Node::onExit();
}

void GridNode::visit(Renderer& r, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    if (!hasGrid()) {
        Node::visit(r, parentToWorld, parentFlags);
        return;
    }
    if (!isVisible() || getVisibleTileCount() == 0) return;
    // A copy drawn now would change from this frame on while an action runs in the subtree (the
    // action's last step comes in a frame where it no longer counts as running).
    bool animating = contentCached_ && subtreeRunsActions();
    // Nothing of this frame is shown: the copy is drawn on the next frame that is.
    if (r.isFrameHidden()) {
        // The action may end before the next shown frame and then go unnoticed, so the copy is
        // marked stale now.
        if (animating) contentValid_ = false;
        return;
    }
    Size area = r.getTargetSize();
    int w = int(area.width), h = int(area.height);
    if (w <= 0 || h <= 0) return;
    AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    bool redraw = !contentCached_ || !contentValid_ || !sameTransform(toWorld, contentTransform_);
    // A new texture has no content yet, so it needs drawing even when the cached state was valid.
    if (!target_ || target_->getWidth() != w || target_->getHeight() != h) {
        target_ = Texture::createTarget(w, h);
        redraw = true;
    }
    if (!target_) return;
    if (redraw) {
        if (!r.pushTarget(target_.get())) return;
        // Cleared to transparent so that whatever lies behind the node shows through where the
        // subtree draws nothing.
        r.clearTarget(Color4F{0, 0, 0, 0});
        Node::visit(r, parentToWorld, parentFlags);
        r.popTarget();
        // While an action runs the copy stays stale, which forces one more redraw after its last
        // step.
        contentValid_ = !animating;
        contentTransform_ = toWorld;
    }

    std::vector<Quad> quads;
    quads.reserve(scales_.size());
    float tw = area.width / float(cols_), th = area.height / float(rows_);
    for (int row = 0; row < rows_; ++row) {
        for (int col = 0; col < cols_; ++col) {
            float s = scales_[size_t(row) * cols_ + col];
            if (s <= 0) continue;
            float x0 = col * tw, y0 = row * th, x1 = x0 + tw, y1 = y0 + th;
            float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
            // The tile shrinks about its centre: 100 wide from x = 0 at scale 0.5 covers 25 to 75.
            float hx = tw * 0.5f * s, hy = th * 0.5f * s;
            const Vec2 pos[4] = {Vec2(cx - hx, cy - hy), Vec2(cx + hx, cy - hy), Vec2(cx + hx, cy + hy),
                                 Vec2(cx - hx, cy + hy)};
            // Texture coordinates span the full tile whatever its scale, so the picture shrinks
            // instead of being cropped. V is flipped because rows count from the bottom.
            const Vec2 uv[4] = {Vec2(x0 / area.width, 1 - y0 / area.height), Vec2(x1 / area.width, 1 - y0 / area.height),
                                Vec2(x1 / area.width, 1 - y1 / area.height), Vec2(x0 / area.width, 1 - y1 / area.height)};
            Quad q;
            for (int k = 0; k < 4; ++k) {
                q.v[k].pos = pos[k];
                q.v[k].uv = uv[k];
            }
            quads.push_back(q);
        }
    }
    r.drawQuads(target_.get(), quads.data(), quads.size(), BlendMode::Normal);
}

// ---- TileFadeOut ----

namespace {
// Share of the duration over which one tile shrinks; the starts are spread over the rest.
constexpr float kTileSpan = 0.4f;
}  // namespace

RefPtr<TileFadeOut> TileFadeOut::create(float duration, int cols, int rows) {
    auto a = makeRef<TileFadeOut>();
    return a->init(duration, cols, rows) ? a : nullptr;
}

// Refuses an empty grid, for which setGrid would clear the grid instead of setting one.
bool TileFadeOut::init(float duration, int cols, int rows) {
    if (cols <= 0 || rows <= 0) return false;
    cols_ = cols;
    rows_ = rows;
    return initWithDuration(duration);
}

RefPtr<Action> TileFadeOut::clone() const { return create(getDuration(), cols_, rows_); }

// The start is delayed by the distance from the top-right tile. In an 8 x 8 grid that tile shrinks
// from t = 0 to 0.4 and the bottom-left one from 0.6 to 1. Tile (0, 7) has d = 7/14 and starts at
// 0.3, so at t = 0.5 its scale is 0.5. A single tile has no distance and is gone at 0.4.
float TileFadeOut::tileScaleAt(int col, int row, int cols, int rows, float t) {
    int span = (cols - 1) + (rows - 1);
    float d = span > 0 ? float((cols - 1 - col) + (rows - 1 - row)) / float(span) : 0.0f;
    float start = d * (1.0f - kTileSpan);
    if (t >= 1.0f || t >= start + kTileSpan) return 0.0f;  // exactly gone at the end, whatever the rounding
    float k = std::clamp((t - start) / kTileSpan, 0.0f, 1.0f);
    return 1.0f - k;
}

void TileFadeOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A target of another type leaves this null, and update then does nothing.
    grid_ = dynamic_cast<GridNode*>(target);
    if (!grid_) {
        logWarn("render", "tile fade-out started on a node that is not a grid node; nothing happens");
        return;
    }
    grid_->setGrid(cols_, rows_);
}

void TileFadeOut::update(float t) {
    if (!grid_) return;
    // Restores the grid if it was cleared or resized while the action runs; otherwise the scales
    // would be written to the wrong tiles or ignored.
    if (grid_->getGridCols() != cols_ || grid_->getGridRows() != rows_) grid_->setGrid(cols_, rows_);
    // Scales depend on t alone, so skipped steps do no harm. At t = 1 no tile is visible and visit
    // stops drawing the subtree.
    for (int row = 0; row < rows_; ++row)
        for (int col = 0; col < cols_; ++col) grid_->setTileScale(col, row, tileScaleAt(col, row, cols_, rows_, t));
}

}  // namespace petal
