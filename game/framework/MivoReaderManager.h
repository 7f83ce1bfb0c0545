// The one way every layout file is loaded: read, scaled to the window and placed.
#pragma once

#include <string>

#include "core/Node.h"
#include "framework/ScreenFit.h"

enum ALIGNTYPE : int32_t {
    ALIGN_NONE = 1,
    ALIGN_CENTER = 2,
    ALIGN_LEFT_BOTTOM = 3,
    ALIGN_LEFT_TOP = 4,
    ALIGN_LEFT_CENTER = 5,
    ALIGN_CENTER_TOP = 6,
    ALIGN_RIGHT_BOTTOM = 7,
    ALIGN_RIGHT_TOP = 8,
    ALIGN_RIGHT_CENTER = 9,
    ALIGN_CENTER_BOTTOM = 10,
};

enum SCALETYPE : int32_t {
    SCALE_NONE = 1,
    SCALE_BIG = 2,
    SCALE_SMALL = 3,
    SCALE_FULL = 4,
    SCALE_FULL_X = 5,
    SCALE_FULL_Y = 6,
};

class MivoReaderManager {
public:
    // Loads the layout at `path` (drawn for w x h), scales and places it; not yet added anywhere.
    // A file that cannot be loaded (a packaging fault) gives null and one log line per path; callers
    // then build the view without that part.
    static petal::RefPtr<petal::Node> getNodeFromLayvo(const std::string& path, ALIGNTYPE align, SCALETYPE scale,
                                                       float w, float h);
    // The same for one of the named design sizes (kStageDesignSize, kDialogDesignSize).
    static petal::RefPtr<petal::Node> getNodeFromLayvo(const std::string& path, ALIGNTYPE align, SCALETYPE scale,
                                                       const petal::Size& design) {
        return getNodeFromLayvo(path, align, scale, design.width, design.height);
    }
    // Applies the scaling and placement steps to an already loaded node.
    static void fitNode(petal::Node* node, ALIGNTYPE align, SCALETYPE scale, float w, float h);
    // Tests only: forget which paths have been reported.
    static void resetReported();
};
