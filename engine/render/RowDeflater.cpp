#include "render/RowDeflater.h"

#include <algorithm>
#include <cstring>
#include <queue>

#if PETAL_HAVE_LIBDEFLATE
#include <libdeflate.h>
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

}  // namespace

bool RowDeflater::available() { return true; }

void RowDeflater::flushBlock(bool last) {
    uint32_t litFreq[kLitLenSymbols] = {}, distFreq[kDistSymbols] = {};
    const int rowCode = rowDistance_ ? distanceCode(rowDistance_) : 0;
    litFreq[kEndOfBlock] = 1;
    for (uint32_t t : tokens_) {
        if (!(t & kMatch)) {
            ++litFreq[t];
        } else {
            ++litFreq[257 + kLengths.code[(t >> 1) & 511]];
            ++distFreq[(t & 1) ? rowCode : 3];
        }
    }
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

    // Room for the block: at most 48 bits a token, and the header.
    const size_t need = pos_ + tokens_.size() * 6 + 1024;
    if (out_->size() < need) out_->resize(std::max(need, out_->size() * 2));

    auto put = [this](uint32_t v, int n) {
        bits_ |= uint64_t(v) << bitCount_;
        bitCount_ += n;
        if (bitCount_ >= 32) {
            uint8_t* o = out_->data() + pos_;
            o[0] = uint8_t(bits_);
            o[1] = uint8_t(bits_ >> 8);
            o[2] = uint8_t(bits_ >> 16);
            o[3] = uint8_t(bits_ >> 24);
            pos_ += 4;
            bits_ >>= 32;
            bitCount_ -= 32;
        }
    };
    put(last ? 1 : 0, 1);
    put(2, 2);  // dynamic Huffman codes
    put(uint32_t(hlit - 257), 5);
    put(uint32_t(hdist - 1), 5);
    put(uint32_t(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i) put(clLen[kCodeLengthOrder[i]], 3);
    static constexpr int kClExtra[3] = {2, 3, 7};
    for (uint16_t s : clSymbols) {
        const int sym = s & 31;
        put(clCode[sym], clLen[sym]);
        if (sym >= 16) put(uint32_t(s >> 5), kClExtra[sym - 16]);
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
    for (uint32_t t : tokens_) {
        if (!(t & kMatch)) {
            put(litCode[t], litLen[t]);
            continue;
        }
        const uint32_t length = (t >> 1) & 511;
        put(lengthBits[length], lengthCount[length]);
        put(distanceBits[t & 1], distanceCount[t & 1]);
    }
    put(litCode[kEndOfBlock], litLen[kEndOfBlock]);
    tokens_.clear();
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
        tokens_.push_back(0);  // the filter byte
        for (int x = 0; x < w;) {
            const uint8_t* p = row + size_t(x) * 4;
            int up = 0, left = 0;
            if (above)
                while (x + up < w && pixel(p + size_t(up) * 4) == pixel(above + size_t(x + up) * 4)) ++up;
            if (x > 0) {
                const uint32_t before = pixel(p - 4);
                while (x + left < w && pixel(p + size_t(left) * 4) == before) ++left;
            }
            if (up == 0 && left == 0) {
                tokens_.push_back(p[0]);
                tokens_.push_back(p[1]);
                tokens_.push_back(p[2]);
                tokens_.push_back(p[3]);
                ++x;
            } else if (up >= left) {
                match(size_t(up) * 4, 1);
                x += up;
            } else {
                match(size_t(left) * 4, 0);
                x += left;
            }
        }
        if (tokens_.size() >= kBlockTokens) flushBlock(false);
    }
    flushBlock(true);
    // The last bits to a whole byte, then the checksum of the scanlines, first byte highest.
    if (out.size() < pos_ + 16) out.resize(pos_ + 16);
    while (bitCount_ > 0) {
        out[pos_++] = uint8_t(bits_);
        bits_ >>= 8;
        bitCount_ = std::max(bitCount_ - 8, 0);
    }
    bits_ = 0;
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
