#include "render/RowDeflater.h"

#include <algorithm>
#include <cstring>
#include <queue>

#if PETAL_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace petal {

#if PETAL_HAVE_LIBDEFLATE

namespace {

constexpr uint32_t kMatch = 1u << 31;
constexpr size_t kBlockTokens = size_t(1) << 16;  // a block's Huffman codes follow its own counts
constexpr int kLitLenSymbols = 286, kDistSymbols = 30, kCodeLengthSymbols = 19;
constexpr int kEndOfBlock = 256;
constexpr int kMaxBits = 15, kMaxCodeLengthBits = 7;
constexpr uint32_t kMaxDistance = 32768;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct LengthCodes {
    uint8_t code[259];  // length -> its symbol less 257
    LengthCodes() {
        for (int c = 0; c < 29; ++c) {
            int end = c == 28 ? 259 : kLengthBase[c + 1];
            for (int l = kLengthBase[c]; l < end; ++l) code[l] = uint8_t(c);
        }
        code[258] = 28;  // 258 has a symbol of its own (227 + 31 would need 5 extra bits)
    }
};
const LengthCodes kLengths;

int distanceCode(uint32_t d) {
    int c = 0;
    while (c + 1 < kDistSymbols && kDistBase[c + 1] <= d) ++c;
    return c;
}

// Huffman code lengths for `freq` of at most `limit` bits; every symbol with a count gets a code.
// Counts are halved (never to zero) until the tree fits the limit.
void buildLengths(const uint32_t* freqIn, int n, int limit, uint8_t* len) {
    std::vector<uint32_t> freq(freqIn, freqIn + n);
    for (;;) {
        std::fill(len, len + n, 0);
        using Item = std::pair<uint64_t, int>;  // weight, node
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        std::vector<int> parent(size_t(2 * n), -1);
        int nodes = n, used = 0;
        for (int i = 0; i < n; ++i)
            if (freq[size_t(i)]) {
                queue.push({freq[size_t(i)], i});
                ++used;
            }
        if (used == 1) {  // one symbol: a code of one bit
            for (int i = 0; i < n; ++i)
                if (freq[size_t(i)]) len[i] = 1;
            return;
        }
        while (queue.size() > 1) {
            Item a = queue.top();
            queue.pop();
            Item b = queue.top();
            queue.pop();
            parent[size_t(a.second)] = parent[size_t(b.second)] = nodes;
            queue.push({a.first + b.first, nodes++});
        }
        int longest = 0;
        for (int i = 0; i < n; ++i) {
            if (!freq[size_t(i)]) continue;
            int depth = 0;
            for (int p = parent[size_t(i)]; p >= 0; p = parent[size_t(p)]) ++depth;
            len[i] = uint8_t(depth);
            longest = std::max(longest, depth);
        }
        if (longest <= limit) return;
        for (auto& f : freq)
            if (f) f = (f >> 1) | 1;
    }
}

// Canonical codes for the lengths, bit-reversed as deflate sends them (first bit lowest).
void buildCodes(const uint8_t* len, int n, uint16_t* code) {
    int count[kMaxBits + 1] = {};
    for (int i = 0; i < n; ++i) ++count[len[i]];
    count[0] = 0;
    int next[kMaxBits + 2] = {};
    for (int bits = 1, c = 0; bits <= kMaxBits; ++bits) {
        c = (c + count[bits - 1]) << 1;
        next[bits] = c;
    }
    for (int i = 0; i < n; ++i) {
        if (!len[i]) {
            code[i] = 0;
            continue;
        }
        uint32_t c = uint32_t(next[len[i]]++), r = 0;
        for (int b = 0; b < len[i]; ++b) r |= ((c >> b) & 1u) << (len[i] - 1 - b);
        code[i] = uint16_t(r);
    }
}

// How many of the n pixels at a equal those at b (up to the first that differs).
int samePixels(const uint8_t* a, const uint8_t* b, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + size_t(i) * 4));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + size_t(i) * 4));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(x, y)) != 0xffff) break;
    }
#endif
    for (; i < n; ++i)
        if (std::memcmp(a + size_t(i) * 4, b + size_t(i) * 4, 4) != 0) break;
    return i;
}

// How many of the n pixels at a are `pixel`.
int pixelsLike(const uint8_t* a, uint32_t pixel, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i y = _mm_set1_epi32(int(pixel));
    for (; i + 4 <= n; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + size_t(i) * 4));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(x, y)) != 0xffff) break;
    }
#endif
    for (; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, a + size_t(i) * 4, 4);
        if (v != pixel) break;
    }
    return i;
}

}  // namespace

bool RowDeflater::available() { return true; }

void RowDeflater::flushBlock(bool last) {
    uint32_t litFreq[kLitLenSymbols] = {}, distFreq[kDistSymbols] = {};
    const int rowCode = rowDistance_ ? distanceCode(rowDistance_) : 0;
    litFreq[kEndOfBlock] = 1;
    for (uint32_t t : tokens_) {
        if (t & kMatch) {
            ++litFreq[257 + kLengths.code[(t >> 1) & 511]];
            ++distFreq[(t & 1) ? rowCode : 3];
        }
    }
    for (uint8_t b : literals_) ++litFreq[b];
    // Two codes at least in each tree (some decoders refuse a tree of one).
    if (!litFreq[0]) litFreq[0] = 1;
    int distUsed = 0;
    for (uint32_t f : distFreq) distUsed += f ? 1 : 0;
    for (int i = 0; i < kDistSymbols && distUsed < 2; ++i)
        if (!distFreq[i]) {
            distFreq[i] = 1;
            ++distUsed;
        }
    uint8_t lens[kLitLenSymbols + kDistSymbols];
    uint8_t* litLen = lens;
    uint8_t* distLen = lens + kLitLenSymbols;
    buildLengths(litFreq, kLitLenSymbols, kMaxBits, litLen);
    buildLengths(distFreq, kDistSymbols, kMaxBits, distLen);
    int hlit = kLitLenSymbols, hdist = kDistSymbols;
    while (hlit > 257 && !litLen[hlit - 1]) --hlit;
    while (hdist > 1 && !distLen[hdist - 1]) --hdist;
    // The lengths of both trees as one run-length coded sequence.
    uint8_t seq[kLitLenSymbols + kDistSymbols];
    std::memcpy(seq, litLen, size_t(hlit));
    std::memcpy(seq + hlit, distLen, size_t(hdist));
    const int total = hlit + hdist;
    std::vector<uint16_t> clSymbols;  // symbol | extra value << 5
    uint32_t clFreq[kCodeLengthSymbols] = {};
    for (int i = 0; i < total;) {
        const uint8_t v = seq[i];
        int run = 1;
        while (i + run < total && seq[i + run] == v) ++run;
        int left = run;
        if (v == 0) {
            while (left >= 11) {
                int r = std::min(left, 138);
                clSymbols.push_back(uint16_t(18 | (r - 11) << 5));
                ++clFreq[18];
                left -= r;
            }
            if (left >= 3) {
                clSymbols.push_back(uint16_t(17 | (left - 3) << 5));
                ++clFreq[17];
                left = 0;
            }
        } else {
            clSymbols.push_back(v);
            ++clFreq[v];
            --left;
            while (left >= 3) {
                int r = std::min(left, 6);
                clSymbols.push_back(uint16_t(16 | (r - 3) << 5));
                ++clFreq[16];
                left -= r;
            }
        }
        for (; left > 0; --left) {
            clSymbols.push_back(v);
            ++clFreq[v];
        }
        i += run;
    }
    uint8_t clLen[kCodeLengthSymbols];
    buildLengths(clFreq, kCodeLengthSymbols, kMaxCodeLengthBits, clLen);
    uint16_t clCode[kCodeLengthSymbols], litCode[kLitLenSymbols], distCode[kDistSymbols];
    buildCodes(clLen, kCodeLengthSymbols, clCode);
    buildCodes(litLen, kLitLenSymbols, litCode);
    buildCodes(distLen, kDistSymbols, distCode);
    int hclen = kCodeLengthSymbols;
    while (hclen > 4 && !clLen[kCodeLengthOrder[hclen - 1]]) --hclen;

    // Room for the block: at most 15 bits a literal, 48 a match, the header, and the 8 bytes a
    // store of the bit buffer writes.
    const size_t need = pos_ + literals_.size() * 2 + tokens_.size() * 6 + 1024;
    if (out_->size() < need) out_->resize(std::max(need, out_->size() * 2));

    // Bits are added to the buffer from its lowest free bit, at most 56 between stores; a store
    // writes all 8 bytes and moves on by the whole bytes it holds.
    uint8_t* o = out_->data() + pos_;
    uint64_t bits = bits_;
    int count = bitCount_;
    auto add = [&](uint32_t v, int n) {
        bits |= uint64_t(v) << count;
        count += n;
    };
    auto store = [&]() {
        std::memcpy(o, &bits, 8);  // little-endian: the lowest bits first
        o += count >> 3;
        bits = (count & ~7) == 64 ? 0 : bits >> (count & ~7);
        count &= 7;
    };
    auto put = [&](uint32_t v, int n) {
        add(v, n);
        store();
    };
    put(last ? 1 : 0, 1);
    put(2, 2);  // dynamic Huffman codes
    put(uint32_t(hlit - 257), 5);
    put(uint32_t(hdist - 1), 5);
    put(uint32_t(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i) put(clLen[kCodeLengthOrder[i]], 3);
    static constexpr int kClExtra[3] = {2, 3, 7};
    for (uint16_t sym16 : clSymbols) {
        const int sym = sym16 & 31;
        put(clCode[sym], clLen[sym]);
        if (sym >= 16) put(uint32_t(sym16 >> 5), kClExtra[sym - 16]);
    }
    const int rowExtraBits = kDistExtra[rowCode];
    const uint32_t rowExtra = rowDistance_ ? rowDistance_ - kDistBase[rowCode] : 0;
    // Each length's code with its extra bits, and each distance's, as one run of bits.
    uint32_t lengthBits[259];
    uint8_t lengthCount[259];
    for (int length = 3; length <= 258; ++length) {
        const int lc = kLengths.code[length];
        lengthBits[length] = litCode[257 + lc] | uint32_t(length - kLengthBase[lc]) << litLen[257 + lc];
        lengthCount[length] = uint8_t(litLen[257 + lc] + kLengthExtra[lc]);
    }
    const uint32_t distanceBits[2] = {distCode[3], distCode[rowCode] | rowExtra << distLen[rowCode]};
    const int distanceCount[2] = {distLen[3], distLen[rowCode] + rowExtraBits};  // the left pixel, the row above
    const uint8_t* lit = literals_.data();
    for (uint32_t t : tokens_) {
        if (!(t & kMatch)) {
            // t literals, two codes of at most 15 bits between stores.
            const uint8_t* end = lit + t;
            for (; lit + 2 <= end; lit += 2) {
                add(litCode[lit[0]], litLen[lit[0]]);
                add(litCode[lit[1]], litLen[lit[1]]);
                store();
            }
            if (lit < end) {
                add(litCode[lit[0]], litLen[lit[0]]);
                store();
                ++lit;
            }
            continue;
        }
        const uint32_t length = (t >> 1) & 511;
        add(lengthBits[length], lengthCount[length]);
        add(distanceBits[t & 1], distanceCount[t & 1]);
        store();
    }
    put(litCode[kEndOfBlock], litLen[kEndOfBlock]);
    pos_ = size_t(o - out_->data());
    bits_ = bits;
    bitCount_ = count;
    tokens_.clear();
    literals_.clear();
}

size_t RowDeflater::compress(const uint8_t* rows, int w, int h, ptrdiff_t stride, PixelBytes& out, size_t at) {
    if (!rows || w <= 0 || h <= 0) return 0;
    out_ = &out;
    pos_ = at;
    bits_ = 0;
    bitCount_ = 0;
    const size_t rowBytes = size_t(w) * 4;
    const uint32_t scanline = uint32_t(std::min<size_t>(rowBytes + 1, kMaxDistance + 1));
    rowDistance_ = rowBytes + 1 <= kMaxDistance ? scanline : 0;  // rows too wide: no matches upward
    tokens_.clear();
    tokens_.reserve(kBlockTokens + rowBytes + 1);
    literals_.clear();
    literals_.reserve(kBlockTokens * 4 + rowBytes + 1);
    if (out.size() < at + 2) out.resize(std::max<size_t>(at + 64 * 1024, out.size()));
    out[pos_++] = 0x78;  // deflate, 32 KB window
    out[pos_++] = 0x01;  // fastest; the header's check
    uint32_t adler = 1;
    static const uint8_t kNoFilter = 0;
    auto pixel = [](const uint8_t* p) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    };
    // A match of `bytes` (a whole number of pixels) at the distance of `kind`, in pieces of at
    // most 258 bytes, none shorter than 3.
    auto match = [this](size_t bytes, uint32_t kind) {
        while (bytes > 0) {
            size_t take = std::min<size_t>(bytes, 258);
            if (bytes - take > 0 && bytes - take < 3) take = bytes - 3;
            tokens_.push_back(kMatch | uint32_t(take) << 1 | kind);
            bytes -= take;
        }
    };
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rows + ptrdiff_t(y) * stride;
        const uint8_t* above = y > 0 && rowDistance_ ? row - stride : nullptr;
        adler = libdeflate_adler32(adler, &kNoFilter, 1);
        adler = libdeflate_adler32(adler, row, rowBytes);
        literals_.push_back(0);  // the filter byte
        size_t run = 1;          // literal bytes not yet given a token
        for (int x = 0; x < w;) {
            const uint8_t* p = row + size_t(x) * 4;
            int up = 0, left = 0;
            if (above) up = samePixels(p, above + size_t(x) * 4, w - x);
            if (x > 0) left = pixelsLike(p, pixel(p - 4), w - x);
            if (up == 0 && left == 0) {
                literals_.insert(literals_.end(), p, p + 4);
                run += 4;
                ++x;
                continue;
            }
            if (run) tokens_.push_back(uint32_t(run));
            run = 0;
            if (up >= left) {
                match(size_t(up) * 4, 1);
                x += up;
            } else {
                match(size_t(left) * 4, 0);
                x += left;
            }
        }
        if (run) tokens_.push_back(uint32_t(run));
        if (tokens_.size() >= kBlockTokens || literals_.size() >= kBlockTokens * 4) flushBlock(false);
    }
    flushBlock(true);
    // The last bits (fewer than 8 after the block's last store) to a whole byte, then the
    // checksum of the scanlines, first byte highest.
    if (out.size() < pos_ + 16) out.resize(pos_ + 16);
    if (bitCount_ > 0) out[pos_++] = uint8_t(bits_);
    bits_ = 0;
    bitCount_ = 0;
    out[pos_++] = uint8_t(adler >> 24);
    out[pos_++] = uint8_t(adler >> 16);
    out[pos_++] = uint8_t(adler >> 8);
    out[pos_++] = uint8_t(adler);
    out_ = nullptr;
    return pos_ - at;
}

#else

bool RowDeflater::available() { return false; }
void RowDeflater::flushBlock(bool) {}
size_t RowDeflater::compress(const uint8_t*, int, int, ptrdiff_t, PixelBytes&, size_t) { return 0; }

#endif

}  // namespace petal
