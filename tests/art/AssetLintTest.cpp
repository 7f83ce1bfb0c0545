// mivo-asset-lint against the pack the build wrote and against broken copies of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include <cairo.h>

#include "ArtContract.h"
#include "PackLint.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using testing::Contains;
using testing::HasSubstr;

namespace {

// Reads in binary mode and hands back the whole file as raw bytes, so the result serves both for
// parsing and for comparing two files byte by byte. A file that cannot be opened gives an empty
// string rather than an error; ordered_json::parse then throws on it.
std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Gives each test a writable copy of the pack to damage, so the pack at MIVO_TEST_ASSETS, which
// the other tests read, stays as the build wrote it. The tests break files under dir_ and then
// call lint() in-process, or run the command-line tool on the same folder when the exit status
// matters.
class BrokenPack : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep tests that run at the same time in
        // separate folders.
        dir_ = fs::temp_directory_path() /
               ("mivo-art-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left a folder of this name. It has to go first,
        // because a recursive copy without an overwrite option fails on files that already exist.
        fs::remove_all(dir_);
        fs::copy(MIVO_TEST_ASSETS, dir_, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Hands the callback only the "root" node but writes the whole document back, so members
    // beside it, such as "timeline", survive the edit. The file is read completely before it is
    // opened for writing, and the temporary stream closes at the end of its statement, so a
    // following edit or lint sees the finished file.
    void editLayout(const std::string& file, const std::function<void(ordered_json&)>& edit) {
        ordered_json j = ordered_json::parse(readFile(dir_ / file));
        edit(j["root"]);
        std::ofstream(dir_ / file) << j.dump(1);
    }
    // Looks at direct children only and returns the first with that name; deeper nodes are reached
    // by nesting calls. The pointer leads into the caller's tree, so writing through it changes
    // the layout. It goes stale once the array holding the node is erased from or grown. Callers
    // dereference it unchecked, so the names they ask for must exist in the pack.
    static ordered_json* child(ordered_json& n, const std::string& name) {
        for (auto& c : n["children"])
            if (c.value("name", "") == name) return &c;
        return nullptr;
    }
    std::vector<std::string> lint() { return mivo::lint::lintPack(dir_.string()); }

    fs::path dir_;
};

// Painting an opaque colour over the whole surface gives every pixel full alpha, the outermost
// rows and columns included. That is what the tests of clear edges and of transparency outside a
// part rely on. An existing file at the path is replaced.
void writeOpaquePng(const fs::path& p, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.8, 0.2, 0.4);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, p.string().c_str());
    cairo_surface_destroy(s);
}

// Runs a command through the shell and returns its exit status with what it printed to standard
// output. Standard error is not captured unless the command redirects it. The status is -1 when
// the command could not be started or did not exit normally, so it can't be mistaken for 0 or 1.
std::pair<int, std::string> run(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return {-1, ""};
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // pclose returns a wait status, not the exit code, so it must be unpacked before it is
    // compared with 0 or 1. It comes after the read loop has reached the end of the output, so the
    // command is never cut off while still writing.
    int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace

TEST(AssetLint, GeneratedPackKeepsTheContract) {
    // This is also the baseline for the BrokenPack tests that compare the number of findings:
    // their counts only hold while the untouched pack has none.
    std::vector<std::string> problems = mivo::lint::lintPack(MIVO_TEST_ASSETS);
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

// Items of one category must look different: the player picks among them by their icons and
// sees the worn picture change. Equal pictures give equal files (one encoder, no time stamps).
TEST(OurPack, ItemsOfACategoryAllLookDifferent) {
    const mivo::lint::Pack pack(MIVO_TEST_ASSETS);
    // Each call starts with an empty map, so pictures are compared within one set only; an icon
    // may equal a picture of another category. A failed ASSERT leaves just this lambda, and the
    // remaining categories are still checked.
    auto checkDistinct = [&](const std::string& what, int count, const std::function<std::string(int)>& name) {
        std::map<std::string, int> seen;  // file bytes -> first item with them
        for (int i = 0; i < count; ++i) {
            const std::string path = pack.resolve(name(i));
            ASSERT_FALSE(path.empty()) << name(i);
            // emplace does not replace an existing entry, so the first item with given bytes stays
            // in the map. If items 2, 5 and 7 were equal, 5 and 7 would each be reported as
            // looking like item 2.
            auto [at, fresh] = seen.emplace(readFile(path), i);
            EXPECT_TRUE(fresh) << what << ": item " << i << " (" << name(i) << ") looks like item " << at->second
                               << " (" << name(at->second) << ")";
        }
    };
    for (const mivo::art::DressCategory& c : mivo::art::dressCategories()) {
        checkDistinct(c.field + " icons", c.count, c.icon);
        checkDistinct(c.field + " worn", c.count, c.worn);
    }
    for (const mivo::art::MakeupCategory& c : mivo::art::makeupCategories())
        checkDistinct(c.field + " swatches", c.count, c.icon);
}

// A drawing that runs past its picture looks cut flat: a tool or item shown on its own over other
// art, a lash or a shadow that stops in a straight line. Every picture of our pack keeps its
// outermost rows and columns clear, but the backgrounds (opaque through) and the pictures made to
// fill their place or to run on under something that covers them.
TEST(OurPack, PicturesHaveClearEdgesButThoseMadeToFill) {
    // Keys are paths relative to the pack with forward slashes and must match the walk below
    // exactly. The text beside each is the reason for the exception and is printed if the picture
    // disappears.
    const std::map<std::string, const char*> madeToFill = {
        {"3/3.png", "the eye cream's clear layer, a faint wash over the whole picture"},
        {"3/mianmotouming.png", "the mask's clear layer, likewise"},
        {"common/hui.png", "the dimming veil, stretched over the window"},
        {"printscreen/printscreen_alpha_bg.png", "the photo pop-up's veil"},
        {"common/ads.png", "the banner, edge to edge"},
        {"common/tray_bg.png", "the tray's band runs off the window's sides and bottom"},
        {"common/list_bg.png", "the strip's panel meets the window's right edge"},
        {"apps/slot.png", "an app slot's plate fills its slot"},
        {"common/head_bust.png", "the shoulders run on under the tray"},
        {"common/head_hair_back.png", "the long hair runs on behind the shoulders, under the tray"},
        {"6/face_default.png", "the face fills the girl's face box; her own head lies under its rim"},
        {"common/yingzi.png", "a soft shadow that fades out at its border"},
        {"particle/dot.png", "a soft spark that fades out at its border"},
        {"particle/mist.png", "likewise"},
    };
    const mivo::lint::Pack pack(MIVO_TEST_ASSETS);
    std::vector<std::string> cut;
    size_t checked = 0;
    std::set<std::string> seen;
    // Walks the files on disk instead of a list of names, so a newly added picture is covered
    // without touching this test.
    for (const auto& e : fs::recursive_directory_iterator(MIVO_TEST_ASSETS)) {
        if (!e.is_regular_file()) continue;
        const std::string name = fs::relative(e.path(), MIVO_TEST_ASSETS).generic_string();
        std::optional<mivo::lint::Picture> pic = mivo::lint::loadPicture(e.path().string());
        if (!pic) continue;  // not a picture
        // Recorded before any picture is skipped, so the check on madeToFill at the end also finds
        // exceptions that are fully opaque.
        seen.insert(name);
        bool opaque = true;
        // Alpha is every fourth byte, starting at index 3: a picture of two pixels has it at 3 and
        // 7. The loop ends at the first pixel that is not fully opaque.
        for (size_t i = 3; i < pic->rgba.size() && opaque; i += 4) opaque = pic->rgba[i] == 255;
        if (opaque || madeToFill.count(name)) continue;
        ++checked;
        if (!mivo::lint::edgesClear(*pic)) cut.push_back(name);
    }
    std::string list;
    // Names are collected first and reported together, so one run shows every picture that needs
    // redrawing.
    for (const std::string& n : cut) list += "\n  " + n;
    EXPECT_TRUE(cut.empty()) << "cut at the edge:" << list;
    // Every tool, item, icon and overlay the game names is among them.
    for (const std::vector<std::string>& names : {mivo::art::cutoutPictures(), mivo::art::overlayPictures()})
        for (const std::string& name : names) {
            const std::string path = pack.resolve(name);
            ASSERT_FALSE(path.empty()) << name;
            // A cutout or overlay on the exception list would escape the edge check, so the two
            // sets must not overlap.
            EXPECT_FALSE(madeToFill.count(fs::relative(path, MIVO_TEST_ASSETS).generic_string())) << name;
        }
    // Fails for an exception whose picture was removed or renamed, so the list can't keep entries
    // that no longer apply.
    for (const auto& [name, why] : madeToFill) EXPECT_TRUE(seen.count(name)) << name << " (" << why << ") is gone";
    // Guards against passing with next to nothing examined; only pictures that reached edgesClear
    // are counted.
    EXPECT_GT(checked, 500u);
}

// An item icon shows its item large and centred on its plate: the ink that is not the plate's own
// colour spans at least half the plate's inside and is centred on it.
TEST(OurPack, SmallItemsFillTheirIconsAndSitInTheMiddle) {
    const mivo::lint::Pack pack(MIVO_TEST_ASSETS);
    // The second number is half the side of the square scanned around the centre: 38 gives a 76 by
    // 76 window.
    std::vector<std::pair<std::string, int>> icons;  // picture, half the side of the plate's inside
    for (const mivo::art::DressCategory& c : mivo::art::dressCategories()) {
        if (c.id > 3) continue;  // shoes, headwear, earrings: the small ones
        for (int i = 0; i < c.count; ++i) icons.emplace_back(c.icon(i), 38);
    }
    icons.emplace_back("5/btn_earring.png", 32);  // inside the white disc
    icons.emplace_back("5/btn_shoe.png", 32);
    for (const auto& [name, half] : icons) {
        std::optional<mivo::lint::Picture> pic = mivo::lint::loadPicture(pack.resolve(name));
        ASSERT_TRUE(pic) << name;
        const int cx = pic->w / 2, cy = pic->h / 2;
        // Returns a pointer to the pixel's RGBA bytes without a bounds check, so the window and
        // the plate sample must lie inside the picture. With half 38, the sample row is cy - 40,
        // which needs a picture at least 80 pixels high.
        auto px = [&](int x, int y) { return &pic->rgba[(static_cast<size_t>(y) * pic->w + x) * 4]; };
        const unsigned char* plate = px(cx, cy - half - 2);  // the plate just inside its rim
        // The limits start inverted, so the first ink pixel sets all four. If no ink is found,
        // maxX stays -1 and the assertion after the scan stops the test before the limits are
        // used.
        int minX = pic->w, maxX = -1, minY = pic->h, maxY = -1;
        for (int y = cy - half; y < cy + half; ++y)
            for (int x = cx - half; x < cx + half; ++x) {
                const unsigned char* p = px(x, y);
                // Sums the differences of the three colour channels and ignores alpha. Against a
                // plate of (250, 220, 230), the pixel (230, 210, 220) differs by 40 and counts as
                // plate, while (180, 200, 210) differs by 110 and counts as ink.
                if (std::abs(p[0] - plate[0]) + std::abs(p[1] - plate[1]) + std::abs(p[2] - plate[2]) < 80) continue;
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        ASSERT_GE(maxX, 0) << name << ": no item on the plate";
        // Only the longer side has to be large, so a wide, low item passes. With half 38, ink from
        // column 20 to column 57 spans 57 - 20 + 1 = 38 pixels and just passes.
        EXPECT_GE(std::max(maxX - minX, maxY - minY) + 1, half) << name << ": the item is tiny";
        // The division is whole-number: the middle of the ink may be off by 7 pixels when half is
        // 38 and by 6 when it is 32.
        EXPECT_LE(std::abs((minX + maxX) / 2 - cx), half / 5) << name << ": off-centre across";
        EXPECT_LE(std::abs((minY + maxY) / 2 - cy), half / 5) << name << ": off-centre up or down";
    }
}

// Tools, items and overlays, named by the game or shown by the layout nodes that hold them.
TEST(AssetLint, PicturesCutAtTheEdgeAreAWarningThatKeepsTheExitStatus) {
    // This test makes its own copy because it does not use the BrokenPack fixture. The checks
    // below are EXPECTs, which don't end the test, so the removal at the end is still reached when
    // one fails.
    const fs::path dir = fs::temp_directory_path() / ("mivo-art-edge-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(MIVO_TEST_ASSETS, dir, fs::copy_options::recursive);
    // The complete output is compared below, so these replacements may set off the edge warning
    // and nothing else; keep that in mind when changing a size.
    writeOpaquePng(dir / "3/_0044_1.png", 200, 150);  // full-bleed on purpose
    writeOpaquePng(dir / "3/lianshi.png", 40, 56);       // a water drop on the face, named by the game
    writeOpaquePng(dir / "3/yantie2.png", 160, 76);      // an eye patch, named by its layout node
    writeOpaquePng(dir / "home/biyan.png", 120, 40);     // the home girl's closed eyes, likewise
    auto [status, out] = run(std::string(MIVO_TEST_LINT) + " " + dir.string());
    EXPECT_EQ(status, 0);
    // Compares the whole text, order included: pictures named by the game come first, then those
    // found through layout nodes, with Scene1.csb before Scene3.csb. An extra or missing warning
    // fails the test as well.
    EXPECT_EQ(out,
              "warning: 3/_0044_1.png: the drawing reaches the picture's edge and looks cut flat\n"
              "warning: 3/lianshi.png: the drawing reaches the picture's edge and looks cut flat\n"
              "warning: home/biyan.png (shown by Scene1.csb biyan): the drawing reaches the picture's edge and "
              "looks cut flat\n"
              "warning: 3/yantie2.png (shown by Scene3.csb yantie2): the drawing reaches the picture's edge and "
              "looks cut flat\n");
    fs::remove_all(dir);
}

// Breaks five files, two by deleting them and three by overwriting their contents. The bad picture
// must be reported twice: once for the file itself and once for the layout node that shows it.
TEST_F(BrokenPack, MissingAndBrokenFilesAreNamedAndTheToolExitsWithOne) {
    fs::remove(dir_ / "sound/click_btn.mp3");
    fs::remove(dir_ / "4/K_003_1.png");
    std::ofstream(dir_ / "3/_0066_1.png") << "not a picture";
    // The JSON stops in the middle of an object, so the parser fails before any node can be looked
    // at.
    std::ofstream(dir_ / "Scene2.csb") << "{ \"format\": \"mivo-layout\", ";
    // The file keeps its .mp3 name and only its contents change, so the finding has to come from
    // the bytes.
    std::ofstream(dir_ / "sound/shua.mp3") << "RIFF....WAVE";

    std::vector<std::string> problems = lint();
    EXPECT_THAT(problems, Contains("click_btn.mp3: missing sound"));
    EXPECT_THAT(problems, Contains("4/K_003_1.png: missing picture"));
    EXPECT_THAT(problems, Contains("3/_0066_1.png: picture cannot be decoded (not a valid PNG)"));
    EXPECT_THAT(problems, Contains("Scene3_tool.csb: node Scene3_tool/tool/tool1/pentou1: picture 3/_0066_1.png "
                                   "cannot be decoded"));
    EXPECT_THAT(problems, Contains("Scene2.csb: not a layout file (the JSON does not parse)"));
    EXPECT_THAT(problems, Contains("shua.mp3: sound is not an MP3 file"));
    // The number of findings is left open, since one broken file may be reported for several
    // users. Each finding must still mention one of the five files, so damage to one does not
    // bring up complaints about healthy ones.
    for (const std::string& p : problems)
        EXPECT_TRUE(p.find("click_btn") != std::string::npos || p.find("K_003") != std::string::npos ||
                    p.find("_0066_1") != std::string::npos || p.find("Scene2.csb") != std::string::npos ||
                    p.find("shua") != std::string::npos)
            << "unrelated problem: " << p;

    auto [status, out] = run(std::string(MIVO_TEST_LINT) + " " + dir_.string());
    EXPECT_EQ(status, 1);
    EXPECT_THAT(out, HasSubstr("click_btn.mp3: missing sound\n"));
    // The untouched pack through the same tool shows the other side: status 0 and no output, so
    // not even a warning.
    auto [okStatus, okOut] = run(std::string(MIVO_TEST_LINT) + " " + MIVO_TEST_ASSETS);
    EXPECT_EQ(okStatus, 0);
    EXPECT_EQ(okOut, "");
}

// Each case pairs one edit of a layout with the full message it must cause. Layouts are named by
// file, and the edit receives that file's root node.
TEST_F(BrokenPack, StructureTheCodeWalksIsChecked) {
    struct Case {
        const char* file;
        std::function<void(ordered_json&)> edit;
        const char* expected;
    };
    // Cases on the same file add up in this order, because each edit reads what the previous one
    // wrote. A case must therefore not look up a node under a name that an earlier case changed.
    // Some messages carry numbers derived from the edit: giving the box meibihe2 the tag 7 makes
    // the linter look for its pencil under 8.
    const std::vector<Case> cases = {
        {"Scene1.csb", [](ordered_json& r) { (*child(r, "start"))["name"] = "begin"; },
         "Scene1.csb: missing node start"},
        {"Scene3_tool.csb", [](ordered_json& r) { (*child(*child(r, "tool"), "tool2"))["position"] = {700, 0}; },
         "Scene3_tool.csb: tray page tool2 lies at (700, 0), expected (768, 0) unscaled: pages are 768 apart"},
        {"Scene4_tool.csb",
         [](ordered_json& r) {
             auto& kids = (*child(*child(r, "tool"), "tool2"))["children"];
             // Finds the node directly before kouhong1, its shadow, and erases that. With kouhong1
             // at index 5, the match comes at i = 4 and index 4 goes. The i + 1 bound keeps the
             // look-ahead inside the array.
             for (size_t i = 0; i + 1 < kids.size(); ++i)
                 if (kids[i + 1]["name"] == "kouhong1") {
                     // Erasing shifts the later children, so the loop has to stop here.
                     kids.erase(i);
                     break;
                 }
         },
         "Scene4_tool.csb: tool tool2/kouhong1 (tag 202) has no \"yingzi\" shadow with the same tag before it"},
        {"Scene4_tool.csb",
         [](ordered_json& r) {
             // Emptying the whole child list takes the "flag" node with it.
             auto* pencil = child(*child(*child(r, "tool"), "tool1"), "bi2");
             (*pencil)["children"] = ordered_json::array();
         },
         "Scene4_tool.csb: tool bi2 has no \"flag\" child"},
        {"Scene4_tool.csb", [](ordered_json& r) { (*child(*child(*child(r, "tool"), "tool2"), "saihonghekai"))["name"] = "x"; },
         "Scene4_tool.csb: box saihonghe has no open twin saihonghekai on its page"},
        {"Scene4_tool.csb", [](ordered_json& r) { (*child(*child(*child(r, "tool"), "tool1"), "meibihe2"))["tag"] = 7; },
         "Scene4_tool.csb: the first child tagged 8 beside box meibihe2 is missing, expected bi2"},
        {"apps/tuichu_shu.csb", [](ordered_json& r) { (*child(*child(r, "gengduo"), "slot"))["children"].erase(0); },
         "apps/tuichu_shu.csb: app slot tuichu_shu/gengduo/slot has no text child \"name\""},
        {"apps/tuichu_shu.csb", [](ordered_json& r) { (*child(*child(r, "gengduo"), "slot"))["tag"] = 2; },
         "apps/tuichu_shu.csb: app slot tuichu_shu/gengduo/slot has the tag 2 of another slot; each slot needs a tag "
         "of its own"},
        {"Scene3.csb", [](ordered_json& r) { (*child(r, "alpha0_71"))["position"] = {500, 600}; },
         "Scene3.csb: alpha0_71 lies at (500, 600), expected (520.94, 624.64)"},
        {"Scene3.csb", [](ordered_json& r) { (*child(r, "doudou"))["z"] = -1; },
         "Scene3.csb: doudou is drawn under mianmo; it must be drawn over it"},
        {"Scene4.csb", [](ordered_json& r) { (*child(*child(r, "face"), "mouth"))["scale"] = 1.5; },
         "Scene4.csb: face/mouth is scaled; scale its parent, never the part"},
        {"Scene4.csb", [](ordered_json& r) { (*child(*child(r, "face"), "meimao"))["size"] = {400, 80}; },
         "Scene4.csb: face/meimao has content size 400x80, but its init picture 4/MM_0014_1.png is 440x90"},
        {"Scene5.csb", [](ordered_json& r) { (*child(*child(r, "girl"), "face"))["size"] = {160, 160}; },
         "Scene5.csb: girl/face is 160x160, not the aspect ratio of Scene4.csb face (540x680)"},
        {"Scene4.csb", [](ordered_json& r) { (*child(r, "face"))["anchor"] = {0, 0}; },
         "Scene4.csb: face must have anchor (0.5, 0.5)"},
        {"apps/add_more_anim_node.csb", [](ordered_json& r) { (*child(*child(r, "name_root"), "name2"))["tag"] = 9; },
         "apps/add_more_anim_node.csb: slot add_more_anim_node/root/slot2 (tag 2) has no text in \"name_root\" with "
         "the same tag"},
    };
    // The breaks touch different nodes, so one broken copy holds them all.
    for (const Case& c : cases) editLayout(c.file, c.edit);
    std::vector<std::string> problems = lint();
    for (const Case& c : cases) EXPECT_THAT(problems, Contains(c.expected)) << testing::PrintToString(problems);
    // The equal count means each break causes exactly one finding. A new case that also upsets a
    // second rule fails here even if its own message appears.
    EXPECT_EQ(problems.size(), cases.size()) << testing::PrintToString(problems);
}

// Three draw pictures get the size of some other picture, and a fourth keeps the right size but is
// opaque throughout. The size rule and the transparency rule are thus tested apart from each
// other.
TEST_F(BrokenPack, PaintingPicturesMustMatchAndStayInsideTheirPart) {
    // A draw picture of the wrong size, and a makeup draw picture painted over its whole box.
    fs::copy_file(dir_ / "4/A_0000_1.png", dir_ / "4/Z_00003_1.png", fs::copy_options::overwrite_existing);
    // The target already exists in the copy, and copy_file fails on an existing file unless told
    // to overwrite it.
    fs::copy_file(dir_ / "common/face_skin.png", dir_ / "3/A_0004_1.png", fs::copy_options::overwrite_existing);
    fs::copy_file(dir_ / "4/_0081_1.png", dir_ / "4-1/B_0015_1.png", fs::copy_options::overwrite_existing);
    // At 460x140 it matches its init picture, so the size check has nothing to report and the
    // finding must come from the paint outside the part.
    writeOpaquePng(dir_ / "4-1/B_0016_1.png", 460, 140);  // the eyeliner part's size, colour everywhere
    std::vector<std::string> problems = lint();
    EXPECT_THAT(problems, Contains("4/Z_00003_1.png: draw picture is 40x44, its init picture 4/Z_00001_1.png is 180x100"));
    EXPECT_THAT(problems, Contains("3/A_0004_1.png: draw picture is 540x680, its init picture 3/mianmotouming.png is "
                                   "500x640"));
    EXPECT_THAT(problems, Contains("4-1/B_0015_1.png: draw picture is 110x110, its init picture 4-1/B_0013_1.png is "
                                   "460x140"));
    EXPECT_THAT(problems, Contains("4-1/B_0016_1.png: makeup draw picture is not transparent outside its part"));
}

// Covers layout members, picture and particle names, a timeline and a particle plist. Every broken
// value lies outside the limit quoted in its message, such as opacity 300 against [0, 255] or a
// duration of 4000 against [0, 3600].
TEST_F(BrokenPack, NumbersOutOfRangeAndNamesLeavingThePackAreErrors) {
    editLayout("Scene1.csb", [](ordered_json& r) {
        (*child(r, "start"))["position"] = {1e6, 0};
        (*child(r, "title"))["scale"] = 1e4;
        (*child(r, "girl"))["picture"] = "../../../../etc/hostname";
        (*child(r, "biyan"))["picture"] = "/etc/passwd";
        (*child(r, "common"))["opacity"] = 300;
        // The name starts with a proper pack folder and climbs out only in the middle, so looking
        // at its beginning alone would not catch it.
        r["children"].push_back({{"kind", "particle"}, {"name", "fx"}, {"file", "particle/../../fx.plist"}});
        // 4294967296 is 2 to the power of 32, one more than a 32-bit unsigned integer can hold, so
        // the range must be checked before the value is narrowed.
        r["children"].push_back({{"kind", "text"}, {"name", "t"}, {"width", 4294967296.0}});
    });
    {
        // The timeline sits beside "root", where editLayout's callback can't reach it, so this
        // file is parsed and written by hand.
        ordered_json j = ordered_json::parse(readFile(dir_ / "apps/add_more_anim_node.csb"));
        j["timeline"]["duration"] = 4000;
        // Only the second component exceeds 1000, so each component has to be checked, not just
        // the first.
        j["timeline"]["tracks"][0]["keys"][1]["value"] = {1, 2000};
        std::ofstream(dir_ / "apps/add_more_anim_node.csb") << j.dump(1);
    }
    std::string plist = readFile(dir_ / "particle/daxing.plist");
    // Edits the plist as text and replaces the first match only. The search string must match the
    // generated file exactly, spacing included; if that format changes, the assertion names the
    // text that was not found instead of letting the edit silently do nothing. The string is
    // captured by reference, so both replacements end up in the one write below.
    auto replace = [&](const std::string& from, const std::string& to) {
        size_t at = plist.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        plist.replace(at, from.size(), to);
    };
    replace("<string>particle/heart.png</string>", "<string>/etc/hostname</string>");
    replace("<key>speed</key><real>260</real>", "<key>speed</key><real>1e9</real>");
    std::ofstream(dir_ / "particle/daxing.plist") << plist;

    const std::vector<std::string> expected = {
        "Scene1.csb: node Scene1/start: member \"position\" must lie in [-100000, 100000]; the game keeps its default",
        "Scene1.csb: node Scene1/title: member \"scale\" must lie in [-1000, 1000]; the game keeps its default",
        "Scene1.csb: node Scene1/common: member \"opacity\" must lie in [0, 255]; the game keeps its default",
        "Scene1.csb: node Scene1/t: member \"width\" must lie in [0, 100000]; the game keeps its default",
        "Scene1.csb: node Scene1/girl: picture \"../../../../etc/hostname\" holds a \"..\" part; names must stay "
        "inside the pack",
        "Scene1.csb: node Scene1/biyan: picture \"/etc/passwd\" is absolute; names must stay inside the pack",
        "Scene1.csb: node Scene1/fx: particle file \"particle/../../fx.plist\" holds a \"..\" part; names must stay "
        "inside the pack",
        "daxing.plist: textureFileName \"/etc/hostname\" is absolute; names must stay inside the pack",
        "daxing.plist: key speed must lie in [-100000, 100000]; the game keeps its default",
        "apps/add_more_anim_node.csb: timeline duration must lie in [0, 3600]; the game takes the last key's time",
        "apps/add_more_anim_node.csb: timeline track 0 key 1: \"value\" must lie in [-1000, 1000]; the game leaves "
        "the track out",
    };
    std::vector<std::string> problems = lint();
    for (const std::string& e : expected) EXPECT_THAT(problems, Contains(e)) << testing::PrintToString(problems);
    // Eleven values were broken and eleven findings are expected. A name that leaves the pack must
    // therefore be reported once, without a second complaint that the picture is missing.
    EXPECT_EQ(problems.size(), expected.size()) << testing::PrintToString(problems);
    auto [status, out] = run(std::string(MIVO_TEST_LINT) + " " + dir_.string());
    // Status 1 shows that these findings count as errors, unlike the edge warnings, which leave it
    // at 0.
    EXPECT_EQ(status, 1);
}

// Runs the generator twice with the same arguments into two folders and compares the results file
// by file. Two jobs are used, so the output must not depend on the order in which parallel work
// finishes.
TEST(ArtGenerator, WritesTheSameBytesEveryRun) {
    fs::path a = fs::temp_directory_path() / ("mivo-artgen-a-" + std::to_string(::getpid()));
    fs::path b = fs::temp_directory_path() / ("mivo-artgen-b-" + std::to_string(::getpid()));
    for (const fs::path& d : {a, b}) {
        // Files left from an earlier run would otherwise be compared as if this run had written
        // them.
        fs::remove_all(d);
        // The variable set in front of the command works because run() goes through a shell. The
        // redirect at the end brings the generator's error text into out, where the assertion can
        // print it.
        auto [status, out] =
            // Fontconfig keeps its caches to the end of the process, as the pack's own build step knows.
            run(std::string("LSAN_OPTIONS=suppressions=") + MIVO_TEST_LSAN_SUPP + " " + MIVO_TEST_ARTGEN + " " +
                d.string() + " --jobs 2 --lame " + MIVO_TEST_LAME + " 2>&1");
        ASSERT_EQ(status, 0) << out;
    }
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(a)) {
        if (!e.is_regular_file()) continue;
        ++files;
        // Maps a file to its counterpart by its path below the folder: a/3/x.png is compared with
        // b/3/x.png.
        fs::path other = b / fs::relative(e.path(), a);
        ASSERT_TRUE(fs::exists(other)) << other;
        EXPECT_EQ(readFile(e.path()), readFile(other)) << fs::relative(e.path(), a);
    }
    // An empty folder would pass the loop without a single comparison, so a minimum number of
    // files is required.
    EXPECT_GT(files, 500u);
    fs::remove_all(a);
    fs::remove_all(b);
}
