// CPU pictures: straight (unpremultiplied) RGBA, 8 bits a channel, rows stored from the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Memory.h"
#include "core/Ref.h"

namespace petal {

class Image : public Ref {
public:
    // Limits applied to every picture decoded from outside data (files or memory).
    static constexpr int kMaxDimension = 4096;
    static constexpr size_t kMaxInputBytes = 16u * 1024u * 1024u;
    // Largest side of a picture made in code.
    static constexpr int kMaxCreateDimension = 16384;

    // A transparent picture; null when a side is not within 1..kMaxCreateDimension.
    static RefPtr<Image> create(int w, int h);
    // Copies `len` bytes of straight RGBA pixels (w*h*4); null when the sizes disagree.
    static RefPtr<Image> createWithPixels(int w, int h, const uint8_t* rgba, size_t len);
    // Decodes a PNG or JPEG file found through FileUtils; null and one log line on failure.
    static RefPtr<Image> createFromFile(const std::string& path);
    // Decodes PNG or JPEG bytes; `what` names the data in the log line. Refuses pictures larger
    // than kMaxDimension a side and inputs larger than kMaxInputBytes without allocating them.
    static RefPtr<Image> createFromMemory(const uint8_t* data, size_t len, const char* what = "");
    // The same without any log line, for callers that report a failure themselves; safe to call
    // from several threads at once.
    static RefPtr<Image> decodeQuietly(const uint8_t* data, size_t len);

    // The size a PNG or JPEG header gives, read without decoding (the checks the decoder makes
    // first); false when the header is not understood. Thread-safe.
    static bool readSize(const uint8_t* data, size_t len, int& width, int& height);

    // Reloads this very object from a file; on failure the picture is left unchanged.
    bool initWithFile(const std::string& path);
    bool initWithMemory(const uint8_t* data, size_t len, const char* what = "");

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    uint8_t* getData() { return pixels_.data(); }
    const uint8_t* getData() const { return pixels_.data(); }
    size_t getDataLen() const { return pixels_.size(); }
    // Pixel (x, y) with y counted from the top row; no bounds check beyond an assert.
    const uint8_t* pixelAt(int x, int y) const { return pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4; }

    // A deep copy.
    RefPtr<Image> clone() const;
    // A copy no larger than maxSide a side, keeping the shape (each side at least 1 pixel): every
    // new pixel averages the block of old ones it covers, weighted by their alpha so transparent
    // pixels lend no colour. A picture that fits is cloned. Null for an empty picture or a
    // maxSide below 1. Thread-safe.
    RefPtr<Image> scaledToFit(int maxSide) const;

    bool saveToPNG(const std::string& path) const;
    // The picture as PNG bytes with alpha; empty on failure.
    std::vector<uint8_t> encodePNG() const;

    // Bumped by every change made through this class; textures use it to notice replacements.
    uint64_t getGeneration() const { return generation_; }

    Image() = default;  // use create()

private:
    // `what` null: no log line on failure.
    bool decode(const uint8_t* data, size_t len, const char* what);

    int width_ = 0;
    int height_ = 0;
    PixelBytes pixels_;
    uint64_t generation_ = 0;
};

}  // namespace petal
