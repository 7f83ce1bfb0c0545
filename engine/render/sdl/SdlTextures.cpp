// The SDL renderer's textures: their GPU copies made, uploaded (whole or the rectangle an update
// changed, premultiplied on the way; a picture whose pixels are all alike as one texel) and let go.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "core/Log.h"
#include "render/Image.h"
#include "render/PictureAnalysis.h"
#include "render/PremultipliedAlpha.h"
#include "render/sdl/SdlRenderer.h"

namespace petal {

namespace {

const char* kTag = "renderer";

// Whether the straight RGBA picture has two pixels or more, all alike.
bool allPixelsAlike(const std::vector<uint8_t>& px) {
    if (px.size() < 8) return false;
    for (size_t i = 4; i < px.size(); i += 4)
        if (std::memcmp(px.data() + i, px.data(), 4) != 0) return false;
    return true;
}

size_t gpuBytes(int w, int h) { return size_t(w) * size_t(h) * 4; }

}  // namespace

void SdlRenderer::releaseTexture(Texture* texture, void* handle) {
    // Draws of this frame (and into the top target, or of it) that use it are drawn while its GPU
    // copy still exists.
    if (targetListUses(texture) || (!targets_.empty() && targets_.back() == texture)) flushTargetList();
    if (mode_ == WindowMode::Record && texture->backendSlot().listedFrame == frameSerial_) breakFrame();
    flushBatch();
    textures_.erase(texture);
    opaque_.forget(texture);
    // Another texture may come at this address: the shown list's draws of this one match nothing
    // any more (their pixels are damage in the next frame).
    shown_.forgetTexture(texture);
    if (texture == canvas_.get()) canvasStale_ = true;
    if (handle) {
        auto& slot = texture->backendSlot();
        textureBytes_ -= slot.singleTexel ? gpuBytes(1, 1) : gpuBytes(texture->getWidth(), texture->getHeight());
        if (texture->getKind() == Texture::Kind::Target) detachTarget(static_cast<SDL_Texture*>(handle));
        SDL_DestroyTexture(static_cast<SDL_Texture*>(handle));
    }
}

void SdlRenderer::detachTarget(SDL_Texture* tex) {
    // SDL's OpenGL renderer draws into a target through a framebuffer it keeps for every target
    // size, to which the target last drawn stays attached: deleting the texture would leave its
    // storage (8 MB at 1080 x 1920) to that attachment until another target of the size is drawn.
    if (!glFramebufferTexture2D_) return;
    SDL_Texture* current = SDL_GetRenderTarget(renderer_);
    if (current == tex) current = nullptr;
    // Going from one target to another, SDL resets the viewport and the clip: those of the target
    // in force are put back (the window's SDL keeps itself).
    SDL_Rect viewport{}, clip{};
    SDL_RenderGetViewport(renderer_, &viewport);
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    if (SDL_SetRenderTarget(renderer_, tex) != 0) return;
    constexpr unsigned kGlFramebuffer = 0x8D40, kGlColorAttachment0 = 0x8CE0, kGlTexture2D = 0x0DE1;
    glFramebufferTexture2D_(kGlFramebuffer, kGlColorAttachment0, kGlTexture2D, 0, 0);
    SDL_SetRenderTarget(renderer_, current);
    if (current) {
        SDL_RenderSetViewport(renderer_, &viewport);
        SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    }
}

SDL_Texture* SdlRenderer::prepare(Texture* texture, bool drawingInto) {
    auto& slot = texture->backendSlot();
    if (slot.owner && slot.owner != this) return nullptr;  // belongs to another renderer
    auto* sdlTex = static_cast<SDL_Texture*>(slot.handle);
    if (!sdlTex && !(sdlTex = createGpuCopy(texture))) return nullptr;
    if (slot.clearOnFirstUse && !drawingInto) clearNewTarget(texture);
    if (texture->getKind() == Texture::Kind::Picture && slot.uploadedVersion != texture->getVersion() &&
        !upload(texture, sdlTex))
        return nullptr;
    return static_cast<SDL_Texture*>(slot.handle);  // upload may have made it anew
}

SDL_Texture* SdlRenderer::createGpuCopy(Texture* texture) {
    auto& slot = texture->backendSlot();
    if (slot.createFailed) return nullptr;
    flushBatch();
    bool target = texture->getKind() == Texture::Kind::Target;
    bool single = !target && allPixelsAlike(texture->getPixels());
    SDL_Texture* sdlTex = makeSdlTexture(texture, target, single);
    if (!sdlTex) {
        slot.createFailed = true;
        return nullptr;
    }
    // A target with the window's rows is shown 1:1 (kept scroll content): sampled at its texels'
    // centres, nearest and linear filtering give the same pixels, nearest at less cost.
    SDL_SetTextureScaleMode(sdlTex, target && texture->hasWindowRows() ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    slot.owner = this;
    slot.handle = sdlTex;
    slot.uploadedVersion = 0;
    slot.singleTexel = single;
    textures_.insert(texture);
    if (target) {
        slot.clearOnFirstUse = true;
        slot.uploadedVersion = texture->getVersion();
        opaque_.forget(texture);
    }
    return sdlTex;
}

void SdlRenderer::clearNewTarget(Texture* target) {
    target->backendSlot().clearOnFirstUse = false;
    SDL_Texture* prev = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, static_cast<SDL_Texture*>(target->backendSlot().handle));
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    filled_ += double(target->getWidth()) * double(target->getHeight());
    SDL_SetRenderTarget(renderer_, prev);
}

SDL_Texture* SdlRenderer::makeSdlTexture(Texture* texture, bool target, bool singleTexel) {
    int w = singleTexel ? 1 : texture->getWidth(), h = singleTexel ? 1 : texture->getHeight();
    SDL_Texture* sdlTex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                            target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, w, h);
    if (!sdlTex) {
        logError(kTag, "cannot create a %d x %d texture: %s", w, h, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(sdlTex, SDL_ScaleModeLinear);
    textureBytes_ += gpuBytes(w, h);
    return sdlTex;
}

bool SdlRenderer::upload(Texture* texture, SDL_Texture* sdlTex) {
    auto& slot = texture->backendSlot();
    // Draws of this frame's list (and of a target's) show its old pixels.
    if (targetListUses(texture)) flushTargetList();
    if (mode_ == WindowMode::Record && slot.listedFrame == frameSerial_) breakFrame();
    flushBatch();  // queued draws of this texture show its old pixels
    // A texture that can make its pixels again hands them over: only the GPU copy stays.
    std::vector<uint8_t> taken = texture->takePixels();
    const auto& px = taken.empty() ? texture->getPixels() : taken;
    const int w = texture->getWidth(), h = texture->getHeight();
    if (px.size() != size_t(w) * size_t(h) * 4) return false;
    if (slot.singleTexel && !allPixelsAlike(px)) {
        // Its pixels differ now: the GPU copy becomes a whole one (the shown list's draws of the
        // single texel match nothing any more, as for a texture gone).
        SDL_Texture* whole = makeSdlTexture(texture, false, false);
        if (!whole) return false;
        shown_.forgetTexture(texture);
        SDL_DestroyTexture(sdlTex);
        textureBytes_ -= gpuBytes(1, 1);
        slot.handle = sdlTex = whole;
        slot.singleTexel = false;
        slot.uploadedVersion = 0;
    }
    findVisibleColumns(px.data(), w, h, slot);
    if (occlude_) opaque_.notePicture(texture, px.data(), w, h, slot.opaque);
    // Only what changed since the copy on the GPU, when that is known (all of a handed-over copy).
    Texture::TexelRect part{0, 0, w, h};
    if (!taken.empty() || slot.uploadedVersion == 0 || !texture->changedSince(slot.uploadedVersion, part))
        part = Texture::TexelRect{0, 0, w, h};
    slot.uploadedVersion = texture->getVersion();
    if (part.empty()) return true;
    if (slot.singleTexel) {  // (a picture still all alike)
        SDL_Rect one{0, 0, 1, 1};
        if (!premultiplied_) return SDL_UpdateTexture(sdlTex, &one, px.data(), 4) == 0;
        premultiplyRows(px.data(), 4, 1, 1, scratch_);
        return SDL_UpdateTexture(sdlTex, &one, scratch_.data(), 4) == 0;
    }
    const int pw = part.x1 - part.x0, ph = part.y1 - part.y0;
    const uint8_t* src = px.data() + (size_t(part.y0) * size_t(w) + size_t(part.x0)) * 4;
    int pitch = w * 4;
    if (!taken.empty() && premultiplied_) {
        premultiply(taken.data(), taken.data(), taken.size() / 4);  // in place: no copy kept
    } else if (premultiplied_) {
        premultiplyRows(src, pitch, pw, ph, scratch_);
        src = scratch_.data();
        pitch = pw * 4;
    }
    SDL_Rect rect{part.x0, part.y0, pw, ph};
    SDL_UpdateTexture(sdlTex, &rect, src, pitch);
    return true;
}

}  // namespace petal
