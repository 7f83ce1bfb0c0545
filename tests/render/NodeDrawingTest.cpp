// Drawing order of the scene graph: a child that covers everything below it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Node.h"
#include "render/null/NullRenderer.h"

namespace petal {
namespace {
// Records which nodes were drawn.
class DrawnNode : public Node {
public:
    // The node keeps only a bare pointer to `log`, so the log must outlive each drawing of the
    // node. `log_` is null until it is set here, and `draw` uses it unchecked.
    static RefPtr<DrawnNode> make(std::vector<std::string>* log, const std::string& name) {
        auto n = makeRef<DrawnNode>();
        n->init();
        n->setName(name);
        n->log_ = log;
        return n;
    }
    void draw(Renderer&, const AffineTransform&) override { log_->push_back(getName()); }

private:
    std::vector<std::string>* log_ = nullptr;
};

TEST(NodeDrawing, ACoveringChildHidesOnlyTheDrawingBelowIt) {
    struct Case {
        const char* what;
        int coverZ;
        bool coverVisible;
        std::vector<std::string> drawn;
    } cases[] = {
        {"cover above the parent", 0, true, {"cover", "top"}},
        {"cover below the parent", -1, true, {"cover", "parent", "below", "top"}},
        {"hidden cover", 0, false, {"under", "parent", "below", "top"}},
    };
    // Each case builds a fresh scene and log. With the cover at -1, only "under" at -2 lies before
    // it, so that one name drops out and the parent still draws.
    for (const Case& c : cases) {
        std::vector<std::string> log;
        auto parent = DrawnNode::make(&log, "parent");
        // The temporary RefPtr ends with this statement, so the test relies on the parent to keep
        // the child alive until `visit`.
        parent->addChild(DrawnNode::make(&log, "under").get(), -2);
        parent->addChild(DrawnNode::make(&log, "below").get(), 0);
        auto cover = DrawnNode::make(&log, "cover");
        cover->setCoversBelow(true);
        cover->setVisible(c.coverVisible);
        // In the cases with z 0 the cover ties with "below". Adding it afterwards puts it later in
        // the order, so "below" is hidden too.
        parent->addChild(cover.get(), c.coverZ);
        parent->addChild(DrawnNode::make(&log, "top").get(), 1);
        auto r = createNullRenderer();
        parent->visit(*r, AffineTransform::identity(), 0);
        EXPECT_EQ(log, c.drawn) << c.what;
        // Only the drawing: the covered nodes stay visible.
        EXPECT_TRUE(parent->getChildByName("below")->isVisible()) << c.what;
    }
}
}  // namespace
}  // namespace petal
