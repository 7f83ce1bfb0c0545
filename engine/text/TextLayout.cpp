#include "text/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#if __has_include(<sys/mman.h>)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define PETAL_MAP_FONTS 1
#endif

#include "core/Log.h"
#include "render/Image.h"

namespace petal {

namespace {

const char* kTag = "text";

class FontCache {
public:
    ~FontCache() {
        for (auto& [key, font] : fonts_)
            if (font) TTF_CloseFont(font);
        if (initialised_) TTF_Quit();
#ifdef PETAL_MAP_FONTS
        for (auto& [path, file] : files_)
            if (file.mapped) munmap(const_cast<uint8_t*>(file.data), file.size);
#endif
    }

    TTF_Font* get(const std::string& path, int size) {
        if (size <= 0) return nullptr;
        if (!initialised_) {
            if (TTF_Init() != 0) {
                logError(kTag, "cannot start SDL_ttf: %s", TTF_GetError());
                return nullptr;
            }
            initialised_ = true;
        }
        auto key = std::make_pair(path, size);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        TTF_Font* font = nullptr;
        // The font file is mapped (or read) once and kept in memory: FreeType reads glyph outlines
        // as it needs them, and from a file each of those reads is a seek and a read system call.
        // A mapping costs resident memory only for the pages of the glyphs drawn.
        const FontFile& bytes = fileBytes(path);
        if (bytes.size) {
            SDL_RWops* rw = SDL_RWFromConstMem(bytes.data, static_cast<int>(bytes.size));
            if (rw) font = TTF_OpenFontRW(rw, 1, size);
        } else {
            font = TTF_OpenFont(path.c_str(), size);  // unreadable: let SDL_ttf give the reason
        }
        if (!font && failed_.insert(path).second) logError(kTag, "cannot open font %s: %s", path.c_str(), TTF_GetError());
        fonts_[key] = font;
        return font;
    }

private:
    // The bytes of a font file: mapped read-only where the system can, else read in full.
    struct FontFile {
        const uint8_t* data = nullptr;
        size_t size = 0;  // 0 when it cannot be read, or is too large to keep
        bool mapped = false;
        std::vector<uint8_t> bytes;
    };

    // The bytes of a font file (none when it cannot be read, or is too large to keep).
    const FontFile& fileBytes(const std::string& path) {
        auto it = files_.find(path);
        if (it != files_.end()) return it->second;
        FontFile& file = files_[path];
#ifdef PETAL_MAP_FONTS
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxFontBytes) {
                void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
                if (p != MAP_FAILED) {
                    file.data = static_cast<const uint8_t*>(p);
                    file.size = size_t(st.st_size);
                    file.mapped = true;
                }
            }
            close(fd);
            if (file.mapped) return file;
        }
#endif
        SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
        if (!rw) return file;
        Sint64 size = SDL_RWsize(rw);
        if (size > 0 && size <= kMaxFontBytes) {
            file.bytes.resize(static_cast<size_t>(size));
            if (SDL_RWread(rw, file.bytes.data(), 1, file.bytes.size()) == file.bytes.size()) {
                file.data = file.bytes.data();
                file.size = file.bytes.size();
            } else {
                file.bytes.clear();
            }
        }
        SDL_RWclose(rw);
        return file;
    }

    static constexpr Sint64 kMaxFontBytes = 64 << 20;
    bool initialised_ = false;
    std::map<std::string, FontFile> files_;  // outlive the fonts opened from them
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> failed_;
};

FontCache& fonts() {
    static FontCache cache;
    return cache;
}

// Decodes one UTF-8 sequence at s[i]; returns its length (1 for a malformed byte).
size_t utf8Next(std::string_view s, size_t i, uint32_t& cp) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > s.size()) len = 1;
    if (len == 1) {
        cp = c < 0x80 ? c : 0xfffd;
        return 1;
    }
    cp = c & (0xff >> (len + 1));
    for (size_t k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc >> 6) != 2) {
            cp = 0xfffd;
            return 1;
        }
        cp = (cp << 6) | (cc & 0x3f);
    }
    return len;
}

bool isWide(uint32_t cp) {
    return (cp >= 0x2e80 && cp <= 0x9fff) || (cp >= 0xac00 && cp <= 0xd7af) || (cp >= 0xf900 && cp <= 0xfaff) ||
           (cp >= 0xfe30 && cp <= 0xfe4f) || (cp >= 0xff00 && cp <= 0xffef) || (cp >= 0x20000 && cp <= 0x2fa1f);
}

// Closing punctuation stays on the line of the character before it.
bool noBreakBefore(uint32_t cp) {
    static const uint32_t list[] = {0x3001, 0x3002, 0xff0c, 0xff0e, 0xff01, 0xff1f, 0xff1a, 0xff1b, 0xff09,
                                    0x300b, 0x300d, 0x300f, 0x3011, 0x201d, 0x2019, ',', '.', '!', '?',
                                    ':', ';', ')'};
    return std::find(std::begin(list), std::end(list), cp) != std::end(list);
}

int measure(TTF_Font* font, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

std::string rtrimSpaces(const std::string& s) {
    size_t end = s.size();
    while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    return s.substr(0, end);
}

// Sums of glyph advances: a quick upper estimate of a text's width (within one em: kerning and the
// overhang of the last glyph are not in it). Wrapping measures exactly only near the line's end,
// so the lines are the same as measuring every candidate, at a small part of the cost.
class AdvanceCache {
public:
    explicit AdvanceCache(TTF_Font* font) : font_(font) {}
    int64_t of(std::string_view s) {
        int64_t w = 0;
        for (size_t i = 0; i < s.size();) {
            uint32_t cp;
            i += utf8Next(s, i, cp);
            w += advance(cp);
        }
        return w;
    }

private:
    int advance(uint32_t cp) {
        if (cp < 128 && ascii_[cp] >= 0) return ascii_[cp];
        auto it = wide_.find(cp);
        if (it != wide_.end()) return it->second;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        if (TTF_GlyphMetrics32(font_, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) adv = 0;
        adv = std::max(adv, maxx);  // a glyph drawn past its advance widens the text by that much
        if (cp < 128)
            ascii_[cp] = adv;
        else
            wide_[cp] = adv;
        return adv;
    }

    TTF_Font* font_;
    int ascii_[128] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::map<uint32_t, int> wide_;
};

// Whether a line may break before `cp` that follows `prev`: after spaces, and around every wide
// character, but never before closing punctuation.
bool breaksBetween(uint32_t prev, uint32_t cp) {
    bool prevSpace = prev == ' ' || prev == '\t';
    bool space = cp == ' ' || cp == '\t';
    return !noBreakBefore(cp) && ((prevSpace && !space) || isWide(cp) || isWide(prev));
}

// The end of the break unit starting at `pos` (the pieces of a paragraph between which a line may
// break), read no further than `stop`.
size_t unitEnd(const std::string& s, size_t pos, size_t stop) {
    uint32_t prev;
    size_t i = pos + utf8Next(s, pos, prev);
    while (i < stop) {
        uint32_t cp;
        size_t len = utf8Next(s, i, cp);
        if (breaksBetween(prev, cp)) break;
        prev = cp;
        i += len;
    }
    return std::min(i, stop);
}

// A unit is read this far at most before its width is judged: one longer than this is wider than
// any line (its start alone is) and is broken between characters as it is read.
constexpr size_t kUnitLook = 16 * 1024;

// A wrapped line holds at most this many bytes a pixel of its width (and a few more): a glyph one
// pixel wide is four bytes at most, so only characters that take no room (zero-width spaces,
// combining marks piled up) reach it. Without it a text of a million such characters would be one
// line, measured and drawn whole in one frame.
constexpr size_t kLineBytesPerPixel = 4;
constexpr size_t kLineBytesExtra = 64;

}  // namespace

struct TextLayouter::State {
    std::string text;
    TTF_Font* font = nullptr;
    int maxWidth = 0;
    int sureFit = 0;  // below this advance estimate a candidate surely fits (one em of room)
    size_t maxLineBytes = SIZE_MAX;  // wrapped lines: see kLineBytesPerPixel
    std::unique_ptr<AdvanceCache> advances;
    size_t pos = 0;                          // next byte to read
    size_t paraEnd = std::string::npos;      // the current paragraph's "\n" (or the end); npos: between paragraphs
    size_t paraStop = 0;                     // its last byte + 1, a closing "\r" left out
    bool splitting = false;                  // inside a word wider than a line, broken between characters
    size_t splitStart = 0;                   // where that word starts
    uint32_t splitPrev = 0;                  // the character before pos in it
    std::string line;
    int64_t lineEstimate = 0;
    bool finished = true;

    // Far over the line an estimate surely does not fit either (kerning takes a few percent off a
    // text's advances, never half), so a huge word is not measured whole.
    bool surelyTooWide(int64_t estimate) const { return estimate > 2 * int64_t(maxWidth) + 4 * int64_t(maxWidth - sureFit); }
    // Whether the line with `piece` added fits; the candidate is only made when it must be measured.
    bool fitsWith(std::string_view piece, int64_t estimate) const {
        if (line.size() + piece.size() > maxLineBytes) return false;
        if (estimate <= sureFit) return true;
        if (surelyTooWide(estimate)) return false;
        return measure(font, rtrimSpaces(line + std::string(piece))) <= maxWidth;
    }
    void startSplitting() {
        splitting = true;
        splitStart = pos;
    }
    void flush(TextLayout& out) {
        std::string t = rtrimSpaces(line);
        int w = measure(font, t);
        out.lines.push_back(TextLine{std::move(t), w});
        out.width = std::max(out.width, w);
        line.clear();
        lineEstimate = 0;
    }
    void endParagraph() {
        if (paraEnd >= text.size()) {
            finished = true;
        } else {
            pos = paraEnd + 1;
            finished = pos == text.size();  // a final newline ends the last line, it adds none
        }
        paraEnd = std::string::npos;
    }
    // One move of the wrapping: a paragraph started or ended, a unit placed, or one character of a
    // too-wide word placed.
    void advance(TextLayout& out) {
        if (paraEnd == std::string::npos) {
            size_t nl = text.find('\n', pos);
            paraEnd = nl == std::string::npos ? text.size() : nl;
            paraStop = paraEnd > pos && text[paraEnd - 1] == '\r' ? paraEnd - 1 : paraEnd;
            line.clear();
            lineEstimate = 0;
            if (maxWidth <= 0) {
                std::string para = text.substr(pos, paraStop - pos);
                int w = measure(font, rtrimSpaces(para));
                out.lines.push_back(TextLine{std::move(para), w});
                out.width = std::max(out.width, w);
                endParagraph();
            }
            return;
        }
        if (splitting) {
            uint32_t cp;
            size_t len = utf8Next(text, pos, cp);
            if (pos >= paraStop || (pos > splitStart && breaksBetween(splitPrev, cp))) {
                splitting = false;  // the word ends here
                return;
            }
            splitPrev = cp;
            std::string_view piece(text.data() + pos, len);
            int64_t pieceEstimate = advances->of(piece);
            if (!line.empty() && !fitsWith(piece, lineEstimate + pieceEstimate)) flush(out);
            line += piece;
            lineEstimate += pieceEstimate;
            pos += len;
            return;
        }
        if (pos >= paraStop) {
            flush(out);
            endParagraph();
            return;
        }
        size_t end = unitEnd(text, pos, std::min(paraStop, pos + kUnitLook));
        if (end == pos + kUnitLook && end < paraStop) {
            // A very long word: if its start alone is far too wide (or holds more bytes than a line
            // may), it is broken as it is read.
            if (kUnitLook > maxLineBytes || surelyTooWide(advances->of(std::string_view(text).substr(pos, end - pos)))) {
                if (!line.empty()) flush(out);
                startSplitting();
                return;
            }
            end = unitEnd(text, pos, paraStop);
        }
        std::string unit = text.substr(pos, end - pos);
        int64_t unitEstimate = advances->of(unit);
        if (fitsWith(unit, lineEstimate + unitEstimate)) {
            line += unit;
            lineEstimate += unitEstimate;
            pos = end;
            return;
        }
        if (!line.empty()) flush(out);
        if (fitsWith(unit, unitEstimate)) {  // (the line is empty now)
            line = std::move(unit);
            lineEstimate = unitEstimate;
            pos = end;
            return;
        }
        startSplitting();  // a word wider than the whole line is broken between characters
    }
};

TextLayouter::TextLayouter() = default;
TextLayouter::~TextLayouter() = default;
TextLayouter::TextLayouter(TextLayouter&&) noexcept = default;
TextLayouter& TextLayouter::operator=(TextLayouter&&) noexcept = default;

TextLayouter::TextLayouter(const std::string& utf8, const std::string& fontPath, int fontSize, int maxWidth,
                           TextLayout& layout) {
    layout = TextLayout{};
    TTF_Font* font = fonts().get(fontPath, fontSize);
    if (!font) return;
    layout.ok = true;
    layout.lineHeight = std::max(TTF_FontLineSkip(font), TTF_FontHeight(font));
    if (utf8.empty()) return;
    state_ = std::make_unique<State>();
    state_->text = utf8;
    state_->font = font;
    state_->maxWidth = maxWidth;
    state_->sureFit = maxWidth - std::max(TTF_FontHeight(font), 1);
    if (maxWidth > 0) state_->maxLineBytes = size_t(maxWidth) * kLineBytesPerPixel + kLineBytesExtra;
    state_->advances = std::make_unique<AdvanceCache>(font);
    state_->finished = false;
}

bool TextLayouter::done() const { return !state_ || state_->finished; }

size_t TextLayouter::bytesRead() const { return state_ ? state_->pos : 0; }

bool TextLayouter::step(TextLayout& layout, size_t budgetBytes) {
    if (done()) return true;
    const size_t start = state_->pos;
    size_t before = layout.lines.size();
    // At least one line is added by every step, so a step always makes progress.
    while (!state_->finished) {
        state_->advance(layout);
        if (layout.lines.size() > before && state_->pos - start >= budgetBytes) break;
    }
    layout.height = int(layout.lines.size()) * layout.lineHeight;
    if (state_->finished) state_.reset();
    return done();
}

TextLayout layoutText(const std::string& utf8, const std::string& fontPath, int fontSize, int maxWidth) {
    TextLayout layout;
    TextLayouter layouter(utf8, fontPath, fontSize, maxWidth, layout);
    layouter.step(layout, TextLayouter::kWholeText);
    return layout;
}

RefPtr<Image> rasterizeText(const TextLayout& layout, size_t first, size_t last, const std::string& fontPath,
                            int fontSize, int boxWidth, TextAlign align, Color4B color) {
    TTF_Font* font = fonts().get(fontPath, fontSize);
    last = std::min(last, layout.lines.size());
    if (!font || first >= last || boxWidth <= 0) return nullptr;
    int h = int(last - first) * layout.lineHeight;
    auto img = Image::create(boxWidth, h);
    if (!img) return nullptr;
    uint8_t* dst = img->getData();
    SDL_Color white{255, 255, 255, 255};
    for (size_t i = first; i < last; ++i) {
        const TextLine& line = layout.lines[i];
        if (line.text.empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.text.c_str(), white);
        if (!s) continue;
        // Only the coverage is read: straight from the rendered line where its alpha is a byte of
        // each 32-bit pixel, else through a conversion.
        size_t alphaByte = 3;
        SDL_Surface* rgba = s;
        const SDL_PixelFormat* f = s->format;
        if (SDL_BYTEORDER == SDL_LIL_ENDIAN && f->BytesPerPixel == 4 && f->Ashift % 8 == 0 &&
            f->Amask == (0xffu << f->Ashift)) {
            alphaByte = f->Ashift / 8;
        } else {
            rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
            if (!rgba) continue;
        }
        int x0 = 0;
        if (align == TextAlign::Center) x0 = (boxWidth - line.width) / 2;
        if (align == TextAlign::Right) x0 = boxWidth - line.width;
        int y0 = int(i - first) * layout.lineHeight;
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h; ++y) {
            int dy = y0 + y;
            if (dy < 0 || dy >= h) continue;
            const auto* src = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x) {
                int dx = x0 + x;
                if (dx < 0 || dx >= boxWidth) continue;
                uint8_t cov = src[x * 4 + alphaByte];
                if (!cov) continue;
                uint8_t* p = dst + (size_t(dy) * boxWidth + dx) * 4;
                uint8_t a = uint8_t((unsigned(cov) * color.a + 127) / 255);
                if (a > p[3]) {
                    p[0] = color.r;
                    p[1] = color.g;
                    p[2] = color.b;
                    p[3] = a;
                }
            }
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
    }
    return img;
}

}  // namespace petal
