// The stages' art as the game shows it: the girl of the dress-up stage and the show as the layouts
// assemble her (the base body, her hair behind her, every dress on its holder), and the stages'
// backgrounds on tall windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "ArtContract.h"
#include "PackLint.h"

namespace {

using nlohmann::json;
using mivo::lint::Picture;

json layoutRoot(const std::string& file) {
    std::ifstream f(std::string(MIVO_TEST_ASSETS) + "/" + file);
    std::stringstream s;
    s << f.rdbuf();
    return json::parse(s.str())["root"];
}

const json* findNode(const json& n, const std::string& name) {
    if (n.value("name", "") == name) return &n;
    if (n.contains("children"))
        for (const json& c : n["children"])
            if (const json* f = findNode(c, name)) return f;
    return nullptr;
}

const json* child(const json& n, const std::string& name) {
    if (n.contains("children"))
        for (const json& c : n["children"])
            if (c.value("name", "") == name) return &c;
    return nullptr;
}

Picture load(const std::string& name) {
    const mivo::lint::Pack pack(MIVO_TEST_ASSETS);
    std::optional<Picture> p = mivo::lint::loadPicture(pack.resolve(name));
    EXPECT_TRUE(p) << name;
    return p ? *p : Picture{};
}

const unsigned char* px(const Picture& p, int x, int y) { return &p.rgba[(static_cast<size_t>(y) * p.w + x) * 4]; }

int distance(const unsigned char* a, const unsigned char* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

}  // namespace

// Whatever the base body wears under the dress (the colour at her chest, when it is not her skin)
// never shows: not below the shortest hem, not at the sides of the narrowest dress. Checked with
// every dress on the holder where the dress-up and show layouts put it.
TEST(OurGirl, NoDressShowsWhatTheBodyWearsUnderIt) {
    for (const char* file : {"Scene5.csb", "Scene6.csb"}) {
        const json root = layoutRoot(file);
        const json* girl = findNode(root, "girl");
        ASSERT_TRUE(girl) << file;
        const json* body = child(*girl, "body");
        const json* dress = child(*girl, "dress");
        ASSERT_TRUE(body && dress) << file;
        const double gh = (*girl)["size"][1];
        const Picture bodyPic = load((*body)["picture"]);
        ASSERT_GT(bodyPic.w, 0);
        // The body picture's top-left corner in the girl's y-up space (anchor 0.5, 0.5).
        const double bodyLeft = double((*body)["position"][0]) - bodyPic.w / 2.0;
        const double bodyTop = double((*body)["position"][1]) + bodyPic.h / 2.0;
        ASSERT_DOUBLE_EQ(gh, bodyPic.h) << "the body covers the girl's height";

        // Her skin is what the head shows in its middle; her chest, just under the neckline
        // (60 units below the top of the dress holder's pictures), shows what she wears.
        const unsigned char* skin = px(bodyPic, bodyPic.w / 2, static_cast<int>(bodyTop - 800));
        const mivo::art::DressCategory* dresses = nullptr;
        for (const mivo::art::DressCategory& c : mivo::art::dressCategories())
            if (c.holder == "dress") dresses = &c;
        ASSERT_TRUE(dresses);
        const Picture first = load(dresses->worn(0));
        const double holderX = (*dress)["position"][0], holderY = (*dress)["position"][1];
        const double necklineY = holderY + first.h / 2.0 - 60;
        const unsigned char* under = px(bodyPic, bodyPic.w / 2, static_cast<int>(bodyTop - necklineY));
        if (under[3] < 200 || distance(under, skin) < 30) continue;  // nothing worn under the dress

        for (int i = 0; i < dresses->count; ++i) {
            const Picture d = load(dresses->worn(i));
            ASSERT_GT(d.w, 0);
            // The dress picture's top-left corner in the body picture's pixels.
            const int ox = static_cast<int>(std::lround(holderX - d.w / 2.0 - bodyLeft));
            const int oy = static_cast<int>(std::lround(bodyTop - (holderY + d.h / 2.0)));
            int shown = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < bodyPic.h; ++y)
                for (int x = 0; x < bodyPic.w; ++x) {
                    const unsigned char* b = px(bodyPic, x, y);
                    if (b[3] < 200 || distance(b, under) > 24) continue;
                    const int dx = x - ox, dy = y - oy;
                    const bool covered = dx >= 0 && dy >= 0 && dx < d.w && dy < d.h && px(d, dx, dy)[3] >= 128;
                    if (covered) continue;
                    if (shown++ == 0) firstX = x, firstY = y;
                }
            EXPECT_EQ(shown, 0) << file << ": " << dresses->worn(i) << " leaves " << shown
                                << " pixels of what the body wears under it in view, the first at (" << firstX
                                << ", " << firstY << ") of " << (*body)["picture"].get<std::string>();
        }
    }
}

// The pictures the girl is built from stand over the stage's background on their own: none is cut
// flat at its edge (her long hair's ends, the hair behind the head, her feet, the fringe's side
// locks and the towel of the face layouts).
TEST(OurGirl, HerPicturesHaveClearEdges) {
    for (const char* name : {"6/body.png", "6/TF_back_0.png", "6/TF_back_8.png", "common/head_hair_back.png",
                             "common/head_bangs.png", "common/head_towel.png"}) {
        const Picture p = load(name);
        ASSERT_GT(p.w, 0) << name;
        EXPECT_TRUE(mivo::lint::edgesClear(p)) << name << " is cut at its edge";
    }
}

// A stage's background (768 x 1280) is scaled to cover the window and centred, while the stage is
// fitted by width and sits on the bottom edge: on a 1080 x 2400 phone the picture's rows 0 to 320
// (of columns 96 to 672) lie above the stage's design frame. That band carries drawn content
// (outlined things, not only the wall's pattern or the sky's gradient): at most a quarter of its
// 96 x 80 tiles are bare.
TEST(OurPack, StageBackgroundsCarryTheirSceneAboveTheStageOnTallWindows) {
    const double winW = 1080, winH = 2400, picW = 768, picH = 1280;
    const double cover = std::max(winW / picW, winH / picH), stage = winW / picW;
    const int above = static_cast<int>(std::lround(picH - picH * stage / cover));  // 320
    const int left = static_cast<int>(std::lround((picW * cover - winW) / 2 / cover));  // 96
    ASSERT_EQ(above, 320);
    ASSERT_EQ(left, 96);
    for (const char* name : {"bg/home.png", "bg/spa.png", "bg/makeup.png", "bg/dress.png"}) {
        const Picture p = load(name);
        ASSERT_EQ(p.w, picW) << name;
        ASSERT_EQ(p.h, picH) << name;
        int bare = 0, tiles = 0;
        std::string where;
        for (int ty = 0; ty < above; ty += 80)
            for (int tx = left; tx < p.w - left; tx += 96) {
                ++tiles;
                int ink = 0;  // pixels of an outline (dark) in the tile
                for (int y = ty; y < ty + 80; ++y)
                    for (int x = tx; x < tx + 96; ++x) {
                        const unsigned char* c = px(p, x, y);
                        if (0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2] < 110) ++ink;
                    }
                if (ink < 20) {
                    ++bare;
                    where += " (" + std::to_string(tx) + ", " + std::to_string(ty) + ")";
                }
            }
        EXPECT_LE(bare * 4, tiles) << name << ": " << bare << " of " << tiles
                                   << " tiles above the stage are bare on a 9:20 window:" << where;
    }
}
