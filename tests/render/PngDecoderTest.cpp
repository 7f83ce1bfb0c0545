// The direct PNG decoder: pictures written by libpng with each row filter (and libpng's own choice
// per row), in RGB and RGBA, at widths that leave a pixel over, in one or many IDAT chunks, decode
// to the very pixels written; kinds it does not read, and damaged files, are left to the general
// decoder (which still reads the kinds).
#include <gtest/gtest.h>
#include <png.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csetjmp>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/Image.h"
#include "render/PngDecoder.h"

namespace petal {
namespace {

struct Written {
    std::vector<uint8_t> bytes;
};

// libpng hands over the file in pieces, so each call appends. The io pointer is the `Written` that
// `write` registers, and the cast here must match that type.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Written*>(png_get_io_ptr(png));
    out->bytes.insert(out->bytes.end(), data, data + n);
}
// A vector has nothing to flush, but passing null instead would make libpng use its default flush,
// which takes the io pointer for a FILE.
void noFlush(png_structp) {}

// The tests fill this by position, so the order of the fields matters; fields left out keep an
// 8-bit RGBA picture without filter, interlacing or key.
struct Kind {
    const char* name;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    int filters = PNG_FILTER_NONE;
    bool interlaced = false;
    bool colorKey = false;
    size_t compressionBuffer = 0;  // small: many IDAT chunks
};

int channelsOf(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_RGBA: return 4;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    default: return 1;  // grey, palette indices
    }
}

// Rows of the given kind (bitDepth / 8 bytes a sample): flat runs, ramps and noise.
std::vector<uint8_t> samples(std::mt19937& rng, int w, int h, int bytesPerPixel) {
    std::vector<uint8_t> px(size_t(w) * h * bytesPerPixel);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * bytesPerPixel; ++x) {
            uint8_t& v = px[(size_t(y) * w) * bytesPerPixel + x];
            // `x` counts bytes, so it is divided down to pixels first and all channels of a pixel
            // share a part. Parts are 7 pixels wide and 5 rows high, shifting by one each step:
            // with 4 bytes a pixel, x = 30 and y = 5 give (1 + 1) % 3 = 2, the flat 200.
            int part = (x / bytesPerPixel / 7 + y / 5) % 3;
            v = part == 0 ? uint8_t(rng()) : part == 1 ? uint8_t(x * 3 + y) : uint8_t(200);
        }
    return px;
}

// `px` must hold h rows of w * bytesPerPixel bytes without padding, and `bytesPerPixel` must agree
// with the kind's colour type and bit depth, since libpng reads the rows by the header alone.
Written write(const Kind& k, int w, int h, const std::vector<uint8_t>& px, int bytesPerPixel) {
    Written out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handlers were given, so libpng reports a failure by jumping back here. The test is
    // then marked failed and the caller gets an empty file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write " << k.name;
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, k.filters);
    // libpng emits an IDAT chunk whenever this buffer fills. At 100 bytes the larger noisy
    // pictures split into many chunks, while a 1 x 1 picture still fits in one.
    if (k.compressionBuffer) png_set_compression_buffer_size(png, k.compressionBuffer);
    png_set_IHDR(png, info, w, h, k.bitDepth, k.colorType, k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    std::vector<png_color> palette(256);
    // All 256 entries are filled because `samples` yields arbitrary bytes, and each of them must
    // be a valid palette index.
    for (int i = 0; i < 256; ++i) palette[i] = {png_byte(i), png_byte(255 - i), png_byte(i * 7)};
    if (k.colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), 256);
    // The key equals the flat value 200 that `samples` writes, so the colour-keyed picture really
    // contains pixels that match it.
    png_color_16 key{};
    key.red = 200;
    key.green = 200;
    key.blue = 200;
    if (k.colorKey) png_set_tRNS(png, info, nullptr, 0, &key);
    png_write_info(png, info);
    if (k.interlaced) png_set_interlace_handling(png);
    std::vector<png_bytep> rows(h);
    for (int y = 0; y < h; ++y) rows[y] = const_cast<png_bytep>(px.data() + size_t(y) * w * bytesPerPixel);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(PngDecoderTest, EveryFilterDecodesToThePixelsWritten) {
    if (!pngDirectDecoderAvailable()) GTEST_SKIP() << "built without libdeflate";
    const Kind kinds[] = {
        {"rgba none", PNG_COLOR_TYPE_RGBA, 8, PNG_FILTER_NONE},
        {"rgba sub", PNG_COLOR_TYPE_RGBA, 8, PNG_FILTER_SUB},
        {"rgba up", PNG_COLOR_TYPE_RGBA, 8, PNG_FILTER_UP},
        {"rgba average", PNG_COLOR_TYPE_RGBA, 8, PNG_FILTER_AVG},
        {"rgba paeth", PNG_COLOR_TYPE_RGBA, 8, PNG_FILTER_PAETH},
        {"rgba any", PNG_COLOR_TYPE_RGBA, 8, PNG_ALL_FILTERS},
        {"rgb sub", PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_SUB},
        {"rgb up", PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_UP},
        {"rgb average", PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_AVG},
        {"rgb paeth", PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_PAETH},
        {"rgb any", PNG_COLOR_TYPE_RGB, 8, PNG_ALL_FILTERS},
        {"rgba, many IDAT chunks", PNG_COLOR_TYPE_RGBA, 8, PNG_ALL_FILTERS, false, false, 100},
    };
    // A fixed seed gives the same pictures on every run, so a failure can be repeated.
    std::mt19937 rng(11);
    for (const Kind& k : kinds) {
        // 1 x 1 has no left or upper neighbour for a filter to use; the wider pictures exercise
        // both.
        for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 4}, std::pair{37, 21}, std::pair{256, 3}}) {
            const int bpp = channelsOf(k.colorType);
            auto px = samples(rng, w, h, bpp);
            Written file = write(k, w, h, px, bpp);
            int dw = 0, dh = 0;
            PixelBytes got;
            ASSERT_TRUE(decodePngDirect(file.bytes.data(), file.bytes.size(), dw, dh, got)) << k.name << " " << w;
            ASSERT_EQ(dw, w);
            ASSERT_EQ(dh, h);
            ASSERT_EQ(got.size(), size_t(w) * h * 4);
            // The output has four channels whatever the file had. For RGB, pixel 2 is read from
            // bytes 6 to 8 of `px` and compared with bytes 8 to 10 of `got`; byte 11 must be 255.
            for (size_t i = 0; i < size_t(w) * h; ++i)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(got[i * 4 + c], c < bpp ? px[i * bpp + c] : 255)
                        << k.name << " " << w << "x" << h << " pixel " << i << " channel " << c;
            // The picture loader takes the same path.
            auto img = Image::decodeQuietly(file.bytes.data(), file.bytes.size());
            ASSERT_TRUE(img);
            ASSERT_EQ(0, std::memcmp(img->getData(), got.data(), got.size())) << k.name;
        }
    }
}

// There is no skip here: the refusal and the general decoder's success are expected in a build
// without libdeflate as well.
TEST(PngDecoderTest, OtherKindsAreLeftToTheGeneralDecoder) {
    const Kind kinds[] = {
        {"palette", PNG_COLOR_TYPE_PALETTE, 8},
        {"grey", PNG_COLOR_TYPE_GRAY, 8},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"16 bits", PNG_COLOR_TYPE_RGBA, 16},
        {"interlaced", PNG_COLOR_TYPE_RGBA, 8, PNG_FILTER_NONE, true},
        {"colour key", PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_NONE, false, true},
    };
    std::mt19937 rng(12);
    const int w = 19, h = 9;
    for (const Kind& k : kinds) {
        // 16-bit RGBA gives 4 * 16 / 8 = 8 bytes a pixel, grey with alpha 2, and palette 1.
        const int bpp = channelsOf(k.colorType) * k.bitDepth / 8;
        auto px = samples(rng, w, h, bpp);
        Written file = write(k, w, h, px, bpp);
        int dw = 0, dh = 0;
        PixelBytes got;
        EXPECT_FALSE(decodePngDirect(file.bytes.data(), file.bytes.size(), dw, dh, got)) << k.name;
        // A refusal must also leave the output empty, not half filled.
        EXPECT_TRUE(got.empty()) << k.name;
        auto img = Image::decodeQuietly(file.bytes.data(), file.bytes.size());
        ASSERT_TRUE(img) << k.name;
        EXPECT_EQ(img->getWidth(), w);
        EXPECT_EQ(img->getHeight(), h);
    }
}

// The offset of a chunk's data in a PNG file (0 when there is none of that type).
size_t chunkData(const std::vector<uint8_t>& f, const char* type) {
    // Chunks start after the 8-byte signature. Each has a 4-byte length, a 4-byte type, its data
    // and a 4-byte CRC, so 12 bytes must remain for even an empty one. The first chunk, IHDR,
    // starts at 8 and its data at 16.
    for (size_t at = 8; at + 12 <= f.size();) {
        size_t n = (size_t(f[at]) << 24) | (size_t(f[at + 1]) << 16) | (size_t(f[at + 2]) << 8) | f[at + 3];
        if (std::memcmp(&f[at + 4], type, 4) == 0) return at + 8;
        at += 12 + n;
    }
    // Data never starts before offset 16, so 0 cannot be mistaken for a real result.
    return 0;
}

// The CRC-32 that PNG chunks carry, computed bit by bit. `0u - (c & 1)` is all ones when the low
// bit is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t crc32Of(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

TEST(PngDecoderTest, DamagedFilesAreRefused) {
    if (!pngDirectDecoderAvailable()) GTEST_SKIP() << "built without libdeflate";
    std::mt19937 rng(13);
    const int w = 40, h = 30;
    auto px = samples(rng, w, h, 4);
    const Written good = write({"rgba", PNG_COLOR_TYPE_RGBA, 8, PNG_ALL_FILTERS}, w, h, px, 4);
    int dw = 0, dh = 0;
    PixelBytes got;
    // The undamaged file must decode first, or the refusals below would prove nothing.
    ASSERT_TRUE(decodePngDirect(good.bytes.data(), good.bytes.size(), dw, dh, got));
    const size_t idat = chunkData(good.bytes, "IDAT"), ihdr = chunkData(good.bytes, "IHDR");
    ASSERT_GT(idat, 0u);
    // `at` counts only when `xorWith` is not zero, so the truncation entries leave both at 0.
    struct Damage {
        const char* name;
        size_t at;
        uint8_t xorWith;
        size_t keep;  // bytes kept (truncation), 0 for all
    };
    // `ihdr + 7` is the low byte of the height, turning 30 into 31 with the old CRC left in place.
    // The end chunk has no data, so dropping the last 12 bytes removes exactly that chunk.
    const Damage damages[] = {
        {"a byte of the image stream", idat + 20, 0x40, 0},
        {"the picture's height", ihdr + 7, 0x01, 0},
        {"cut inside the image stream", 0, 0, idat + 30},
        {"cut before the end chunk", 0, 0, good.bytes.size() - 12},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = good.bytes;
        if (d.keep) bad.resize(d.keep);
        if (d.xorWith) bad[d.at] ^= d.xorWith;
        PixelBytes none;
        EXPECT_FALSE(decodePngDirect(bad.data(), bad.size(), dw, dh, none)) << d.name;
        // The loader must refuse too: falling back to the general decoder may not rescue a damaged
        // file.
        EXPECT_FALSE(Image::decodeQuietly(bad.data(), bad.size())) << d.name;
    }
    // A stream one row short of the header's height, with every checksum right.
    const Written shorter = write({"rgba", PNG_COLOR_TYPE_RGBA, 8, PNG_ALL_FILTERS}, w, h - 1, px, 4);
    std::vector<uint8_t> bad = shorter.bytes;
    const size_t ihdrShort = chunkData(bad, "IHDR");
    // Only the low byte of the big-endian height changes, from 29 to 30, which is enough because
    // `h` is below 256.
    bad[ihdrShort + 7] = uint8_t(h);
    // The header's CRC made right again, so only the stream's length is wrong.
    png_save_uint_32(&bad[ihdrShort + 13], crc32Of(&bad[ihdrShort - 4], 17));
    PixelBytes none;
    EXPECT_FALSE(decodePngDirect(bad.data(), bad.size(), dw, dh, none)) << "a row short";
}

// A header claiming half a billion pixels a row over a stream of a few bytes: refused without
// taking the memory of a row (a child with 256 MB of address space decodes it and exits).
TEST(PngDecoderTest, AHeaderClaimingMoreThanItsStreamIsRefusedWithoutItsMemory) {
    if (!pngDirectDecoderAvailable()) GTEST_SKIP() << "built without libdeflate";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit";
#endif
#endif
    std::mt19937 rng(5);
    const int w = 8, h = 1;
    auto px = samples(rng, w, h, 4);
    std::vector<uint8_t> bad = write({"rgba", PNG_COLOR_TYPE_RGBA, 8, PNG_FILTER_NONE}, w, h, px, 4).bytes;
    const size_t ihdr = chunkData(bad, "IHDR");
    // At four bytes a pixel a row would need 2,000,000,000 bytes, far over the child's limit of
    // 268,435,456, so an attempt to allocate it cannot succeed.
    png_save_uint_32(&bad[ihdr], 500000000u);  // the width
    // IHDR holds 13 bytes of data with the CRC right after them. The CRC covers the 4-byte type as
    // well, hence 17 bytes from `ihdr - 4`. Without this the file could be refused for its
    // checksum instead of its size.
    png_save_uint_32(&bad[ihdr + 13], crc32Of(&bad[ihdr - 4], 17));
    // The limit is set in a child process so that it does not bind the tests that run afterwards.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {size_t(256) << 20, size_t(256) << 20};
        setrlimit(RLIMIT_AS, &limit);
        int dw = 0, dh = 0;
        PixelBytes none;
        bool decoded = true;
        // A failed allocation throws, and catching it here turns it into exit code 3 and keeps it
        // from unwinding into the test framework inside the child.
        try {
            decoded = decodePngDirect(bad.data(), bad.size(), dw, dh, none);
        } catch (...) {
            _exit(3);  // it asked for the row's memory
        }
        // `_exit` ends the child without running the exit handlers or flushing the output buffers
        // it copied from the parent.
        _exit(decoded ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only after a normal exit, so a child killed by a signal fails
    // here first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: it asked for the memory of a row; 2: it decoded";
}

}  // namespace
}  // namespace petal
