// The renderer interface every node draws through, with two backends side by side:
// render/sdl/ (SDL's OpenGL renderers, software as last resort) and render/null/ (logic tests).
//
// Coordinates: every position handed to a renderer is in the pixels of the current target with
// the origin at its bottom-left corner and y pointing up (the world space of the scene graph when
// the target is the window). Texture coordinates are 0..1 from the top-left of the texture.
// Colours are straight (tint r, g, b and opacity a); the backend applies its own alpha convention
// (see docs/rendering.md).
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "render/Image.h"

namespace petal {

class Image;
class Texture;
struct DisplayList;
struct ListedDraw;

// Normal: "over" with the backend's alpha convention; Additive: added; Opaque: the colour replaces
// what lies below (what Normal gives for an opaque picture at full opacity, without reading it).
enum class BlendMode { Normal, Additive, Opaque };

struct TexVertex {
    Vec2 pos;
    Vec2 uv;
};

// One textured quad: corners in the order bottom-left, bottom-right, top-right, top-left.
struct Quad {
    TexVertex v[4];
    Color4F color{1, 1, 1, 1};
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // "opengl", "opengles2", "software" or "null".
    virtual const char* getName() const = 0;
    // Size of the window's drawing area in pixels.
    virtual Size getOutputSize() const = 0;

    // Starts a frame on the window: clears it to opaque black.
    virtual void beginFrame() = 0;
    // Ends the frame: runs the queued render steps (they see the finished frame), then presents.
    virtual void endFrame() = 0;

    // Draws quads with one texture (null: plain colour quads).
    virtual void drawQuads(Texture* texture, const Quad* quads, size_t count, BlendMode blend) = 0;
    void drawQuad(Texture* texture, const Quad& quad, BlendMode blend) { drawQuads(texture, &quad, 1, blend); }

    // Redirects drawing into a render target (Texture::Kind::Target) until popTarget. Nested
    // targets stack. Returns false (and draws nothing there) if the target cannot be used.
    virtual bool pushTarget(Texture* target) = 0;
    virtual void popTarget() = 0;
    // Size of the current target (the window when no target is pushed).
    virtual Size getTargetSize() const = 0;
    // Fills the current target with a colour (straight alpha), ignoring blending.
    virtual void clearTarget(const Color4F& color) = 0;

    // Limits drawing to a rectangle of the current target (same coordinates as positions),
    // intersected with the clip already in force. Pushing a target starts it unclipped; popping
    // it brings back the clip of the target below.
    virtual void pushClip(const Rect& rect) = 0;
    virtual void popClip() = 0;

    // The pixels of the current target: straight RGBA, rows from the top. Null on failure.
    virtual RefPtr<Image> readPixels() = 0;
    // The same pixels into rows `pitch` bytes apart from `dst` (at least 4 x the target's width, for
    // as many rows as it has), with nothing allocated for them. False on failure. (Defined here, so
    // that the class keeps no function of its own in Renderer.cpp that its table would need.)
    virtual bool readPixelsTo(uint8_t* dst, size_t pitch) {
        RefPtr<Image> img = readPixels();
        if (!img || !dst || pitch < size_t(img->getWidth()) * 4) return false;
        const size_t line = size_t(img->getWidth()) * 4;
        for (int y = 0; y < img->getHeight(); ++y) std::memcpy(dst + size_t(y) * pitch, img->getData() + size_t(y) * line, line);
        return true;
    }
    // The same pixels in the row order the backend holds them: `fromBottom` comes back true when
    // the row at dst is the bottom one (an OpenGL window, read with no flip and no conversion by
    // the way), false for rows from the top as readPixelsTo gives them.
    virtual bool readPixelsAsHeld(uint8_t* dst, size_t pitch, bool& fromBottom) {
        fromBottom = false;
        return readPixelsTo(dst, pitch);
    }
    // The pixels of a render target without making it current.
    RefPtr<Image> readTarget(Texture* target);

    // A step to run after the drawing of the next frame (e.g. writing a render target to a file).
    // Steps are run by whichever renderer ends the next frame, in the order they were queued.
    static void queueRenderStep(std::function<void(Renderer&)> step);
    static size_t pendingRenderSteps();
    // Discards queued steps (tests).
    static void clearRenderSteps();
    // Runs the queued steps now, without a frame (e.g. a headless run that draws no frames
    // unless a picture is needed). endFrame calls it.
    void runRenderSteps();

    // The part of the current target whose drawing can be seen, in its coordinates: all of it,
    // except while a scroll view records its content off the window (nodes that leave out what
    // lies far off the target, like long labels, ask this rather than the target's size).
    virtual Rect getVisibleArea() const {
        Size s = getTargetSize();
        return Rect(0, 0, s.width, s.height);
    }
    // The quads of a draw of `texture` cut to what can change pixels (a picture drawn with
    // blending, to its visible columns), as drawQuads would draw them; `count` is updated. The
    // result stays valid until the next call. By default the quads as they are.
    virtual const Quad* visibleQuads(Texture* texture, const Quad* quads, size_t& count, BlendMode blend) {
        return quads;
    }
    // Appends to `list.occluders` the rectangles of a `w` x `h` area (rows from the top) where its
    // draw `d` of `texture` (quads as they came) paints over whatever lies below, leaving out those
    // under `minArea` pixels; none by default.
    virtual void addOccluders(const ListedDraw& d, const Texture* texture, const Quad* quads, size_t count, int w,
                              int h, DisplayList& list, long minArea) const {}
    // Whether scroll views may keep their content in a render target of their own and composite
    // it (renderers that draw into targets and keep frames; not the null renderer).
    virtual bool keepsScrollContent() const { return false; }

    // True while the frame being drawn will not be shown (a headless run between pictures: the
    // render textures the game fills are drawn, the window is not). Off-screen work whose only use
    // is this frame's picture can be left out.
    virtual bool isFrameHidden() const { return false; }

    // Hands every queued drawing call to the driver and waits until they are done, so that it can
    // release the memory of textures deleted since (drivers may hold it until then). Frames do
    // this when they are shown; the director calls it after purging cached data, for hosts that
    // show no frame for a long time (a headless run).
    virtual void finish() {}

    // Number of frames ended so far.
    uint64_t getFrameCount() const { return frames_; }
    // Pixels filled so far by draws, clears and copies on any target, a pixel counted once for
    // every draw that covers it (the area of each quad within the target and its clip): what the
    // frames cost the rasteriser, for benchmarks. Zero for renderers that draw nothing.
    uint64_t getFilledPixels() const { return static_cast<uint64_t>(filled_ + 0.5); }

protected:
    uint64_t frames_ = 0;
    double filled_ = 0;
};

}  // namespace petal
