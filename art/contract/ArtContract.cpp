/*
 * Holds the art pack contract as data and derives picture lists from it. The catalogues of makeup
 * tools, swatch strips and dress items turn a stored value or an item index into a picture name,
 * and paintRows, requiredFiles, cutoutPictures and overlayPictures walk them, so a changed name
 * formula reaches the lists that use it. The other tables are literal and repeat file and node
 * names by hand, so a rename must be carried through them. Fixed tables are built on first use in
 * function-local statics and returned by const reference, while derived lists are built afresh and
 * returned by value.
 */
#include "ArtContract.h"

#include <set>

namespace mivo::art {

namespace {

// Adds no zero padding, so the zeros in a picture name have to come from the prefix beside each
// call.
std::string num(int n) { return std::to_string(n); }

// Names with a two-way prefix: the first below 10, the second otherwise.
std::string pre2(const std::string& low, const std::string& high, int n, const std::string& tail) {
    // Keeps a four-digit number across the step to two digits: with prefixes "4-2/B_000" and
    // "4-2/B_00", 9 gives "4-2/B_0009_1.png" and 10 gives "4-2/B_0010_1.png".
    return (n < 10 ? low : high) + num(n) + tail;
}

// Both ends are included, so range(0, 4) holds five values; the result is empty when b is below a.
std::vector<int> range(int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
}

}  // namespace

const std::vector<std::string>& searchPaths() {
    // The order is part of the contract, because a name found in an earlier folder wins over the
    // same name in a later one.
    static const std::vector<std::string> p{"common", "sound", "particle"};
    return p;
}

// Each entry pairs a tray tool with the face part it paints and the saved field it reads. Two
// tools may share a field yet use different pictures, and several tools may share one part, so
// neither works as a unique key; the node name does.
const std::vector<MakeupTool>& makeupTools() {
    static const std::vector<MakeupTool> tools = [] {
        std::vector<MakeupTool> t;
        // These ranges must cover what the matching swatch strips in makeupCategories store. The
        // liner runs from 1 to 12 because its strip stores i + 1, while the brow, shade and lash
        // strips store i itself.
        auto brow = range(0, 4), shade = range(0, 7), liner = range(1, 12), lash = range(0, 4);
        // The three brow pencils share one tip sequence: this one takes B_0005 to B_0009, bi2
        // takes B_0010 to B_0014 and bi3 takes B_0000 to B_0004. Changing an offset makes two
        // pencils show the same tips.
        t.push_back({"bi1", "4/C_0001_1.png", "meimao", "4/MM_0014_1.png", "MeiMao1", brow,
                     [](int v) { return "4/MM_000" + num(v) + "_1.png"; },
                     [](int v) { return "4/B_000" + num(v + 5) + "_1.png"; }, 4.41f, 219.22f});
        // The number of zeros tells the brow families apart, so it must not be tidied up. For
        // value 3 the draw pictures are MM_0003 for bi1, MM_00003 for bi2 and MM_000003 for bi3.
        t.push_back({"bi2", "4/C_0002_1.png", "meimao", "4/MM_0014_1.png", "MeiMao2", brow,
                     [](int v) { return "4/MM_0000" + num(v) + "_1.png"; },
                     [](int v) { return "4/B_001" + num(v) + "_1.png"; }, 7.91f, 230.18f});
        t.push_back({"bi3", "4/C_0000_1.png", "meimao", "4/MM_0014_1.png", "MeiMao3", brow,
                     [](int v) { return "4/MM_00000" + num(v) + "_1.png"; },
                     [](int v) { return "4/B_000" + num(v) + "_1.png"; }, 5.28f, 209.13f});
        // The draw number is one above the value, so values 0 to 7 give Z_00001 to Z_00008, and
        // the init picture is also the draw picture for value 0. The tip uses the value as it
        // stands, A_0000 to A_0007.
        t.push_back({"kouhong1", "4/1.png", "mouth", "4/Z_00001_1.png", "KouHong", shade,
                     [](int v) { return "4/Z_0000" + num(v + 1) + "_1.png"; },
                     [](int v) { return "4/A_000" + num(v) + "_1.png"; }, 22, 138});
        // Reads the same field as the "yanying" tool below but paints another part, so one stored
        // value names a picture in each family. Values 0 to 7 give YJ_001 to YJ_008; the init
        // picture has five digits and is not among them. The null tip means no colour tip, and
        // users test for it because calling an empty std::function throws.
        t.push_back({"yanyingshua", "4/_0041_1.png", "yanyingtouming", "4/YJ_00000_1.png", "YanYing", shade,
                     [](int v) { return "4/YJ_00" + num(v + 1) + "_1.png"; }, nullptr});
        // Shares both field and part with the "saihong" tool below, but with its own init and draw
        // pictures. The init picture SH_0000 lies just before the draws, which run from SH_0001 to
        // SH_0008.
        t.push_back({"saihongshua", "4/_0044_1.png", "saihong", "4/SH_0000_1.png", "SaiHong", shade,
                     [](int v) { return "4/SH_000" + num(v + 1) + "_1.png"; }, nullptr});
        // Values start at 1, so the offset of 12 makes value 1 give B_0013, which is also the init
        // picture, and value 12 give B_0024. The tips cross from one digit to two at value 10,
        // hence pre2.
        t.push_back({"yanxian", "4-2/2.png", "yanxian", "4-1/B_0013_1.png", "YanXian", liner,
                     [](int v) { return "4-1/B_00" + num(v + 12) + "_1.png"; },
                     [](int v) { return pre2("4-2/B_000", "4-2/B_00", v, "_1.png"); }, 0, 227});
        // The three lash tools share a part and an init picture but each reads its own field.
        // Their draw pictures follow on from one another: YJ_0000 to YJ_0004 here, YJ_0005 to
        // YJ_0009 for the second, and YJ_00010 to YJ_00014, with an extra digit, for the third.
        t.push_back({"jiemaogao1", "4/_0056_1.png", "jiemaotouming", "4/YJ_0000_1.png", "JieMao1", lash,
                     [](int v) { return "4/YJ_000" + num(v) + "_1.png"; }, nullptr});
        t.push_back({"jiemaogao2", "4/_0057_1.png", "jiemaotouming", "4/YJ_0000_1.png", "JieMao2", lash,
                     [](int v) { return "4/YJ_000" + num(v + 5) + "_1.png"; }, nullptr});
        t.push_back({"jiemaogao3", "4/_0058_1.png", "jiemaotouming", "4/YJ_0000_1.png", "JieMao3", lash,
                     [](int v) { return "4/YJ_0001" + num(v) + "_1.png"; }, nullptr});
        // Shares the "4-1/B_00" family with the liner. The offset of 38 gives B_0038 to B_0045,
        // well clear of the liner's last picture, B_0024.
        t.push_back({"yanying", "4-2/3.png", "yanying", "4-1/yanying.png", "YanYing", shade,
                     [](int v) { return "4-1/B_00" + num(v + 38) + "_1.png"; },
                     [](int v) { return pre2("4-2/C_000", "4-2/C_00", v, "_1.png"); }, 6, 182});
        // The init picture is the draw picture for value 0, so the part's starting look and its
        // first colour are one file.
        t.push_back({"saihong", "4-2/5.png", "saihong", "4-1/C_0000_1.png", "SaiHong", shade,
                     [](int v) { return pre2("4-1/C_000", "4-1/C_00", v, "_1.png"); },
                     [](int v) { return pre2("4-2/E_000", "4-2/E_00", v, "_1.png"); }, 17, 70});
        // The lambda runs once, when the static is first initialised, so later calls pay nothing
        // and references to the table stay valid.
        return t;
    }();
    return tools;
}

// An item's index and its stored value are separate things: icon(i) takes a zero-based index below
// count, and value(i) gives what is saved. Eye colour and liner store i + 1, so item 0 saves 1;
// the others store i. The brow strips share one set of icons, and so do the lash strips, so one
// icon file serves several categories.
const std::vector<MakeupCategory>& makeupCategories() {
    static const std::vector<MakeupCategory> c = {
        {1, "YanJing", 12, [](int i) { return "4/_00" + num(56 + i) + "_1.png"; }, [](int i) { return i + 1; }, ""},
        {2, "MeiMao1", 5, [](int i) { return "4/_00" + num(12 + i) + "_1.png"; }, [](int i) { return i; }, ""},
        {3, "MeiMao2", 5, [](int i) { return "4/_00" + num(12 + i) + "_1.png"; }, [](int i) { return i; }, ""},
        {4, "MeiMao3", 5, [](int i) { return "4/_00" + num(12 + i) + "_1.png"; }, [](int i) { return i; }, ""},
        {5, "YanYing", 8, [](int i) { return "4/Y_00" + num(i + 1) + "_1.png"; }, [](int i) { return i; }, ""},
        {6, "YanXian", 12, [](int i) { return "4/_00" + num(68 + i) + "_1.png"; }, [](int i) { return i + 1; },
         "4/_0081_1.png"},
        {7, "JieMao1", 5, [](int i) { return "4/_00" + num(51 + i) + "_1.png"; }, [](int i) { return i; }, ""},
        {8, "JieMao2", 5, [](int i) { return "4/_00" + num(51 + i) + "_1.png"; }, [](int i) { return i; }, ""},
        {9, "JieMao3", 5, [](int i) { return "4/_00" + num(51 + i) + "_1.png"; }, [](int i) { return i; }, ""},
        {10, "SaiHong", 8, [](int i) { return "4/S_00" + num(i + 1) + "_1.png"; }, [](int i) { return i; }, ""},
        {11, "KouHong", 8, [](int i) { return "4/K_00" + num(i + 1) + "_1.png"; }, [](int i) { return i; }, ""},
    };
    return c;
}

// Numbers run from 1 to kEyeColours, so there is no picture for 0; callers loop from 1.
std::string eyePicture(int n) { return "4/" + num(n) + ".png"; }

// Icon and worn picture take the same zero-based index but follow different name patterns. Only
// the worn dress changes prefix at two digits, 9 giving YF_0009 and 10 giving YF_0010. Worn hair
// keeps its three zeros, so item 10 is TF_00010. Art files must follow these exact forms.
const std::vector<DressCategory>& dressCategories() {
    static const std::vector<DressCategory> c = {
        {1, "XieZi", "shoe", "shoe", 12, [](int i) { return "5/X_00" + num(i) + "_1.png"; },
         [](int n) { return "6/XZ_000" + num(n) + "_1.png"; }},
        {2, "TouShi", "toushi", "toushi", 6, [](int i) { return "5/_000" + num(i) + "_1.png"; },
         [](int n) { return "6/TS_000" + num(n) + "_1.png"; }},
        {3, "ErHuan", "earring", "earring", 6, [](int i) { return "5/E_000" + num(i) + "_1.png"; },
         [](int n) { return "6/EH_000" + num(n) + "_1.png"; }},
        {4, "LianYiQun", "dress", "dress", 24, [](int i) { return "5/Y_00" + num(i) + "_1.png"; },
         [](int n) { return (n <= 9 ? "6/YF_000" : "6/YF_00") + num(n) + "_1.png"; }},
        {5, "XiangLian", "neck", "neck", 6, [](int i) { return "5/ER_000" + num(i) + "_1.png"; },
         [](int n) { return "6/XL_000" + num(n) + "_1.png"; }},
        {6, "TouFa", "hair", "hair", 16, [](int i) { return "5/TF_000" + num(i) + "_1.png"; },
         [](int n) { return "6/TF_000" + num(n) + "_1.png"; }},
        {7, "ShouChi", "shouchi", "shouchi", 6, [](int i) { return "5/SC_000" + num(i) + "_1.png"; },
         [](int n) { return "6/SZW_000" + num(n) + "_1.png"; }},
    };
    return c;
}

// The upper end has to stay equal to kEyeColours: with both at 12 there are eleven lenses, and
// raising one alone would leave a colour without a lens or a lens without a picture.
const std::vector<int>& lensTags() {
    // "4/1.png" is also the lipstick's dragged copy, so no lens applies eye colour 1.
    static const std::vector<int> t = range(2, 12);
    return t;
}

// Gives three face-care rows followed by one row for each makeup tool, in tool order. A sprite can
// appear in several rows, as "face/meimao" does for the three brow pencils, so a caller must not
// treat layout and sprite as a unique key.
std::vector<PaintRow> paintRows() {
    std::vector<PaintRow> rows;
    rows.push_back({"Scene3.csb", "mianmo", "3/mianmotouming.png",
                    {"3/mianmotouming.png", "3/A_0000_1.png", "3/A_0001_1.png", "3/A_0002_1.png", "3/A_0003_1.png",
                     "3/A_0004_1.png", "3/A_0005_1.png", "3/A_0006_1.png", "3/A_0007_1.png"},
                    false});
    // Here the init picture is not among the draw pictures, whereas the mask row above lists its
    // own. Code that needs the whole set must therefore read both init and draws.
    rows.push_back({"Scene3.csb", "mouth1", "3/_0089_1.png", {"3/_0090_1.png", "3/chuncaitouming.png"}, false});
    rows.push_back({"Scene3.csb", "yanshuangtouming", "3/3.png", {"3/yanshuang.png"}, false});
    for (const MakeupTool& t : makeupTools()) {
        PaintRow r{"Scene4.csb", "face/" + t.part, t.init, {}, true};
        // Expands the name formula over every value the tool can hold, so a brow row gets five
        // draw pictures and the liner row twelve.
        for (int v : t.values) r.draws.push_back(t.draw(v));
        rows.push_back(r);
    }
    return rows;
}

// Gathers names from the literal lists and the catalogues, keeping the order in which they are
// first met. A picture added to a catalogue is picked up here by itself; one that no catalogue
// names needs an entry in a list below.
std::vector<RequiredFile> requiredFiles() {
    std::vector<RequiredFile> f;
    std::set<std::string> seen;
    auto add = [&](const std::string& n, FileKind k) {
        // The set drops repeats and the vector keeps the order. Repeats are normal:
        // "4/_0012_1.png" comes up for all three brow strips. The first kind given for a name
        // stays, since a later add is ignored.
        if (seen.insert(n).second) f.push_back({n, k});
    };
    auto pic = [&](const std::string& n) { add(n, FileKind::Picture); };

    // Each layout here also has an entry in layoutSpecs and in loadSpecs, so adding or renaming
    // one means changing all three.
    for (const char* n : {"Scene1_bg.csb", "Scene1.csb", "Scene2_BG.csb", "Scene2.csb", "Scene3_BG.csb", "Scene3.csb",
                          "Scene3_tool.csb", "Scene4_BG.csb", "Scene4.csb", "Scene4_tool.csb", "Scene4_list.csb",
                          "Scene5_BG.csb", "Scene5.csb", "Scene5_tool.csb", "Scene6.csb",
                          "yinsizhengce_res/yinsi_view_shu.csb", "yinsizhengce/yinsizhengce_shuping.csb",
                          "yinsizhengcekuang/yinsizhengcekuang_shu_bj.csb", "yinsizhengcekuang/yinsizhengcekuang_shu.csb",
                          "yinsizhengcekuang/yinsizhengcekuang_shu_close.csb", "rateus/rateus_shu.csb",
                          "pingfen_res/PingFen_node.csb", "kefu/kefu_shu_btn.csb", "kefu/kefu_shu.csb",
                          "printscreen/printscreen.csb", "apps/apps_bj_heng.csb", "apps/apps_shu.csb",
                          "apps/apps_shu_close.csb", "apps/apps_1ceng_shu.csb", "apps/tuichu_shu.csb",
                          "apps/app_zhanshi_shu.csb", "apps/add_more_anim_node.csb", "moregames/moregames.csb",
                          "moregames/moregames_btn.csb"})
        add(n, FileKind::Layout);
    for (const char* n : {"xiaoxing.plist", "daquan.plist", "daxing.plist", "pentou.plist", "moregames/anniu_gen.plist"})
        add(n, FileKind::Particle);
    for (const char* n : {"bg.mp3", "click_btn.mp3", "lingling.mp3", "tool1.mp3", "tool2.mp3", "tool3.mp3", "tool4.mp3",
                          "pentou.mp3", "shua.mp3", "doudou.mp3", "xiangji.mp3", "yinsizhengce_res/tanchukuang.mp3",
                          "yinsizhengce_res/tanjinkuang.mp3", "apps/click_btn.mp3"})
        add(n, FileKind::Sound);

    // The kind is passed in and not worked out from the suffix, which is why "alpha0" can be
    // listed as a picture without one.
    for (const char* n : {"hei.png", "ads.png", "logo.png", "logo_bj.png", "logo_cn.png", "zhuyi.png", "xingxing.png",
                          "common/hui.png", "common/page_c.png", "common/page_n.png", "mainbtn_set_on.png",
                          "mainbtn_set_off.png", "mainbtn_home.png", "mainbtn_music_on.png", "mainbtn_music_off.png",
                          "mainbtn_next.png", "mainbtn_last.png", "mainbtn_save.png", "mainbtn_map.png",
                          "yinsizhengcekuang/video_loading.png", "rateus/pingjia_zhongwen.png",
                          "printscreen/printscreen_alpha_bg.png", "apps/more_new.png", "moregames/mainbtn_more_zh.png",
                          "alpha0"})
        pic(n);
    for (int n = 1; n <= 7; ++n) pic("moregames/" + num(n) + ".png");

    // Face care.
    for (const char* n : {"3/mianmopu.png", "3/_0066_1.png", "3/_0065_1.png", "3/_0056_1.png", "3/_0061_1.png",
                          "3/_0063_1.png", "3/_0052_1.png", "3/_0051_1.png", "3/_0044_1.png", "3/_0043_1.png",
                          "3/_0014_1.png", "3/lianshi.png", "3/shi.png"})
        pic(n);
    for (int i = 1; i <= 4; ++i) {
        pic("3/mianmoshua" + num(i) + ".png");
        pic("3/hufushua" + num(i) + ".png");
        pic("3/shuiguopian_" + num(i) + ".png");
    }
    // Adds init as well as the draws, because some rows start from a picture they are never
    // painted from, such as "3/_0089_1.png" for the lips.
    for (const PaintRow& r : paintRows()) {
        pic(r.init);
        for (const std::string& d : r.draws) pic(d);
    }
    // Makeup.
    for (const MakeupTool& t : makeupTools()) {
        pic(t.copy);
        // Tools without a colour tip hold an empty function here, and calling it would throw
        // std::bad_function_call.
        if (t.tip)
            for (int v : t.values) pic(t.tip(v));
    }
    // These are also the tips for value 0 of the lipstick and the three brow pencils. Naming them
    // here keeps them required even if a tip formula changes.
    for (const char* n : {"4/A_0000_1.png", "4/B_0000_1.png", "4/B_0005_1.png", "4/B_0010_1.png"}) pic(n);
    for (const MakeupCategory& c : makeupCategories()) {
        for (int i = 0; i < c.count; ++i) pic(c.icon(i));
        // An empty plate means the strip has none; without the test an empty name would become a
        // required file.
        if (!c.plate.empty()) pic(c.plate);
    }
    for (int n = 1; n <= kEyeColours; ++n) pic(eyePicture(n));
    // Dress-up.
    for (const DressCategory& c : dressCategories())
        for (int i = 0; i < c.count; ++i) {
            pic(c.icon(i));
            pic(c.worn(i));
        }
    return f;
}

// Picks the pictures that stand alone over other art, so strip plates and face paint layers are
// not added as such. The literal names are repeated from requiredFiles, and a new one belongs in
// both places.
std::vector<std::string> cutoutPictures() {
    std::vector<std::string> f;
    std::set<std::string> seen;
    auto pic = [&](const std::string& n) {
        if (seen.insert(n).second) f.push_back(n);
    };
    for (const char* n : {"3/mianmopu.png", "3/_0066_1.png", "3/_0065_1.png", "3/_0056_1.png", "3/_0061_1.png",
                          "3/_0063_1.png", "3/_0052_1.png", "3/_0051_1.png", "3/_0044_1.png", "3/_0043_1.png",
                          "3/_0014_1.png", "mainbtn_set_on.png", "mainbtn_set_off.png", "mainbtn_home.png",
                          "mainbtn_music_on.png", "mainbtn_music_off.png", "mainbtn_next.png", "mainbtn_last.png",
                          "mainbtn_save.png", "mainbtn_map.png"})
        pic(n);
    for (int i = 1; i <= 4; ++i) {
        pic("3/mianmoshua" + num(i) + ".png");
        pic("3/hufushua" + num(i) + ".png");
        pic("3/shuiguopian_" + num(i) + ".png");
    }
    for (const MakeupTool& t : makeupTools()) {
        pic(t.copy);
        if (t.tip)
            for (int v : t.values) pic(t.tip(v));
    }
    for (const MakeupCategory& c : makeupCategories())
        for (int i = 0; i < c.count; ++i) pic(c.icon(i));
    // Eye colours are listed here and in overlayPictures as well, since they serve as items and as
    // a layer on the face.
    for (int n = 1; n <= kEyeColours; ++n) pic(eyePicture(n));
    for (const DressCategory& c : dressCategories())
        for (int i = 0; i < c.count; ++i) {
            pic(c.icon(i));
            pic(c.worn(i));
        }
    return f;
}

std::vector<std::string> overlayPictures() {
    std::vector<std::string> f;
    std::set<std::string> seen;
    auto pic = [&](const std::string& n) {
        // The two exclusions sit in the lambda so that they apply wherever a name comes from:
        // "3/mianmotouming.png" turns up both as an init and as a draw picture. They are tested
        // before the insert, so an excluded name never enters the set.
        if (n != "3/mianmotouming.png" && n != "3/3.png" && seen.insert(n).second) f.push_back(n);
    };
    for (const PaintRow& r : paintRows()) {
        pic(r.init);
        for (const std::string& d : r.draws) pic(d);
    }
    for (int n = 1; n <= kEyeColours; ++n) pic(eyePicture(n));
    pic("3/lianshi.png");
    pic("3/shi.png");
    return f;
}

// A node is identified by layout and path together: "biyan" occurs in Scene1 and in Scene3, and
// the hair parts occur in both Scene5 and Scene6.
const std::vector<OverlayNode>& overlayNodes() {
    static const std::vector<OverlayNode> s = {
        {"Scene1.csb", "biyan"},
        {"Scene3.csb", "heiyanquan"},
        {"Scene3.csb", "zangni"},
        {"Scene3.csb", "doudou/doudou"},
        {"Scene3.csb", "doudou/doudoushui"},
        {"Scene3.csb", "mouth_pi"},
        {"Scene3.csb", "mouth_shi"},
        {"Scene3.csb", "yanshuang"},
        {"Scene3.csb", "shi/shi"},
        {"Scene3.csb", "biyan"},
        {"Scene3.csb", "yantie1"},
        {"Scene3.csb", "yantie2"},
        {"Scene5.csb", "girl/TF_0008_1_23"},
        {"Scene5.csb", "girl/TF2_0008_1_1"},
        {"Scene6.csb", "girl/TF_0008_1_23"},
        {"Scene6.csb", "girl/TF2_0008_1_1"},
    };
    return s;
}

// An empty node list still names the layout but asks for no particular node in it. The Scene4
// paths must include "face/" plus each part in makeupTools, and Scene5 and Scene6 must include
// "girl/" plus each holder in dressCategories, so renaming a part or holder means editing these
// lists too.
const std::vector<LayoutSpec>& layoutSpecs() {
    static const std::vector<LayoutSpec> s = {
        {"Scene1_bg.csb", {}},
        {"Scene1.csb", {"start", "title", "biyan", "common", "moregame"}},
        {"Scene2_BG.csb", {}},
        {"Scene2.csb", {"mask", "makeup", "dressup", "show", "makeuphui", "dressuphui", "showhui"}},
        {"Scene3_BG.csb", {}},
        {"Scene3.csb", {"zangni", "shi", "mouth_shi", "mouth_pi", "mouth1", "mianmo", "yanshuang", "yanshuangtouming",
                        "doudou", "doudou/doudou", "doudou/doudoushui", "shuiguo1", "shuiguo2", "alpha0_70",
                        "alpha0_71", "biyan", "yantie1", "yantie2", "heiyanquan"}},
        {"Scene3_tool.csb", {"tool", "bg", "tool/tool1/mianmopu", "tool/tool4/haimian", "tool/tool4/haimian_0001_1_1",
                             "tool/tool4/head", "tool/tool4/shuipen_kong", "tool/tool4/yingzi", "tool/tool4/pen_3",
                             "tool/tool1/mianmo", "tool/tool5/mianmo3",
                             "tool/tool5/mianmo4", "tool/tool6/shuiguo3", "tool/tool6/shuiguo4", "tool/tool8/hufu3",
                             "tool/tool8/hufu4"}},
        {"Scene4_BG.csb", {}},
        {"Scene4.csb", {"face", "face/eye", "face/meimao", "face/yanyingtouming", "face/yanying", "face/yanxian",
                        "face/jiemaotouming", "face/saihong", "face/mouth"}},
        {"Scene4_tool.csb", {"tool", "bg", "tool/tool1/bi1", "tool/tool1/bi2", "tool/tool1/bi3", "tool/tool2/kouhong1",
                             "tool/tool2/yanyingshua", "tool/tool2/saihongshua", "meitonghe", "meitonghe/meitong"}},
        {"Scene4_list.csb", {"quyu", "bg"}},
        {"Scene5_BG.csb", {}},
        {"Scene5.csb", {"girl", "girl/face", "girl/shoe", "girl/toushi", "girl/earring", "girl/dress", "girl/neck",
                        "girl/hair", "girl/shouchi", "girl/TF_0008_1_23", "girl/TF2_0008_1_1"}},
        {"Scene5_tool.csb", {"tool", "bg", "Up_Button", "tool/tool1", "tool/tool2"}},
        {"Scene6.csb", {"girl", "girl/face", "girl/shoe", "girl/shouchi", "girl/earring", "girl/neck", "girl/dress",
                        "girl/hair", "girl/toushi", "girl/TF_0008_1_23", "girl/TF2_0008_1_1"}},
        {"yinsizhengce_res/yinsi_view_shu.csb", {"bg", "di", "di/agree", "di/disagree", "di/yinsi_lianjie"}},
        {"yinsizhengce/yinsizhengce_shuping.csb", {"yinsizhengce"}},
        {"yinsizhengcekuang/yinsizhengcekuang_shu_bj.csb", {}},
        {"yinsizhengcekuang/yinsizhengcekuang_shu.csb", {"info"}},
        {"yinsizhengcekuang/yinsizhengcekuang_shu_close.csb", {"close", "tiao"}},
        {"rateus/rateus_shu.csb", {"common"}},
        {"pingfen_res/PingFen_node.csb", {"bg", "bg/queren", "bg/quxiao", "bg/close"}},
        {"kefu/kefu_shu_btn.csb", {"kefu"}},
        {"kefu/kefu_shu.csb", {"close"}},
        {"printscreen/printscreen.csb", {"core", "photo", "email", "close"}},
        {"apps/apps_bj_heng.csb", {}},
        {"apps/apps_shu.csb", {"gundong", "gundong/xin", "gundong/gengduo", "end"}},
        {"apps/apps_shu_close.csb", {"close"}},
        {"apps/apps_1ceng_shu.csb", {"gengduo"}},
        {"apps/tuichu_shu.csb", {"gengduo", "close", "tuichu", "more_apps"}},
        {"apps/app_zhanshi_shu.csb", {"bg", "bg/kuang_root", "bg/btn_more", "bg/btn_close"}},
        {"apps/add_more_anim_node.csb", {"root", "name_root"}},
        {"moregames/moregames.csb", {"moregames"}},
        {"moregames/moregames_btn.csb", {"moregames"}},
    };
    return s;
}

// The entries are filled by position, so an empty pair of braces holds the place of a list that
// the tray does not use. In Scene4 the tools with a flag are exactly those with a tip function in
// makeupTools, and the two must change together. In Scene5 the page list carries the button names
// from dressCategories.
const std::vector<TraySpec>& traySpecs() {
    static const std::vector<TraySpec> s = {
        {"Scene3_tool.csb", 8,
         {"mianmopu", "pentou1", "maojin", "yanshuang", "qudoubi", "mianbang", "haimian", "chungao", "chuncai", "mianmo1",
          "mianmo2", "mianmo3", "mianmo4", "shuiguo1", "shuiguo2", "shuiguo3", "shuiguo4", "hufu1", "hufu2", "hufu3",
          "hufu4", "haimian2"},
         {},
         {},
         {},
         {{"mianmopu", "tool1"}, {"haimian", "tool4"}, {"haimian_0001_1_1", "tool4"}, {"head", "tool4"},
          {"shuipen_kong", "tool4"}, {"mianmo3", "tool5"}, {"mianmo4", "tool5"}, {"shuiguo3", "tool6"},
          {"shuiguo4", "tool6"}, {"hufu3", "tool8"}, {"hufu4", "tool8"}}},
        {"Scene4_tool.csb", 5,
         {"kouhong1", "yanyingshua", "saihongshua", "yanxian", "jiemaogao1", "jiemaogao2",
          "jiemaogao3", "yanying", "saihong"},
         {"bi1", "bi2", "bi3", "kouhong1", "yanxian", "yanying", "saihong"},
         {"yanyinghe", "saihonghe", "yanjinghe"},
         {{"meibihe1", "bi1"}, {"meibihe2", "bi2"}, {"meibihe3", "bi3"}},
         {{"bi1", "tool1"}, {"bi2", "tool1"}, {"bi3", "tool1"}, {"kouhong1", "tool2"}, {"yanyingshua", "tool2"},
          {"saihongshua", "tool2"}, {"yanyinghe", "tool2"}, {"saihonghe", "tool2"}}},
        {"Scene5_tool.csb", 2, {}, {}, {}, {},
         {{"toushi", "tool1"}, {"hair", "tool1"}, {"dress", "tool1"}, {"neck", "tool1"}, {"earring", "tool2"},
          {"shoe", "tool2"}, {"shouchi", "tool2"}}},
    };
    return s;
}

// The number is a lower limit, so a layout may carry more slots. Each container path is also
// required by layoutSpecs.
const std::vector<SlotSpec>& slotSpecs() {
    static const std::vector<SlotSpec> s = {
        {"apps/apps_shu.csb", "gundong/xin", 4},
        {"apps/apps_1ceng_shu.csb", "gengduo", 4},
        {"apps/tuichu_shu.csb", "gengduo", 3},
        {"apps/app_zhanshi_shu.csb", "bg/kuang_root", 1},
    };
    return s;
}

const std::vector<DrawOrderSpec>& drawOrderSpecs() {
    // The face-care mask paste lies under the dirt, the pimples and their water, the lips, the wet
    // spots, the eye cream, the slices and the eyelids.
    static const std::vector<DrawOrderSpec> s = {
        {"Scene3.csb", "mianmo",
         {"zangni", "doudou", "mouth1", "mouth_pi", "mouth_shi", "yanshuang", "yanshuangtouming", "shi", "biyan",
          "alpha0_70", "alpha0_71"}},
    };
    return s;
}

// Moving one of these nodes in its layout means changing the numbers here as well. The tray
// background's x of 384 is half the 768 stage width.
const std::vector<PositionSpec>& positionSpecs() {
    static const std::vector<PositionSpec> s = {
        {"Scene3.csb", "alpha0_70", 277.78f, 627.2f},
        {"Scene3.csb", "alpha0_71", 520.94f, 624.64f},
        // The dress-up tray's background comes back to this place after the tray made room.
        {"Scene5_tool.csb", "bg", 384.0f, 114.86f},
    };
    return s;
}

const std::vector<std::string>& timelineLayouts() {
    static const std::vector<std::string> s{"apps/add_more_anim_node.csb"};
    return s;
}

// The source node and both targets are also required by layoutSpecs. A further screen that shows
// the made-up face needs its own target here.
const FaceCaptureSpec& faceCaptureSpec() {
    static const FaceCaptureSpec s{"Scene4.csb", "face", {{"Scene5.csb", "girl/face"}, {"Scene6.csb", "girl/face"}}};
    return s;
}

const std::vector<LoadSpec>& loadSpecs() {
    // kCentre and kCenter are different values despite the spelling: 0 marks a layout placed at a
    // point after loading, 2 is a real alignment. The numbers are stored as plain ints, so the
    // compiler will not catch a mix-up between align and scale.
    enum { kCentre = 0, kCenter = 2, kLeftTop = 4, kCenterTop = 6, kRightBottom = 7, kCenterBottom = 10, kNone = 1, kLeftBottom = 3 };
    enum { sNone = 1, sBig = 2, sSmall = 3, sFullX = 5, sFullY = 6 };
    // Stage layouts use 768 by 1280 and most dialogs 680 by 1024. "apps/apps_bj_heng.csb" has the
    // dialog size turned on its side, 1024 by 680, so width and height cannot be filled in by
    // rule.
    static const std::vector<LoadSpec> s = {
        {"Scene1_bg.csb", kCenter, sBig, 768, 1280},
        {"Scene2_BG.csb", kCenter, sBig, 768, 1280},
        {"Scene3_BG.csb", kCenter, sBig, 768, 1280},
        {"Scene4_BG.csb", kCenter, sBig, 768, 1280},
        {"Scene5_BG.csb", kCenter, sBig, 768, 1280},
        {"Scene1.csb", kCenterBottom, sSmall, 768, 1280},
        {"Scene2.csb", kCenterBottom, sSmall, 768, 1280},
        {"Scene3.csb", kCenterBottom, sSmall, 768, 1280},
        {"Scene4.csb", kCenterBottom, sSmall, 768, 1280},
        {"Scene5.csb", kCenterBottom, sSmall, 768, 1280},
        {"Scene6.csb", kCenterBottom, sSmall, 768, 1280},
        {"Scene3_tool.csb", kCenterBottom, sFullX, 768, 1280},
        {"Scene4_tool.csb", kCenterBottom, sFullX, 768, 1280},
        {"Scene5_tool.csb", kCenterBottom, sFullX, 768, 1280},
        {"Scene4_list.csb", kRightBottom, sFullY, 768, 1280},
        {"yinsizhengce_res/yinsi_view_shu.csb", kCenter, sSmall, 680, 1024},
        {"yinsizhengce/yinsizhengce_shuping.csb", kCenterBottom, sFullX, 680, 1024},
        {"yinsizhengcekuang/yinsizhengcekuang_shu_bj.csb", kCenter, sBig, 680, 1024},
        {"yinsizhengcekuang/yinsizhengcekuang_shu.csb", kCenterTop, sSmall, 680, 1024},
        {"yinsizhengcekuang/yinsizhengcekuang_shu_close.csb", kCenterTop, sFullX, 680, 1024},
        {"rateus/rateus_shu.csb", kRightBottom, sFullX, 680, 1024},
        {"pingfen_res/PingFen_node.csb", kCentre, sSmall, 768, 1280},
        {"kefu/kefu_shu_btn.csb", kLeftTop, sSmall, 680, 1024},
        {"kefu/kefu_shu.csb", kCenter, sSmall, 680, 1024},
        {"printscreen/printscreen.csb", kCenter, sSmall, 768, 1280},
        {"apps/apps_bj_heng.csb", kCenter, sBig, 1024, 680},
        {"apps/apps_shu.csb", kCenterTop, sSmall, 680, 1024},
        {"apps/apps_shu_close.csb", kLeftTop, sSmall, 680, 1024},
        {"apps/apps_1ceng_shu.csb", kCentre, sSmall, 680, 1024},
        {"apps/tuichu_shu.csb", kCenter, sSmall, 680, 1024},
        {"apps/app_zhanshi_shu.csb", kCenter, sSmall, 680, 1024},
        {"apps/add_more_anim_node.csb", kCentre, sSmall, 680, 1024},
        {"moregames/moregames.csb", kLeftBottom, sFullX, 680, 1024},
        {"moregames/moregames_btn.csb", kCentre, sSmall, 680, 1024},
    };
    return s;
}

}  // namespace mivo::art
