// The animation timeline of a layout file: key frames of position, scale, rotation and opacity for
// named nodes of one loaded tree. Playing it sets every track's property to its first key and then runs
// the segments between keys as actions on the target nodes, so pausing a node pauses its part of the
// animation and removing it stops it.
//
// A timeline belongs to the root it was loaded with (LayoutReader keeps it on that root); it holds no
// reference to the nodes and finds its targets by name path each time it plays.
#pragma once

#include <string>
#include <vector>

#include "core/Node.h"
#include "core/Ref.h"
#include "ui/LayoutDocument.h"

namespace petal {

class Timeline : public Ref {
public:
    static RefPtr<Timeline> create(TimelineDesc desc, Node* root);

    float getDuration() const { return desc_.duration; }
    const TimelineDesc& getDesc() const { return desc_; }
    Node* getRoot() const { return root_; }

    // Starts the animation from its first frame; a timeline already running starts over.
    void playOnce();
    // Stops the timeline's actions; properties stay where they are.
    void stop();

    // The first node, in file (child) order from `root`, whose name path ends with the names of `path`
    // (names joined by "/"; the root's own name comes first in a full path; unnamed nodes are left
    // out of name paths). Null if none.
    static Node* findTarget(Node* root, const std::string& path);

    // Tag of the actions a timeline runs on its targets.
    static constexpr int kActionTag = 0x71e1;

private:
    Timeline() = default;

    TimelineDesc desc_;
    Node* root_ = nullptr;  // not owned: the root owns this timeline
};

}  // namespace petal
