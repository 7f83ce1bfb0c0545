// The content of a vertical scroll view kept in a render target of its own (docs/rendering.md,
// "Scroll views"): each frame the content's draws are recorded and compared with the last frame's,
// rows that come into view and parts that changed are drawn again into the target (a ring of rows,
// ScrollRing), and the target is composited onto the window. A ScrollView holds one and draws its
// container through it where it can; the target's memory goes with drop().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/Math.h"
#include "render/PixelRect.h"

namespace petal {

class Node;
class Renderer;
enum class BlendMode;

class KeptScrollContent {
public:
    KeptScrollContent();
    ~KeptScrollContent();
    KeptScrollContent(const KeptScrollContent&) = delete;
    KeptScrollContent& operator=(const KeptScrollContent&) = delete;

    // Draws `container`, the only child of a vertical view of `viewSize` at `toWorld` (`keepable`:
    // the view asks for its content kept and holds nothing but the container), through the target,
    // with `margin` of the view's height kept beyond it; false when it is to be drawn the usual way.
    bool visit(Renderer& r, bool keepable, Node* container, Size viewSize, float margin,
               const AffineTransform& toWorld, uint32_t flags);
    // Lets the target and all that is known of its rows go.
    void drop();

    // Bytes of the target (0 while there is none).
    size_t bytes() const;

private:
    struct State;
    struct Frame;

    // A frame's steps, in order; each but the last says whether the frame goes on through the target.
    bool placeOnWindow(Frame& f);
    bool placeInRecord(Frame& f);
    void placeTop(Frame& f);
    bool keepTarget(Frame& f);
    bool worthKeeping(Frame& f);
    bool recordAndDiff(Frame& f);
    bool redrawRows(Frame& f);
    void clearRect(Frame& f, const PixelRect& rect, int base);
    void replayRect(Frame& f, const PixelRect& rect, int base);
    void composite(Frame& f);
    void compositePieces(Frame& f, size_t from, size_t to, BlendMode blend);

    std::unique_ptr<State> state_;
};

}  // namespace petal
