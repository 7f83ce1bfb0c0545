// Textures: pictures ready for drawing. A texture keeps its pixels on the CPU side and is
// uploaded lazily by whichever renderer backend draws it, so textures can be made, updated and
// measured with no renderer at all. A texture that knows where to get its pixels again (a picture
// file) lets the backend drop the CPU copy once the GPU has it, and gets them back when they are
// asked for. Render targets are textures whose pixels live only on the GPU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "render/PixelRect.h"

#include "core/Math.h"
#include "core/Ref.h"

namespace petal {

class Image;

class Texture : public Ref {
public:
    enum class Kind { Picture, Target };

    // A texture showing a copy of the picture; null for an empty picture.
    static RefPtr<Texture> create(const Image& image);
    static RefPtr<Texture> create(const RefPtr<Image>& image) { return image ? create(*image) : nullptr; }
    // An off-screen drawing target of w x h pixels, transparent at first. With `windowRows` its rows
    // are kept bottom first, as the window's: drawing into it gives the pixels drawing on the window
    // gives, to the rounding (a scroll view's kept content), and texture coordinate v = 0 is its
    // bottom row; backends that cannot keep that make an ordinary target.
    static RefPtr<Texture> createTarget(int w, int h, bool windowRows = false);
    bool hasWindowRows() const { return windowRows_; }

    // Replaces the pixels in place; the picture must have the texture's size. Targets refuse.
    // The rectangle that changed is noted: backends upload and redraw only that. A picture equal
    // to the one held changes nothing (the version stays).
    bool update(const Image& image);
    // The texels that changed from `version` to now, [x0, x1) x [y0, y1) from the top-left
    // (empty when none did); false when that is not known (too many updates ago).
    struct TexelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    bool changedSince(uint64_t version, TexelRect& rect) const;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    Size getContentSize() const { return Size{float(width_), float(height_)}; }
    Kind getKind() const { return kind_; }

    // Straight RGBA pixels, rows from the top (empty for targets). A dropped CPU copy is made
    // again from the pixel source first; empty when that fails (logged once).
    const std::vector<uint8_t>& getPixels() const;

    // Where the pixels can be had again: a function giving the very picture this texture shows
    // (null when it cannot). With a source, a backend may drop the CPU copy after its upload.
    // update() forgets the source (the pixels are no longer the source's), as does a failed restore.
    using PixelSource = std::function<RefPtr<Image>()>;
    void setPixelSource(PixelSource source) { source_ = std::move(source); }
    bool hasPixelSource() const { return bool(source_); }
    // Whether the CPU copy is at hand (false once dropped, until getPixels() makes it again).
    bool hasPixels() const { return !pixels_.empty(); }
    // For backends: hands over the CPU copy (made again from the source if it was dropped) when it
    // can be made again, leaving the texture without one; empty (and the copy kept) otherwise, or
    // when the source fails.
    std::vector<uint8_t> takePixels();
    // Bumped by every update; a backend re-uploads when its copy is older.
    uint64_t getVersion() const { return version_; }

    // The backend that holds a GPU copy of this texture. Only render backends use this.
    class BackendOwner {
    public:
        virtual void releaseTexture(Texture* texture, void* handle) = 0;

    protected:
        ~BackendOwner() = default;
    };
    struct BackendSlot {
        BackendOwner* owner = nullptr;
        void* handle = nullptr;
        uint64_t uploadedVersion = 0;
        bool createFailed = false;  // the backend could not make a GPU copy (logged once, not retried)
        bool opaque = false;        // every pixel of the uploaded picture has alpha 255
        bool singleTexel = false;   // the GPU copy is one texel: the picture's pixels are all alike
        // A target made but not yet cleared to transparent: cleared as its first drawing into it
        // starts (where what is drawn over all of it hides the clear) or before any other use.
        bool clearOnFirstUse = false;
        uint64_t drawnInto = 0;     // a target: bumped whenever it is drawn into or cleared
        // A target: the texels (from the top-left) the draws into it changed, a run of them a frame:
        // drawnInto went from first - 1 to last in frame `frame`. The last few runs, oldest first.
        struct TargetChange {
            uint64_t first, last, frame;
            std::vector<PixelRect> rects;  // a few, joined where they overlap
        };
        std::vector<TargetChange> targetChanges;
        uint64_t listedFrame = 0;   // the frame whose window draws last used this texture
        // Where drawing the uploaded picture can change a pixel, band by band of bandRows texel
        // rows from the top: the columns [first, second) of the band. A sample point in a band
        // outside them filters only fully transparent texels. Empty when that is the whole picture.
        int bandRows = 0;
        std::vector<std::pair<int, int>> bandColumns;
    };
    BackendSlot& backendSlot() { return slot_; }

    Texture() = default;  // use create()
    ~Texture() override;

private:
    Kind kind_ = Kind::Picture;
    bool windowRows_ = false;
    int width_ = 0;
    int height_ = 0;
    mutable std::vector<uint8_t> pixels_;  // empty for targets and while dropped
    mutable PixelSource source_;
    uint64_t version_ = 1;
    struct Change {
        uint64_t version;
        TexelRect rect;
    };
    std::vector<Change> changes_;  // the last few updates, oldest first
    BackendSlot slot_;
};

}  // namespace petal
