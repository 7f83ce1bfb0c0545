#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "core/Log.h"
#include "render/Image.h"
#include "render/null/NullRenderer.h"
#include "render/Texture.h"
#include "text/Label.h"

namespace petal {
namespace {

const std::string kLatin = "The quick brown fox jumps over the lazy dog and keeps running far away";
const std::string kChinese = "隐私政策说明本应用尊重并保护所有使用服务用户的个人隐私权";

TEST(LabelTest, WrappedTextGrowsInHeightAsTheWidthShrinks) {
    for (const std::string& text : {kLatin, kChinese, kLatin + " " + kChinese}) {
        auto unwrapped = Label::create(text, 24);
        ASSERT_TRUE(unwrapped);
        ASSERT_EQ(unwrapped->getLineCount(), 1u);
        float lineHeight = unwrapped->getTextHeight();
        ASSERT_GT(lineHeight, 0);
        float lastHeight = lineHeight;
        for (float width : {600.0f, 300.0f, 150.0f}) {
            auto l = Label::create(text, 24, width);
            EXPECT_GE(l->getTextHeight(), lastHeight) << text << " at " << width;
            EXPECT_FLOAT_EQ(l->getTextHeight(), lineHeight * float(l->getLineCount()));
            EXPECT_EQ(l->getContentSize(), Size(width, l->getTextHeight()));
            for (const TextLine& line : l->getLayout().lines) EXPECT_LE(line.width, int(width)) << line.text;
            lastHeight = l->getTextHeight();
        }
        EXPECT_GT(lastHeight, lineHeight * 2) << text;
    }
}

TEST(LabelTest, LinesBreakAtSpacesForWordsAndAnywhereInChinese) {
    auto latin = Label::create(kLatin, 24, 200);
    std::string joined;
    for (const TextLine& line : latin->getLayout().lines) {
        ASSERT_FALSE(line.text.empty());
        EXPECT_NE(line.text.back(), ' ');
        joined += (joined.empty() ? "" : " ") + line.text;
    }
    EXPECT_EQ(joined, kLatin);  // only spaces were dropped: no word was split

    auto chinese = Label::create(kChinese, 24, 200);
    EXPECT_GT(chinese->getLineCount(), 1u);
    std::string all;
    for (const TextLine& line : chinese->getLayout().lines) all += line.text;
    EXPECT_EQ(all, kChinese);
}

TEST(LabelTest, NewlinesAndSettersRelayout) {
    auto l = Label::create("one\ntwo\nthree", 20);
    EXPECT_EQ(l->getLineCount(), 3u);
    float h = l->getTextHeight();
    l->setFontSize(40);
    EXPECT_GT(l->getTextHeight(), h * 1.5f);
    l->setString("");
    EXPECT_EQ(l->getTextHeight(), 0);
    l->setString(kLatin);
    l->setWidth(0);
    EXPECT_EQ(l->getContentSize().width, l->getTextWidth());
    l->setDimensions(300, 500);
    EXPECT_EQ(l->getContentSize(), Size(300, 500));
    EXPECT_LT(l->getTextHeight(), 500);
}

// Columns that hold ink in a rasterised single line.
std::pair<int, int> inkColumns(const Image& img) {
    int lo = img.getWidth(), hi = -1;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (img.pixelAt(x, y)[3] > 0) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

TEST(LabelTest, AlignmentPlacesLinesInTheBox) {
    TextLayout layout = layoutText("Hello", kDefaultFontPath, 24, 0);
    ASSERT_TRUE(layout.ok);
    const int box = 300;
    auto left = rasterizeText(layout, 0, 1, kDefaultFontPath, 24, box, TextAlign::Left, {255, 0, 0, 255});
    auto centre = rasterizeText(layout, 0, 1, kDefaultFontPath, 24, box, TextAlign::Center, {255, 0, 0, 255});
    auto right = rasterizeText(layout, 0, 1, kDefaultFontPath, 24, box, TextAlign::Right, {255, 0, 0, 255});
    ASSERT_TRUE(left && centre && right);
    auto [l0, l1] = inkColumns(*left);
    auto [c0, c1] = inkColumns(*centre);
    auto [r0, r1] = inkColumns(*right);
    EXPECT_LT(l0, 5);
    EXPECT_GT(r1, box - 6);
    EXPECT_NEAR((c0 + c1) / 2.0, box / 2.0, 6);
    // The ink takes the text colour with straight alpha.
    const uint8_t* p = left->pixelAt(l0, 0);
    for (int y = 0; y < left->getHeight() && p[3] == 0; ++y) p = left->pixelAt(l0 + 2, y);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
}

TEST(LabelTest, DrawsThroughTheRendererAndMissingFontLogs) {
    NullRenderer r(Size(400, 400));
    auto l = Label::create(kLatin, 24, 200);
    l->setPosition(200, 200);
    l->visit(r, AffineTransform::identity(), 0);
    ASSERT_EQ(r.getQuadCount(), 1u);
    const Quad& q = r.getDrawCalls()[0].quads[0];
    // The text box is centred on the position (anchor 0.5, 0.5).
    EXPECT_FLOAT_EQ(q.v[0].pos.x, 100);
    EXPECT_FLOAT_EQ(q.v[2].pos.y, 200 + l->getTextHeight() / 2);

    std::vector<std::string> lines;
    setLogSink([&](LogLevel, const std::string&, const std::string& line) { lines.push_back(line); });
    auto bad = Label::create("x", 24);
    bad->setFontPath("/nonexistent/font.ttf");
    setLogSink(nullptr);
    EXPECT_EQ(bad->getTextHeight(), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/nonexistent/font.ttf"), std::string::npos);
}


// Sizes no int holds (a wrap width of 2^32 once overflowed the conversion to pixels; the sanitizer
// build stops there): a label takes any float, lays its text out and draws it.
TEST(LabelTest, SizesBeyondAnyPictureStillLayOutAndDraw) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    auto l = Label::create("a few words", 24, 4294967296.0f);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getLineCount(), 1u);
    l->setAnchorPoint(Vec2(0, 0));
    l->setPosition(0, 200);
    NullRenderer r(Size(400, 400));
    auto draw = [&] {
        r.beginFrame();
        l->visit(r, AffineTransform::identity(), 0);
    };
    draw();
    EXPECT_EQ(r.getQuadCount(), 1u);
    for (float width : {inf, nan, -inf, 1e30f}) {
        l->setWidth(width);
        EXPECT_EQ(l->getLineCount(), 1u) << width;
        draw();
        l->setDimensions(width, width);
        draw();
    }
    for (float size : {1e30f, inf, nan, -5.0f}) {
        l->setFontSize(size);
        draw();
    }
    l->setFontSize(24);
    l->setWidth(0);
    EXPECT_EQ(l->getLineCount(), 1u);
}

// Wrapping is greedy: every line fits, and the first character of the next line would not have.
TEST(LabelTest, WrappingFillsEveryLineAsFarAsItFits) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += kChinese + "，" + kChinese.substr(0, 9 * (i % 4 + 1)) + "。";
    auto l = Label::create(text, 28, 640);
    const TextLayout& layout = l->getLayout();
    ASSERT_GT(layout.lines.size(), 10u);
    auto width = [](const std::string& s) { return Label::create(s, 28)->getTextWidth(); };
    for (size_t i = 0; i + 1 < layout.lines.size(); ++i) {
        const std::string& line = layout.lines[i].text;
        EXPECT_LE(width(line), 640.0f) << i;
        EXPECT_EQ(float(layout.lines[i].width), width(line)) << i;
        const std::string& next = layout.lines[i + 1].text;
        size_t first = 1;
        while (first < next.size() && (static_cast<unsigned char>(next[first]) & 0xC0) == 0x80) ++first;
        // Closing punctuation stays with the character before it: the unit that moved down holds it.
        std::string unit = next.substr(0, first);
        for (const char* mark : {"，", "。"})
            if (next.compare(first, std::string(mark).size(), mark) == 0) unit += mark;
        EXPECT_GT(width(line + unit), 640.0f) << i;
    }
}

// A text far taller than the largest picture (4096): every piece is there to be drawn, none is cut
// off, and only the pieces on or near the target hold a picture.
TEST(LabelTest, ATallTextIsDrawnInPiecesAndOnlyPiecesNearTheTargetHoldPictures) {
    std::string text;
    for (int i = 0; i < 1500; ++i) text += "第" + std::to_string(i) + "行 line\n";
    auto l = Label::create(text, 24, 300);
    l->setAnchorPoint(Vec2(0, 1));
    ASSERT_GT(l->getTextHeight(), 4.0f * 4096);
    NullRenderer r(Size(400, 400));
    struct Case {
        const char* where;
        float scrolled;  // how far the text has moved up, pixels
    } cases[] = {{"top", 0}, {"middle", l->getTextHeight() * 0.5f}, {"end", l->getTextHeight() - 400}};
    for (const Case& c : cases) {
        l->setPosition(0, 400 + c.scrolled);
        r.beginFrame();
        l->visit(r, AffineTransform::identity(), 0);
        // The pieces drawn cover the whole window, edge to edge, without a gap.
        float low = 1e9f, high = -1e9f;
        for (const auto& call : r.getDrawCalls())
            for (const Quad& q : call.quads) {
                low = std::min(low, q.v[0].pos.y);
                high = std::max(high, q.v[2].pos.y);
            }
        EXPECT_LE(low, 0.0f) << c.where;
        EXPECT_GE(high, 400.0f) << c.where;
        EXPECT_LE(r.getQuadCount(), 3u) << c.where;
        EXPECT_LE(l->getRasterizedChunkCount(), 3u) << c.where;
    }
}


// Texts that exercise every way a line ends: wrapping at spaces and between Chinese characters, a
// word wider than the line, empty lines, "\r\n", a closing newline, spaces at line ends.
const std::string kMixedTexts[] = {
    "",
    "\n",
    "one\n\ntwo\r\nthree\n",
    kLatin + " " + kChinese + "\n" + kChinese + kChinese + "，。" + kLatin,
    std::string(700, 'w') + " tail   \n   lead",
    "隐私\t政策   " + std::string(90, 'x') + "私" + std::string(3, '\n'),
    "a " + std::string(40000, 'A') + "私 tail",  // a word far longer than a line is read
};

TEST(TextLayouterTest, AHugeWordIsBrokenIntoFullLinesNoneTooWide) {
    const std::string word(40000, 'A');
    TextLayout layout = layoutText("a " + word + " tail", kDefaultFontPath, 24, 300);
    ASSERT_GT(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines.front().text, "a");
    EXPECT_EQ(layout.lines.back().text.substr(layout.lines.back().text.size() - 4), "tail");
    std::string joined;
    for (size_t i = 1; i < layout.lines.size(); ++i) {
        EXPECT_LE(layout.lines[i].width, 300) << i;
        for (char c : layout.lines[i].text)
            if (c != ' ') joined += c;
    }
    EXPECT_TRUE(joined == word + "tail");  // every character once, in order (the break's space trimmed)
    // Each broken line is as full as it can be: one character more would not fit.
    EXPECT_GT(layout.lines[1].width, 300 - 24);
}

TEST(TextLayouterTest, LayingOutInTinyStepsGivesTheLinesOfOneGo) {
    for (int width : {0, 120, 300}) {
        for (const std::string& text : kMixedTexts) {
            TextLayout whole = layoutText(text, kDefaultFontPath, 24, width);
            TextLayout stepped;
            TextLayouter layouter(text, kDefaultFontPath, 24, width, stepped);
            int steps = 0;
            while (!layouter.step(stepped, 0)) ++steps;
            ASSERT_EQ(stepped.lines.size(), whole.lines.size()) << width << " " << text;
            for (size_t i = 0; i < whole.lines.size(); ++i) {
                EXPECT_EQ(stepped.lines[i].text, whole.lines[i].text) << i;
                EXPECT_EQ(stepped.lines[i].width, whole.lines[i].width) << i;
            }
            EXPECT_EQ(stepped.width, whole.width);
            EXPECT_EQ(stepped.height, whole.height);
            // A step of no time still adds a line, so a text of n lines takes at most n steps.
            EXPECT_LE(size_t(steps), whole.lines.size());
        }
    }
}

// The budget is counted in bytes of text: a step reads at least its bytes and adds at least one
// line, and stops within a line of that; the steps give the lines of one go.
TEST(TextLayouterTest, AStepReadsItsBudgetOfBytesAndAtLeastOneLine) {
    for (const std::string& text : kMixedTexts) {
        // The longest line, in bytes read, from steps of one line each.
        size_t longest = 0, lines = 0;
        {
            TextLayout one;
            TextLayouter byLine(text, kDefaultFontPath, 24, 120, one);
            for (size_t at = 0; !byLine.done(); ++lines) {
                byLine.step(one, 0);
                size_t now = byLine.done() ? text.size() : byLine.bytesRead();
                longest = std::max(longest, now - at);
                at = now;
            }
        }
        for (size_t budget : {size_t(1), size_t(40), size_t(100), size_t(1000)}) {
            TextLayout stepped;
            TextLayouter layouter(text, kDefaultFontPath, 24, 120, stepped);
            size_t start = 0, before = 0;
            while (!layouter.done()) {
                layouter.step(stepped, budget);
                EXPECT_GT(stepped.lines.size(), before) << budget << " " << text;
                if (!layouter.done()) {
                    size_t read = layouter.bytesRead() - start;
                    EXPECT_GE(read, budget) << text;
                    EXPECT_LT(read, budget + longest) << budget << " " << text;
                    start = layouter.bytesRead();
                }
                before = stepped.lines.size();
            }
            EXPECT_EQ(stepped.lines.size(), lines) << budget << " " << text;
        }
    }
}

// Characters that take no room (a hostile text of zero-width spaces) once made one line of the
// whole text, measured in one step: a wrapped line holds at most four bytes a pixel of its width.
TEST(TextLayouterTest, CharactersThatTakeNoRoomStillBreakIntoLines) {
    std::string zeroWidth;
    for (int i = 0; i < 20000; ++i) zeroWidth += "\xe2\x80\x8b";  // U+200B
    for (const std::string& text : {zeroWidth, "ab" + zeroWidth + " cd", zeroWidth + "\n" + zeroWidth}) {
        TextLayout whole = layoutText(text, kDefaultFontPath, 24, 120);
        ASSERT_GT(whole.lines.size(), 50u);
        for (const TextLine& line : whole.lines) EXPECT_LE(line.text.size(), 4u * 120 + 64);
        TextLayout stepped;
        TextLayouter layouter(text, kDefaultFontPath, 24, 120, stepped);
        int steps = 0;
        while (!layouter.step(stepped, 8192)) ++steps;
        EXPECT_GE(steps, 6);
        EXPECT_EQ(stepped.lines.size(), whole.lines.size());
    }
}

TEST(LabelTest, WithABudgetALongTextGrowsFrameByFrameAndDrawsTheSamePixels) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "第" + std::to_string(i) + "行 " + kLatin + "\n";
    auto whole = Label::create(text, 24, 300);
    auto sliced = Label::create("", 24, 300);
    sliced->setLayoutBudget(1);  // a line a frame
    int heard = 0;
    sliced->setLayoutListener([&](Label* l) {
        ++heard;
        EXPECT_EQ(l->getContentSize().height, l->getTextHeight());
    });
    sliced->setString(text);
    ASSERT_FALSE(sliced->isLayoutComplete());
    EXPECT_LT(sliced->getLineCount(), whole->getLineCount());
    for (auto* l : {whole.get(), sliced.get()}) l->setAnchorPoint(Vec2(0, 1));
    NullRenderer r(Size(300, 400));
    // Drawn at the top while it grows, then scrolled through once complete.
    auto drawAt = [&](Label* l, float scrolled) {
        l->setPosition(0, 400 + scrolled);
        r.beginFrame();
        l->visit(r, AffineTransform::identity(), 0);
    };
    for (int frame = 0; frame < 10000 && !sliced->isLayoutComplete(); ++frame) {
        sliced->update(1 / 60.0f);
        drawAt(sliced.get(), 0);
    }
    ASSERT_TRUE(sliced->isLayoutComplete());
    EXPECT_GT(heard, 1);
    EXPECT_EQ(sliced->getLineCount(), whole->getLineCount());
    EXPECT_EQ(sliced->getContentSize().height, whole->getContentSize().height);
    for (float scrolled : {0.0f, whole->getTextHeight() * 0.5f, whole->getTextHeight() - 400}) {
        std::vector<std::pair<Quad, std::vector<uint8_t>>> drawn[2];
        int k = 0;
        for (auto* l : {whole.get(), sliced.get()}) {
            drawAt(l, scrolled);
            for (const auto& call : r.getDrawCalls())
                for (const Quad& q : call.quads) drawn[k].push_back({q, call.texture ? call.texture->getPixels() : std::vector<uint8_t>{}});
            ++k;
        }
        ASSERT_EQ(drawn[0].size(), drawn[1].size()) << scrolled;
        for (size_t i = 0; i < drawn[0].size(); ++i) {
            for (int v = 0; v < 4; ++v) EXPECT_EQ(drawn[0][i].first.v[v].pos, drawn[1][i].first.v[v].pos) << scrolled;
            EXPECT_TRUE(drawn[0][i].second == drawn[1][i].second) << scrolled << " piece " << i;
        }
    }
}

}  // namespace
}  // namespace petal
