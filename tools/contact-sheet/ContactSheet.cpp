/*
 * Turns a list of labelled pictures into one opaque sheet. The arithmetic comes first and touches
 * no pixels: it fixes the box shape, the grid and one cell per picture, in input order. Drawing
 * then repeats that layout, fills the background and works through the cells by the same index,
 * framing, shrinking and blending each picture before setting its label. Files are read
 * separately, and a failed read is reported through an error string.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "text/TextLayout.h"

namespace mivo::sheet {
namespace {

using petal::Image;
using petal::RefPtr;

// Both the sheet background and the backing for clear pixels in thumbnails, so transparent parts
// blend into the sheet without a seam.
constexpr uint8_t kPaper[3] = {240, 238, 242};
constexpr uint8_t kFrame[3] = {180, 176, 186};
constexpr petal::Color4B kInk{40, 36, 48, 255};

// Room for two label lines at 1.4 times the type size plus 4 pixels: size 14 gives 2 * 20 + 4 =
// 44.
int labelBand(const SheetOptions& o) { return 2 * static_cast<int>(std::lround(o.labelSize * 1.4)) + 4; }

// Blends straight-alpha `src` onto the opaque sheet with its top-left corner at (x, y).
void blend(Image& sheet, const Image& src, int x, int y) {
    for (int sy = 0; sy < src.getHeight(); ++sy) {
        const int ty = y + sy;
        // Rows and columns off the sheet are skipped, so a text picture that overhangs an edge is
        // clipped.
        if (ty < 0 || ty >= sheet.getHeight()) continue;
        for (int sx = 0; sx < src.getWidth(); ++sx) {
            const int tx = x + sx;
            if (tx < 0 || tx >= sheet.getWidth()) continue;
            const uint8_t* s = src.pixelAt(sx, sy);
            uint8_t* d = sheet.getData() + (static_cast<size_t>(ty) * sheet.getWidth() + tx) * 4;
            // Adding 127 before dividing by 255 rounds to nearest. Alpha 0 leaves the sheet's
            // colour exactly as it was, and the sheet's own alpha is never written, so it stays
            // 255.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * s[3] + d[c] * (255 - s[3]) + 127) / 255);
        }
    }
}

// An area average of `src` at w x h, laid over the paper colour (pictures with clear parts show
// them as paper).
RefPtr<Image> shrink(const Image& src, int w, int h) {
    RefPtr<Image> out = Image::create(w, h);
    const double sx = static_cast<double>(src.getWidth()) / w, sy = static_cast<double>(src.getHeight()) / h;
    for (int y = 0; y < h; ++y) {
        // Each output row averages whole source rows from y0 up to but not including y1. Five rows
        // shrunk to two give 0-1 and 2-4, so none is counted twice. The y0 + 1 keeps at least one
        // row when the picture is being enlarged.
        const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, std::min(src.getHeight(), static_cast<int>((y + 1) * sy)));
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, std::min(src.getWidth(), static_cast<int>((x + 1) * sx)));
            double sum[4] = {0, 0, 0, 0};
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    const uint8_t* p = src.pixelAt(xx, yy);
                    const double a = p[3] / 255.0;
                    // Colours are weighted by alpha, so the hidden colour of a clear pixel adds
                    // nothing; sum[3] collects the covered area in pixels.
                    sum[0] += p[0] * a, sum[1] += p[1] * a, sum[2] += p[2] * a, sum[3] += a;
                }
            const double n = static_cast<double>(x1 - x0) * (y1 - y0);
            uint8_t* d = out->getData() + (static_cast<size_t>(y) * w + x) * 4;
            // The uncovered area, n - sum[3], is filled with paper. One opaque black pixel among
            // three clear ones gives red (0 + 240 * 3) / 4 = 180.
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>(std::lround(std::clamp((sum[c] + kPaper[c] * (n - sum[3])) / n, 0.0, 255.0)));
            d[3] = 255;
        }
    }
    return out;
}

void text(Image& sheet, const std::string& s, int x, int y, int width, int size, size_t maxLines,
          petal::TextAlign align, const std::string& font) {
    const petal::TextLayout layout = petal::layoutText(s, font, size, width);
    // Text that cannot be laid out is skipped quietly, and the rest of the sheet is still drawn.
    if (!layout.ok || layout.lines.empty()) return;
    RefPtr<Image> pic =
        petal::rasterizeText(layout, 0, std::min(maxLines, layout.lines.size()), font, size, width, align, kInk);
    if (pic) blend(sheet, *pic, x, y);
}

}  // namespace

SheetLayout layoutSheet(const std::vector<SheetPicture>& pictures, const SheetOptions& o) {
    SheetLayout l;
    const int n = static_cast<int>(pictures.size());
    // Never more columns than pictures, so three pictures with 10 columns allowed make a sheet
    // three wide. An empty list still gets one column.
    const int columns = std::max(1, std::min(o.columns, std::max(n, 1)));
    const int rows = (n + columns - 1) / columns;
    // The box takes the shape most pictures share (the first such among equals).
    std::map<std::pair<int, int>, int> shapes;
    std::pair<int, int> common{16, 9};
    int best = 0;
    for (const SheetPicture& p : pictures) {
        const std::pair<int, int> shape{p.image->getWidth(), p.image->getHeight()};
        // The strict comparison lets the shape that reaches the top count first keep its place.
        // Images must not be null here.
        if (++shapes[shape] > best) best = shapes[shape], common = shape;
    }
    l.boxWidth = o.thumbWidth;
    // With 720 x 1280 the commonest shape and a width of 180, the box is 320 high.
    l.boxHeight = std::max(1, static_cast<int>(std::lround(static_cast<double>(common.second) * o.thumbWidth / common.first)));
    l.titleHeight = o.title.empty() ? 0 : static_cast<int>(std::lround(o.titleSize * 1.5)) + o.gap;
    l.cellHeight = l.boxHeight + labelBand(o);
    l.width = o.gap + columns * (l.boxWidth + o.gap);
    l.height = o.gap + l.titleHeight + std::max(rows, 1) * (l.cellHeight + o.gap);
    for (int i = 0; i < n; ++i) {
        const Image& img = *pictures[i].image;
        // The smaller ratio makes the whole picture fit. In a 180 x 320 box, 1280 x 720 becomes
        // 180 x 101 and sits 109 pixels below the box's top.
        const double scale = std::min(static_cast<double>(l.boxWidth) / img.getWidth(),
                                      static_cast<double>(l.boxHeight) / img.getHeight());
        const int w = std::max(1, static_cast<int>(std::lround(img.getWidth() * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(img.getHeight() * scale)));
        const int col = i % columns, row = i / columns;
        const int bx = o.gap + col * (l.boxWidth + o.gap), by = o.gap + l.titleHeight + row * (l.cellHeight + o.gap);
        l.cells.push_back({bx + (l.boxWidth - w) / 2, by + (l.boxHeight - h) / 2, w, h, bx, by});
    }
    return l;
}

RefPtr<Image> drawSheet(const std::vector<SheetPicture>& pictures, const SheetOptions& o) {
    const SheetLayout l = layoutSheet(pictures, o);
    RefPtr<Image> sheet = Image::create(l.width, l.height);
    if (!sheet) return nullptr;
    uint8_t* d = sheet->getData();
    for (size_t i = 0; i < sheet->getDataLen(); i += 4) d[i] = kPaper[0], d[i + 1] = kPaper[1], d[i + 2] = kPaper[2], d[i + 3] = 255;
    const std::string font = o.fontPath.empty() ? petal::kDefaultFontPath : o.fontPath;
    if (!o.title.empty()) text(*sheet, o.title, o.gap, o.gap, l.width - 2 * o.gap, o.titleSize, 1, petal::TextAlign::Left, font);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const SheetLayout::Cell& c = l.cells[i];
        // A one-pixel frame around the thumbnail, then the thumbnail.
        for (int y = c.y - 1; y <= c.y + c.h; ++y)
            for (int x = c.x - 1; x <= c.x + c.w; ++x) {
                // The frame lies one pixel outside the thumbnail, which can fall off the sheet
                // when the gap is 0.
                if (x < 0 || y < 0 || x >= l.width || y >= l.height) continue;
                uint8_t* p = d + (static_cast<size_t>(y) * l.width + x) * 4;
                p[0] = kFrame[0], p[1] = kFrame[1], p[2] = kFrame[2];
            }
        // The shrunk picture is fully opaque, so it covers the frame colour everywhere but the
        // outer ring.
        blend(*sheet, *shrink(*pictures[i].image, c.w, c.h), c.x, c.y);
        text(*sheet, pictures[i].label, c.boxX, c.boxY + l.boxHeight + 3, l.boxWidth, o.labelSize, 2,
             petal::TextAlign::Center, font);
    }
    return sheet;
}

RefPtr<Image> readPicture(const std::string& path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open the file";
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    RefPtr<Image> img = Image::decodeQuietly(bytes.data(), bytes.size());
    // The size only picks the message once decoding has failed; on success `error` is left
    // untouched.
    if (!img) error = bytes.size() > Image::kMaxInputBytes ? "the file is too large" : "not a PNG or JPEG picture (or too large)";
    return img;
}

}  // namespace mivo::sheet
