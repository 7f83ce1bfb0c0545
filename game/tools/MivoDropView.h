// The base of every tool tray: the mechanics of dragging a tool out of the tray. Picking a tool up
// puts a free-floating copy of it on the effects layer (tag 10000) that follows the finger; the
// standard ending flies the copy back to the tool's place, removes it and shows the tool and its
// shadows again. The trays derived from ToolView turn touches into these calls.
//
// Layout contract: the UI node has a child "tool" whose children are the pages; the children of a
// page are its tools and their shadows ("yingzi", tagged like the tool they belong to).
#pragma once

#include <string>

#include "framework/MivoBaseView.h"
#include "render/Sprite.h"

class MivoDropView : public MivoBaseView {
public:
    // Tag of the dragged copy on the effects layer.
    static constexpr int kDropTag = 10000;

    // Called when a drag ends while a copy exists; trays that drag tools fly the copy home here.
    virtual void onDropEndCallBack(petal::Touch* touch);
    virtual petal::Node* getDropNode() const { return dropNode; }
    virtual void setDropNode(petal::Node* node) { dropNode = node; }
    // The dragged copy, or null when there is none (also once the effects layer has dropped it).
    virtual petal::Sprite* getDropingView() const;
    virtual void setDropingView(petal::Sprite* sprite);

    // Makes the copy over the drop node: from the picture `name`, or from the drop node's own
    // texture when `name` is empty. `keepVisible` leaves the tray tool and its shadows shown.
    void onDropBegin(petal::Touch* touch, const std::string& name, bool keepVisible);
    // Puts the copy's anchor under the finger.
    void onDropMove(petal::Touch* touch);
    // Hands the end of the drag to onDropEndCallBack (only while a copy exists).
    void onDropEnd(petal::Touch* touch);
    // Flies the copy back onto the tray tool in 0.5 s, then onRemoveDropView(true). With
    // `stayHidden` false the tray tool shows again at once.
    void onDropEndViewFlyEffect(bool stayHidden);
    // Ends the drag: removes the copy; `show` shows the tray tool and its shadows again, false
    // hides the tray tool and leaves the shadows alone.
    void onRemoveDropView(bool show);

    // A tray that leaves the scene takes its copy with it (the copy's fly-home step calls back
    // into the tray).
    void onExit() override;

protected:
    // Shows or hides every "yingzi" of every page whose tag equals the tag of `node`.
    void setShadowsVisible(petal::Node* node, bool visible);
    // Position of the drop node in the space of the effects layer.
    petal::Vec2 dropNodeInEffectSpace() const;
    // Removes the copy from the effects layer and forgets it.
    void removeCopy();

    petal::Node* dropNode = nullptr;
    // Held here as well as by the effects layer, so that a copy the layer has already dropped
    // (every scene switch clears it) is recognised as gone instead of reached through a stale
    // pointer.
    petal::RefPtr<petal::Sprite> dropingView;
};
