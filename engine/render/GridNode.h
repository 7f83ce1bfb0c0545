// A node on which tile grid effects run: while a grid is set, the node's subtree is drawn
// off-screen and shown as a grid of tiles over the current target (the window), each tile
// scaled about its centre. TileFadeOut shrinks the tiles away from one corner to the other.
// On frames that are not shown (Renderer::isFrameHidden) the off-screen copy is not drawn.
#pragma once

#include <vector>

#include "core/Action.h"
#include "core/Node.h"
#include "render/Texture.h"

namespace petal {

class GridNode : public Node {
public:
    static RefPtr<GridNode> create();

    // Starts showing the subtree through a cols x rows grid, every tile whole.
    void setGrid(int cols, int rows);
    // Back to plain drawing.
    void clearGrid();
    bool hasGrid() const { return cols_ > 0; }
    int getGridCols() const { return cols_; }
    int getGridRows() const { return rows_; }

    // Tile (col, row), col from the left, row from the bottom; scale 1 whole, 0 gone.
    void setTileScale(int col, int row, float scale);
    float getTileScale(int col, int row) const;
    int getVisibleTileCount() const;

    // Keeps the off-screen copy of the subtree from one shown frame to the next instead of drawing
    // the subtree again every frame: it is drawn again when the grid is set, when the node moves or
    // the target changes size, after invalidateContent(), and after any frame in which a node of the
    // subtree (not the grid node itself) ran an action. For content that changes in other ways,
    // call invalidateContent(). Off by default.
    void setContentCached(bool cached);
    bool isContentCached() const { return contentCached_; }
    void invalidateContent() { contentValid_ = false; }

    void visit(Renderer& r, const AffineTransform& parentToWorld, uint32_t parentFlags) override;
    void onExit() override;

private:
    int cols_ = 0, rows_ = 0;
    std::vector<float> scales_;
    bool subtreeRunsActions() const;

    RefPtr<Texture> target_;
    bool contentCached_ = false;
    bool contentValid_ = false;
    AffineTransform contentTransform_;  // the node's world transform when the copy was drawn
};

// Shrinks the tiles of a GridNode's cols x rows grid to nothing, starting at the top-right tile
// and ending at the bottom-left one; every tile is gone when the duration has passed. The grid
// stays (all tiles hidden) after the action; remove the node or call clearGrid().
class TileFadeOut : public ActionInterval {
public:
    static RefPtr<TileFadeOut> create(float duration, int cols, int rows);
    bool init(float duration, int cols, int rows);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

    // Scale of tile (col, row) at progress t in [0, 1].
    static float tileScaleAt(int col, int row, int cols, int rows, float t);

private:
    int cols_ = 8, rows_ = 8;
    GridNode* grid_ = nullptr;
};

}  // namespace petal
