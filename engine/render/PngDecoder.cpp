#include "render/PngDecoder.h"

#include <cstring>
#include <vector>

#if PETAL_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace petal {

#if PETAL_HAVE_LIBDEFLATE

namespace {

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline uint8_t paeth(int a, int b, int c) {
    int pa = b - c, pb = a - c;
    int pc = pa + pb;
    pa = pa < 0 ? -pa : pa;
    pb = pb < 0 ? -pb : pb;
    pc = pc < 0 ? -pc : pc;
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// One row's filter undone: `in` (n bytes after the filter byte) into `out`, which is `in` or lies
// before it (rows are packed closer in place), `prior` the row above as decoded (zeros for the
// first). bpp: bytes a pixel.
void unfilterScalar(int type, const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t n, size_t bpp) {
    switch (type) {
    case 0:
        std::memmove(out, in, n);
        break;
    case 1:
        for (size_t i = 0; i < bpp; ++i) out[i] = in[i];
        for (size_t i = bpp; i < n; ++i) out[i] = uint8_t(in[i] + out[i - bpp]);
        break;
    case 2:
        for (size_t i = 0; i < n; ++i) out[i] = uint8_t(in[i] + prior[i]);
        break;
    case 3:
        for (size_t i = 0; i < bpp; ++i) out[i] = uint8_t(in[i] + (prior[i] >> 1));
        for (size_t i = bpp; i < n; ++i) out[i] = uint8_t(in[i] + ((out[i - bpp] + prior[i]) >> 1));
        break;
    case 4:
        for (size_t i = 0; i < bpp; ++i) out[i] = uint8_t(in[i] + prior[i]);
        for (size_t i = bpp; i < n; ++i) out[i] = uint8_t(in[i] + paeth(out[i - bpp], prior[i], prior[i - bpp]));
        break;
    }
}

#if defined(__SSE2__)
inline __m128i load4(const uint8_t* p) {
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
inline void store4(uint8_t* p, __m128i v) {
    int x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}

// Four bytes a pixel, a pixel at a time: the filters that depend on the pixel to the left.
void unfilter4(int type, const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero;
    switch (type) {
    case 1:
        for (size_t i = 0; i < n; i += 4) {
            a = _mm_add_epi8(load4(in + i), a);
            store4(out + i, a);
        }
        break;
    case 3: {
        const __m128i one = _mm_set1_epi8(1);
        for (size_t i = 0; i < n; i += 4) {
            __m128i b = load4(prior + i);
            // floor((a + b) / 2): the rounded-up mean less the bit it rounded.
            __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
            a = _mm_add_epi8(load4(in + i), avg);
            store4(out + i, a);
        }
        break;
    }
    case 4: {
        __m128i c = zero;  // the pixel above-left, in 16-bit lanes
        __m128i a16 = zero;
        for (size_t i = 0; i < n; i += 4) {
            __m128i b = _mm_unpacklo_epi8(load4(prior + i), zero);
            __m128i pa = _mm_sub_epi16(b, c);     // p - a
            __m128i pb = _mm_sub_epi16(a16, c);   // p - b
            __m128i pc = _mm_add_epi16(pa, pb);   // p - c
            pa = _mm_max_epi16(pa, _mm_sub_epi16(zero, pa));
            pb = _mm_max_epi16(pb, _mm_sub_epi16(zero, pb));
            pc = _mm_max_epi16(pc, _mm_sub_epi16(zero, pc));
            // a where pa <= pb and pa <= pc, else b where pb <= pc, else c.
            __m128i useC = _mm_cmpgt_epi16(pb, pc);
            __m128i bc = _mm_or_si128(_mm_and_si128(useC, c), _mm_andnot_si128(useC, b));
            __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
            __m128i pred = _mm_or_si128(_mm_and_si128(notA, bc), _mm_andnot_si128(notA, a16));
            __m128i x = _mm_add_epi8(load4(in + i), _mm_packus_epi16(pred, pred));
            store4(out + i, x);
            a16 = _mm_unpacklo_epi8(x, zero);
            c = b;
        }
        break;
    }
    default:
        unfilterScalar(type, in, out, prior, n, 4);
    }
}
#endif

void unfilter(int type, const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t n, size_t bpp) {
#if defined(__SSE2__)
    if (bpp == 4 && type != 0 && type != 2) return unfilter4(type, in, out, prior, n);
#endif
    unfilterScalar(type, in, out, prior, n, bpp);
}

libdeflate_decompressor* decompressor() {
    // One a thread (pictures are decoded on several at once), made on first use.
    struct Holder {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        ~Holder() {
            if (d) libdeflate_free_decompressor(d);
        }
    };
    thread_local Holder holder;
    return holder.d;
}

}  // namespace

bool pngDirectDecoderAvailable() { return true; }

bool decodePngDirect(const uint8_t* data, size_t len, int& width, int& height, PixelBytes& pixels) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (!data || len < 8 + 25 || std::memcmp(data, kSignature, 8) != 0) return false;
    uint32_t w = 0, h = 0;
    int channels = 0;
    // The image stream: the one IDAT chunk's data where it is one, else the chunks joined.
    const uint8_t* stream = nullptr;
    size_t streamBytes = 0;
    std::vector<uint8_t> joined;
    int idats = 0;
    bool header = false, ended = false, idatsClosed = false;
    for (size_t at = 8; !ended;) {
        if (len - at < 12) return false;
        const uint32_t n = be32(data + at);
        if (n > 0x7fffffffu || n > len - at - 12) return false;
        const uint8_t* type = data + at + 4;
        const uint8_t* body = type + 4;
        const bool critical = (type[0] & 0x20) == 0;
        if (critical && be32(body + n) != uint32_t(libdeflate_crc32(0, type, size_t(n) + 4))) return false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (header || at != 8 || n != 13) return false;
            w = be32(body);
            h = be32(body + 4);
            // 8 bits; RGB (2) or RGBA (6); deflate; the one filter method; not interlaced.
            if (body[8] != 8 || (body[9] != 2 && body[9] != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return false;
            channels = body[9] == 6 ? 4 : 3;
            header = true;
        } else if (!header) {
            return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (idatsClosed) return false;  // the image stream must be one run of chunks
            if (idats++ == 0) {
                stream = body;
                streamBytes = n;
            } else {
                if (idats == 2) joined.assign(stream, stream + streamBytes);
                joined.insert(joined.end(), body, body + n);
            }
        } else {
            if (idats > 0) idatsClosed = true;
            if (std::memcmp(type, "IEND", 4) == 0) {
                ended = true;
            } else if (std::memcmp(type, "tRNS", 4) == 0 || (critical && std::memcmp(type, "PLTE", 4) != 0)) {
                return false;  // a colour key, or a chunk this decoder does not know and may not skip
            }
        }
        at += 12 + size_t(n);
    }
    if (!header || idats == 0 || w == 0 || h == 0 || w > 0x7fffffffu / 4 || h > 0x7fffffffu) return false;
    if (idats > 1) {
        stream = joined.data();
        streamBytes = joined.size();
    }
    libdeflate_decompressor* d = decompressor();
    if (!d) return false;
    const size_t bpp = size_t(channels);
    const size_t rowIn = size_t(w) * bpp, lineIn = rowIn + 1, rowOut = size_t(w) * 4;
    const uint64_t streamOut = uint64_t(lineIn) * h;
    // Deflate makes at most 1032 bytes of each byte it is given (and a few of its end): a header
    // claiming more than the stream can hold is refused before its rows take any memory.
    if (streamOut > uint64_t(streamBytes) * 1032 + 1024) return false;
    std::vector<uint8_t> zeros(rowIn, 0);
    PixelBytes out;
    if (channels == 4) {
        // Inflated into the pixels' own block, then packed toward its start row by row: row y
        // moves y + 1 bytes down, so every write lands on bytes already read.
        out.resize(size_t(streamOut));
        if (libdeflate_zlib_decompress(d, stream, streamBytes, out.data(), size_t(streamOut), nullptr) !=
            LIBDEFLATE_SUCCESS)
            return false;
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* line = out.data() + size_t(y) * lineIn;
            if (line[0] > 4) return false;
            uint8_t* row = out.data() + size_t(y) * rowOut;
            unfilter(line[0], line + 1, row, y ? row - rowOut : zeros.data(), rowIn, bpp);
        }
        out.resize(rowOut * h);
    } else {
        std::vector<uint8_t> lines(static_cast<size_t>(streamOut));
        if (libdeflate_zlib_decompress(d, stream, streamBytes, lines.data(), lines.size(), nullptr) !=
            LIBDEFLATE_SUCCESS)
            return false;
        out.resize(rowOut * h);
        for (uint32_t y = 0; y < h; ++y) {
            uint8_t* line = lines.data() + size_t(y) * lineIn;
            if (line[0] > 4) return false;
            unfilter(line[0], line + 1, line + 1, y ? line + 1 - lineIn : zeros.data(), rowIn, bpp);
            uint8_t* dst = out.data() + size_t(y) * rowOut;
            for (uint32_t x = 0; x < w; ++x) {
                dst[4 * x] = line[1 + 3 * x];
                dst[4 * x + 1] = line[2 + 3 * x];
                dst[4 * x + 2] = line[3 + 3 * x];
                dst[4 * x + 3] = 255;
            }
        }
    }
    width = int(w);
    height = int(h);
    pixels = std::move(out);
    return true;
}

#else

bool pngDirectDecoderAvailable() { return false; }
bool decodePngDirect(const uint8_t*, size_t, int&, int&, PixelBytes&) { return false; }

#endif

}  // namespace petal
