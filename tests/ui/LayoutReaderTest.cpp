/*
 * Feeds small JSON layouts to LayoutReader and compares the node tree, the timeline and the log
 * with what the text asked for. Most tests wrap a root node with layout(), then call read(), which
 * writes the file and loads it back by name; one test calls parse() directly and gets a
 * description without nodes. The expected split is that a broken file or root gives null, while a
 * bad child, member or track costs no more than itself. Log lines pile up in logs, so loops clear
 * it before a case whose lines they count or search.
 */
#include "ui/LayoutReader.h"

#include <fstream>
#include <functional>

#include "UiTestSupport.h"
#include "particles/ParticleSystem.h"
#include "render/Sprite.h"
#include "text/Label.h"

namespace petal::test {
namespace {

// Both arguments are pasted in as raw JSON. The root need not be an object, so layout("42") yields
// a root that is a number. The extra text lands after the root at the top level and has to bring
// its own leading comma, as in , "timeline": {...}.
std::string layout(const std::string& root, const std::string& extra = "") {
    return R"({"format": "mivo-layout", "version": 1, "design_size": [768, 1280], "root": )" + root + extra + "}";
}

// The 10 particles are read back through getConfig() to show that this file really reached the
// particle system.
const char* kParticle = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>10</integer>
  <key>duration</key><real>-1</real>
  <key>particleLifespan</key><real>0.5</real>
</dict></plist>)";

class LayoutReaderTest : public UiTest {
protected:
    // The picture's sides differ, 30 by 20, so a sprite that mixed up width and height would fail
    // the size checks.
    void SetUp() override {
        UiTest::SetUp();
        writePicture("pics/face.png", 30, 20);
        writeFile("spark.plist", kParticle);
    }
    // Each call overwrites the file of that name, so a test can read many layouts in turn. The
    // name also turns up in the reader's log lines, which is why tests that search the log choose
    // their own.
    RefPtr<Node> read(const std::string& text, const std::string& file = "Test.csb") {
        writeFile(file, text);
        return LayoutReader::load(file);
    }
};

TEST_F(LayoutReaderTest, EveryPropertySurvivesReading) {
    // The numbers differ from the defaults, so a member that was skipped shows up as a failed
    // check. Fractions such as 0.25, 1.5 and 33.5 are exact in binary floating point and can be
    // compared for equality.
    RefPtr<Node> root = read(layout(R"({
      "kind": "node", "name": "root", "tag": 7, "position": [10, 20], "anchor": [0.25, 0.75],
      "size": [768, 1280], "scale": [1.5, -2], "rotation": 33.5, "opacity": 1, "visible": false,
      "color": [10, 20, 30], "z": -3,
      "children": [
        {"kind": "sprite", "name": "face", "tag": 111, "picture": "pics/face.png", "flip_x": true,
         "flip_y": true, "scale": 0.5, "z": 2},
        {"kind": "sprite", "name": "sized", "picture": "pics/face.png", "size": [60, 10], "anchor": [0, 1]},
        {"kind": "text", "name": "名字", "text": "Hello world", "font_size": 30, "text_color": [1, 2, 3],
         "width": 200, "align": "center", "position": [5, 6]},
        {"kind": "text", "name": "right", "text": "x", "align": "right", "size": [120, 40]},
        {"kind": "particle", "name": "sparkle", "file": "spark.plist", "position": [3, 4], "z": 1}
      ]})"));
    ASSERT_TRUE(root) << allLogs();
    // An empty log means that no member was refused and replaced by its default.
    EXPECT_TRUE(logs.empty()) << allLogs();

    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(root->getTag(), 7);
    EXPECT_EQ(root->getPosition(), Vec2(10, 20));
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_EQ(root->getContentSize(), Size(768, 1280));
    EXPECT_EQ(root->getScaleX(), 1.5f);
    EXPECT_EQ(root->getScaleY(), -2.0f);
    EXPECT_EQ(root->getRotation(), 33.5f);
    EXPECT_EQ(root->getOpacity(), 1);
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(root->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(root->getLocalZOrder(), -3);
    ASSERT_EQ(root->getChildrenCount(), 5u);

    // Children are looked up by name because their order in the tree follows z and not the file.
    // The cast also checks that the kind produced the right class.
    auto* face = dynamic_cast<Sprite*>(root->getChildByName("face"));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getTag(), 111);
    EXPECT_EQ(root->getChildByTag(111), face);
    EXPECT_NE(face->getTexture(), nullptr);
    // Without a "size" the sprite takes the picture's 30x20, and the scale of 0.5 leaves the
    // content size alone.
    EXPECT_EQ(face->getContentSize(), Size(30, 20));
    // Sprites default to a centred anchor, while plain nodes, texts and particles default to (0,
    // 0).
    EXPECT_EQ(face->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(face->isFlippedX());
    EXPECT_TRUE(face->isFlippedY());
    // A single number for "scale" sets both axes; the root above uses the two-number form.
    EXPECT_EQ(face->getScaleX(), 0.5f);
    EXPECT_EQ(face->getScaleY(), 0.5f);
    EXPECT_EQ(face->getLocalZOrder(), 2);

    auto* sized = dynamic_cast<Sprite*>(root->getChildByName("sized"));
    ASSERT_NE(sized, nullptr);
    // A declared size wins over the picture's own 30x20.
    EXPECT_EQ(sized->getContentSize(), Size(60, 10));
    EXPECT_EQ(sized->getAnchorPoint(), Vec2(0, 1));

    auto* text = dynamic_cast<Label*>(root->getChildByName("名字"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Hello world");
    EXPECT_EQ(text->getFontSize(), 30);
    // The file gives three numbers, and the alpha is filled in as 255.
    EXPECT_EQ(text->getTextColor(), Color4B(1, 2, 3, 255));
    EXPECT_EQ(text->getWidth(), 200);
    EXPECT_EQ(text->getAlignment(), TextAlign::Center);
    EXPECT_EQ(text->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(text->getPosition(), Vec2(5, 6));

    auto* right = dynamic_cast<Label*>(root->getChildByName("right"));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->getAlignment(), TextAlign::Right);
    EXPECT_EQ(right->getContentSize(), Size(120, 40)) << "the declared size is the text box";

    auto* sparkle = dynamic_cast<ParticleSystem*>(root->getChildByName("sparkle"));
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->getConfig().maxParticles, 10);
    EXPECT_EQ(sparkle->getPosition(), Vec2(3, 4));
    EXPECT_EQ(sparkle->getAnchorPoint(), Vec2(0, 0));

    // Drawing order follows z, equal values keep file order.
    const auto& kids = root->getChildren();
    // The z values in file order are 2, 0, 0, 0, 1. The three zeros come first in file order, then
    // sparkle with 1, and face, first in the file, is drawn last with 2.
    EXPECT_EQ(kids[0]->getName(), "sized");
    EXPECT_EQ(kids[1]->getName(), "名字");
    EXPECT_EQ(kids[2]->getName(), "right");
    EXPECT_EQ(kids[3]->getName(), "sparkle");
    EXPECT_EQ(kids[4]->getName(), "face");
}

TEST_F(LayoutReaderTest, AbsentMembersTakeTheDocumentedDefaults) {
    RefPtr<Node> root = read(layout(R"({"kind": "node", "children": [
        {"kind": "sprite", "picture": "pics/face.png"}, {"kind": "text"}, {"kind": "node", "name": "n"}]})"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getName(), "");
    EXPECT_EQ(root->getTag(), -1);
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(root->getContentSize(), Size(0, 0));
    EXPECT_EQ(root->getOpacity(), 255);
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(root->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(root->getScaleX(), 1);
    // The text has no name to search for. Index 1 works because the three children share the
    // default z and so keep file order.
    auto* text = dynamic_cast<Label*>(root->getChildren()[1].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getFontSize(), 24);
    EXPECT_EQ(text->getTextColor(), Color4B(0, 0, 0, 255));
    EXPECT_EQ(text->getAlignment(), TextAlign::Left);
    EXPECT_EQ(text->getWidth(), 0);
    // A layout without a "timeline" member gives a null timeline, not an empty one, so callers
    // have to check for it.
    EXPECT_EQ(LayoutReader::getTimeline(root.get()), nullptr);
}

TEST_F(LayoutReaderTest, UnusableFilesGiveNullAndOneClearLine) {
    // The reason is a piece of text that must appear in the log together with the file name; what
    // merely labels a failing case.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // The cases run from the outside in: JSON syntax, the top level, the format name, the version,
    // then the root. Those about the header spell out the whole text, while the last two use
    // layout() so that a valid header lets the reader get as far as the root.
    const std::vector<Case> cases = {
        {"not JSON", "{\"format\": \"mivo-layout\", ", "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"array at the top", "[1, 2]", "top level"},
        {"wrong format", R"({"format": "other", "version": 1, "root": {"kind": "node"}})", "format"},
        {"newer version", R"({"format": "mivo-layout", "version": 2, "root": {"kind": "node"}})", "newer"},
        {"no root", R"({"format": "mivo-layout", "version": 1})", "no \"root\""},
        {"root of unknown kind", layout(R"({"kind": "button", "name": "top"})"), "unknown kind \"button\""},
        {"root not an object", layout("42"), "JSON object"},
    };
    for (const auto& c : cases) {
        logs.clear();
        // A root that cannot be built takes the whole file with it, whereas a child of unknown
        // kind is dropped alone, as the next test shows.
        EXPECT_FALSE(read(c.text, "Broken.csb")) << c.what;
        EXPECT_TRUE(logged({"Broken.csb", c.reason})) << c.what << "\n" << allLogs();
    }
    logs.clear();
    // This calls load() directly because read() would create the file first.
    EXPECT_FALSE(LayoutReader::load("NotThere.csb"));
    EXPECT_TRUE(logged({"NotThere.csb"})) << allLogs();
}

TEST_F(LayoutReaderTest, BadNodesAreLoggedWithTheirPathAndTheRestStillLoads) {
    // The children of "di" mix a kind the reader does not know, members of the wrong type or
    // length, missing files and a node without a kind. Their order matters for the "#3" looked up
    // below.
    RefPtr<Node> root = read(layout(R"({"kind": "node", "name": "root", "children": [
        {"kind": "node", "name": "di", "children": [
            {"kind": "button", "name": "agree", "children": [{"kind": "node", "name": "inner"}]},
            {"kind": "node", "name": "ok", "tag": "seven", "position": [1], "opacity": 300, "visible": 1,
             "color": [1, 2], "scale": "big"},
            {"kind": "sprite", "name": "pic", "picture": "pics/none.png", "size": [40, 50]},
            {"kind": "sprite", "picture": "pics/none.png"},
            {"name": "kindless"},
            {"kind": "particle", "name": "fx", "file": "missing.plist"}
        ]}]})"),
                             "Scene1.csb");
    ASSERT_TRUE(root) << allLogs();
    Node* di = root->getChildByName("di");
    ASSERT_NE(di, nullptr);
    // The unknown node goes together with its child "inner"; nothing is moved up to the parent.
    EXPECT_EQ(di->getChildByName("agree"), nullptr);
    EXPECT_TRUE(logged({"Scene1.csb", "root/di/agree", "unknown kind \"button\""})) << allLogs();
    EXPECT_TRUE(logged({"Scene1.csb", "root/di/kindless", "kind"})) << allLogs();

    Node* ok = di->getChildByName("ok");
    ASSERT_NE(ok, nullptr);
    // Each member falls back to its default on its own: the string "seven", a position with one
    // number, an opacity of 300 and a "visible" of 1 in place of a boolean are refused without
    // costing the node.
    EXPECT_EQ(ok->getTag(), -1);
    EXPECT_EQ(ok->getPosition(), Vec2(0, 0));
    EXPECT_EQ(ok->getOpacity(), 255);
    EXPECT_TRUE(ok->isVisible());
    EXPECT_EQ(ok->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(ok->getScaleX(), 1);
    // The node has six bad members, and each must be named in a log line along with the node's
    // path.
    for (const char* member : {"\"tag\"", "\"position\"", "\"opacity\"", "\"visible\"", "\"color\"", "\"scale\""}) {
        EXPECT_TRUE(logged({"Scene1.csb", "root/di/ok", member})) << member << "\n" << allLogs();
    }

    // A missing picture leaves an empty sprite of the declared size.
    auto* pic = dynamic_cast<Sprite*>(di->getChildByName("pic"));
    // The sprite stays in the tree without a texture, so code that finds it by name or relies on
    // its size keeps working.
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->getTexture(), nullptr);
    EXPECT_EQ(pic->getContentSize(), Size(40, 50));
    EXPECT_TRUE(logged({"Scene1.csb", "root/di/pic", "missing picture", "pics/none.png"})) << allLogs();
    // The index counts from zero over the children as written in the file, including the dropped
    // "agree": agree 0, ok 1, pic 2, and this one 3.
    EXPECT_TRUE(logged({"Scene1.csb", "root/di/#3", "missing picture"})) << "unnamed nodes show their index\n"
                                                                            << allLogs();
    // A particle file that cannot be read leaves an empty node that is still found by name.
    ASSERT_NE(di->getChildByName("fx"), nullptr);
    EXPECT_TRUE(logged({"Scene1.csb", "root/di/fx", "missing.plist"})) << allLogs();
}

TEST_F(LayoutReaderTest, DeepNestingIsCutOffNotACrash) {
    // The string is left open on purpose. Each pass opens a "children" array with one more node,
    // while close gathers the matching "]}" behind the "}" of the innermost node, so deep + close
    // is valid JSON with 200 levels below the root.
    std::string deep = R"({"kind": "node", "name": "n")";
    std::string close = "}";
    for (int i = 0; i < 200; ++i) {
        deep += R"(, "children": [{"kind": "node", "name": "n")";
        close += "]}";
    }
    RefPtr<Node> root = read(layout(deep + close));
    ASSERT_TRUE(root);
    int depth = 0;
    // Counts the steps from the root down the chain of first children, so the root itself is level
    // 0 and the deepest node kept is kMaxDepth steps below it.
    for (Node* n = root.get(); n->getChildrenCount() > 0; n = n->getChildren()[0].get()) ++depth;
    EXPECT_EQ(depth, LayoutReader::kMaxDepth);
    // The cut has to be reported, so a tree that lost its lower levels can be told from one that
    // was short to begin with.
    EXPECT_TRUE(logged({"Test.csb", "deeper"})) << allLogs();
}

TEST_F(LayoutReaderTest, ParsingAloneReportsTheTreeWithoutNodes) {
    // The text goes straight to parse(). The picture a.png is not created by the test, and parsing
    // still succeeds, since the document just carries the name.
    auto doc = LayoutReader::parse(layout(R"({"kind": "node", "name": "r", "children": [
        {"kind": "sprite", "name": "s", "picture": "a.png"}]})"),
                                   "Mem.csb");
    ASSERT_TRUE(doc);
    // The design size is optional in the document, so its presence is checked before it is
    // dereferenced.
    ASSERT_TRUE(doc->designSize);
    EXPECT_EQ((*doc->designSize)[0], 768);
    ASSERT_EQ(doc->root.children.size(), 1u);
    EXPECT_EQ(doc->root.children[0].kind, LayoutNodeKind::Sprite);
    EXPECT_EQ(doc->root.children[0].picture, "a.png");
    // The path joins the names from the root down with slashes, the same form that log lines use
    // to point at a node.
    EXPECT_EQ(doc->root.children[0].path, "r/s");
}

// Each case: one child of the root with one member out of its range (or a name leaving the pack).
// The child is still built, with the member's default, and one line names the file, the node and
// the member.
TEST_F(LayoutReaderTest, NumbersOutsideTheirRangeAreRefusedForTheirNodeOnly) {
    struct Case {
        std::string node;    // the child, without "name"
        const char* member;  // named in the log line
        // Run on the finished child to see that the refused member has its default.
        std::function<void(Node&)> check;
    };
    // Many values sit just past a limit, such as 100001, 1001, 36001, 1025 and 256. Others would
    // change meaning in a narrowing conversion: 4294967296 is 2^32 and would wrap to 0 in 32 bits,
    // and -2147483649 is one below the smallest 32-bit int. A pair is refused whole, so a size of
    // [100001, 5] gives (0, 0) and not (0, 5).
    const std::vector<Case> cases = {
        {R"("kind": "node", "position": [100001, 0])", "position",
         [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(0, 0)); }},
        {R"("kind": "node", "position": [0, -1e30])", "position", [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(0, 0)); }},
        {R"("kind": "node", "anchor": [0.5, 101])", "anchor", [](Node& n) { EXPECT_EQ(n.getAnchorPoint(), Vec2(0, 0)); }},
        {R"("kind": "node", "size": [100001, 5])", "size", [](Node& n) { EXPECT_EQ(n.getContentSize(), Size(0, 0)); }},
        {R"("kind": "node", "size": [-1, 5])", "size", [](Node& n) { EXPECT_EQ(n.getContentSize(), Size(0, 0)); }},
        {R"("kind": "node", "scale": 1001)", "scale", [](Node& n) { EXPECT_EQ(n.getScaleX(), 1); }},
        {R"("kind": "node", "scale": [2, -1e20])", "scale",
         [](Node& n) { EXPECT_EQ(n.getScaleX(), 1) << "both numbers refused together"; }},
        {R"("kind": "node", "rotation": 36001)", "rotation", [](Node& n) { EXPECT_EQ(n.getRotation(), 0); }},
        {R"("kind": "sprite", "size": [40, 1e9])", "size",
         [](Node& n) { EXPECT_EQ(n.getContentSize(), Size(0, 0)) << "no picture, no size"; }},
        // A wrap width beyond an int once overflowed the label's conversion to pixels.
        {R"("kind": "text", "text": "a few words", "width": 4294967296)", "width",
         [](Node& n) {
             // Casting to a reference throws when the node is not a Label, so the test fails
             // instead of going on with a null pointer.
             auto& l = dynamic_cast<Label&>(n);
             EXPECT_EQ(l.getWidth(), 0);
             // With the width back at 0 there is no wrapping, and the three words stay on one
             // line.
             EXPECT_EQ(l.getLineCount(), 1u);
         }},
        {R"("kind": "text", "text": "x", "size": [1e10, 20])", "size",
         [](Node& n) { EXPECT_LT(n.getContentSize().width, 100) << "the text's own width"; }},
        {R"("kind": "text", "text": "x", "font_size": 1025)", "font_size",
         [](Node& n) { EXPECT_EQ(dynamic_cast<Label&>(n).getFontSize(), 24); }},
        {R"("kind": "text", "text": "x", "font_size": 0)", "font_size",
         [](Node& n) { EXPECT_EQ(dynamic_cast<Label&>(n).getFontSize(), 24); }},
        {R"("kind": "node", "tag": 4294967296)", "tag", [](Node& n) { EXPECT_EQ(n.getTag(), -1); }},
        {R"("kind": "node", "z": -2147483649)", "z", [](Node& n) { EXPECT_EQ(n.getLocalZOrder(), 0); }},
        {R"("kind": "node", "opacity": 256)", "opacity", [](Node& n) { EXPECT_EQ(n.getOpacity(), 255); }},
    };
    for (const Case& c : cases) {
        logs.clear();
        // The case's members are pasted in after the name "odd". The valid siblings on either side
        // show that reading goes on past the refused number.
        RefPtr<Node> root = read(layout(R"({"kind": "node", "name": "root", "children": [
            {"kind": "node", "name": "before"}, {"name": "odd", )" + c.node + R"(}, {"kind": "node", "name": "after"}]})"),
                                 "Range.csb");
        ASSERT_TRUE(root) << c.node;
        Node* odd = root->getChildByName("odd");
        ASSERT_NE(odd, nullptr) << c.node << "\n" << allLogs();
        EXPECT_NE(root->getChildByName("after"), nullptr) << c.node;
        // Exactly one line is expected: a second would mean that the same member was reported
        // twice or that something valid was refused.
        EXPECT_EQ(logs.size(), 1u) << c.node << "\n" << allLogs();
        EXPECT_TRUE(logged({"Range.csb", "root/odd", std::string("\"") + c.member + "\"", "default kept"}))
            << c.node << "\n" << allLogs();
        c.check(*odd);
    }
}

TEST_F(LayoutReaderTest, NumbersAtTheEndsOfTheirRangesAreKept) {
    // The limits themselves are valid: 100000 either way for positions, 100 for anchors, 1000 for
    // scales, 36000 for rotations, 1024 for the font size, and 0 to 100000 for sizes. The root's
    // closing brace comes before "timeline", so although it travels in the first argument, the
    // timeline lands beside the root at the top level.
    RefPtr<Node> root = read(layout(R"({"kind": "node", "name": "root", "position": [100000, -100000],
        "anchor": [-100, 100], "size": [100000, 0], "scale": [-1000, 1000], "rotation": -36000, "children": [
        {"kind": "text", "name": "t", "text": "x", "width": 100000, "font_size": 1024}]},
        "timeline": {"duration": 3600, "tracks": [{"target": "root", "property": "rotation",
            "keys": [{"t": 0, "value": 36000}, {"t": 3600, "value": -36000}]}]})"));
    ASSERT_TRUE(root);
    // Together with the test before, this pins each limit from both sides: 100000 passes without a
    // word, 100001 is refused.
    EXPECT_TRUE(logs.empty()) << allLogs();
    EXPECT_EQ(root->getPosition(), Vec2(100000, -100000));
    EXPECT_EQ(root->getAnchorPoint(), Vec2(-100, 100));
    EXPECT_EQ(root->getContentSize(), Size(100000, 0));
    EXPECT_EQ(root->getScaleX(), -1000);
    EXPECT_EQ(root->getScaleY(), 1000);
    EXPECT_EQ(root->getRotation(), -36000);
    auto* t = dynamic_cast<Label*>(root->getChildByName("t"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getWidth(), 100000);
    ASSERT_NE(LayoutReader::getTimeline(root.get()), nullptr);
    // The longest allowed duration is 3600, and a key may sit exactly at that time.
    EXPECT_EQ(LayoutReader::getTimeline(root.get())->getDuration(), 3600);
}

TEST_F(LayoutReaderTest, TimelineNumbersOutsideTheirRangeLeaveTheirTrackOut) {
    // Holds one track as raw JSON and the text that its log line must contain.
    struct Case {
        const char* track;
        const char* reason;
    };
    // Key values obey the same limits as the matching node members: 200000 is past 100000 for a
    // position, 1e4 past 1000 for a scale, -1e6 past 36000 for a rotation. For pairs the log shows
    // the expected form, such as [x, y], in place of a member name.
    const std::vector<Case> cases = {
        {R"({"target": "root", "property": "position", "keys": [{"t": 3601, "value": [0, 0]}]})", "\"t\""},
        {R"({"target": "root", "property": "position", "keys": [{"t": 0, "value": [0, 200000]}]})", "[x, y]"},
        {R"({"target": "root", "property": "scale", "keys": [{"t": 0, "value": 1e4}]})", "[sx, sy]"},
        {R"({"target": "root", "property": "rotation", "keys": [{"t": 0, "value": -1e6}]})", "\"value\""},
        {R"({"target": "root", "property": "opacity", "keys": [{"t": 0, "value": 256}]})", "\"value\""},
    };
    for (const Case& c : cases) {
        logs.clear();
        RefPtr<Node> root = read(layout(R"({"kind": "node", "name": "root"})",
                                        std::string(R"(, "timeline": {"tracks": [)") + c.track + "]}"),
                                 "Anim.csb");
        ASSERT_TRUE(root);
        Timeline* tl = LayoutReader::getTimeline(root.get());
        // The timeline exists even when its one track was left out, so an empty timeline and a
        // missing one are different results.
        ASSERT_NE(tl, nullptr);
        EXPECT_EQ(tl->getDesc().tracks.size(), 0u) << c.track;
        EXPECT_EQ(logs.size(), 1u) << allLogs();
        // Tracks have no names, so the log points at them by their index from zero.
        EXPECT_TRUE(logged({"Anim.csb", "track 0", c.reason, "left out"})) << c.track << "\n" << allLogs();
    }
    logs.clear();
    // Here the track is valid and the duration is one past the limit. The duration alone is
    // refused, and the time of the last key, 2, takes its place.
    RefPtr<Node> root = read(layout(R"({"kind": "node", "name": "root"})", R"(, "timeline": {"duration": 3601,
        "tracks": [{"target": "root", "property": "opacity", "keys": [{"t": 0, "value": 0}, {"t": 2, "value": 255}]}]})"),
                             "Anim.csb");
    ASSERT_TRUE(root);
    EXPECT_EQ(LayoutReader::getTimeline(root.get())->getDuration(), 2) << "the last key's time";
    EXPECT_TRUE(logged({"Anim.csb", "\"duration\"", "[0, 3600]"})) << allLogs();
}

// Names of other pack files that would leave the pack are refused before anything is opened: a
// picture that exists outside the resource root stays unloaded.
TEST_F(LayoutReaderTest, NamesThatLeaveThePackAreRefused) {
    // This path starts with the same text as dir but lies beside it, so comparing the start of the
    // two strings is not enough to tell that the file is outside. Writing it through "../" puts it
    // in that place.
    const std::string outside = dir + "-outside.png";
    writePicture("../" + std::filesystem::path(outside).filename().string(), 8, 8);
    // Names that stay inside are refused too when they are not in plain form:
    // pics/../pics/face.png would resolve to a picture that exists. The four backslashes are two
    // in the string and, once JSON has been decoded, one in the name.
    const std::vector<std::string> refused = {
        outside,                                              // absolute, and the file exists
        "../" + std::filesystem::path(outside).filename().string(),  // climbs out, and the file exists
        "pics/../pics/face.png", "./pics/face.png", "pics/./face.png", "pics//face.png", "pics\\\\face.png",
        "pics/face.png/",
    };
    for (const std::string& name : refused) {
        logs.clear();
        // The name is pasted into the JSON without escaping, which holds as long as no entry
        // contains a quote.
        const std::string& quoted = name;  // none of them holds a quote
        // The same name serves as a picture and as a particle file, so both ways of naming another
        // file go through the check.
        RefPtr<Node> root = read(layout(R"({"kind": "node", "name": "root", "children": [
            {"kind": "sprite", "name": "pic", "picture": ")" + quoted + R"(", "size": [40, 50]},
            {"kind": "particle", "name": "fx", "file": ")" + quoted + R"("}]})"),
                                 "Names.csb");
        ASSERT_TRUE(root) << name;
        auto* pic = dynamic_cast<Sprite*>(root->getChildByName("pic"));
        ASSERT_NE(pic, nullptr) << name;
        EXPECT_EQ(pic->getTexture(), nullptr) << name;
        EXPECT_EQ(pic->getContentSize(), Size(40, 50)) << name;
        ASSERT_NE(root->getChildByName("fx"), nullptr) << name;
        // The child is found by name but is a plain node, the same outcome as for a particle file
        // that is missing.
        EXPECT_EQ(dynamic_cast<ParticleSystem*>(root->getChildByName("fx")), nullptr) << name;
        // Two children, one refusal each; a further line would suggest that loading was tried
        // after the name had been refused.
        EXPECT_EQ(logs.size(), 2u) << name << "\n" << allLogs();
        EXPECT_TRUE(logged({"Names.csb", "root/pic", "picture", "refused"})) << name << "\n" << allLogs();
        EXPECT_TRUE(logged({"Names.csb", "root/fx", "particle file", "refused"})) << name << "\n" << allLogs();
    }
    // Paths the engine or a host gives are not pack names: a layout file and a picture named by
    // absolute paths still load.
    logs.clear();
    // Names.csb is still there from the last pass of the loop. Loading it succeeds even though the
    // names inside are refused again, since those cost just their own nodes.
    EXPECT_TRUE(LayoutReader::load(dir + "/Names.csb")) << allLogs();
    // This also proves that the outside picture can be read, so the sprites above stayed empty
    // because of the name and not because of the file.
    EXPECT_TRUE(Sprite::create(outside)) << allLogs();
    // The file lies outside dir, so the test removes it itself, after its last use.
    std::filesystem::remove(outside);
    // Dots inside a part are a plain name.
    writePicture("pics/face..v2.png", 4, 4);
    logs.clear();
    // A part is refused when it is exactly ".." or "."; two dots within "face..v2.png" are
    // ordinary characters. The root here is itself a sprite, so no wrapping node is needed.
    RefPtr<Node> root = read(layout(R"({"kind": "sprite", "name": "pic", "picture": "pics/face..v2.png"})"));
    ASSERT_TRUE(root);
    EXPECT_NE(dynamic_cast<Sprite*>(root.get())->getTexture(), nullptr) << allLogs();
    EXPECT_TRUE(logs.empty()) << allLogs();
}

}  // namespace
}  // namespace petal::test
