/*
 * Checks how LayoutReader turns JSON layout text into a node tree, and what it does with input it
 * cannot use. The tests that load write the text to a file, load it by name, then compare the
 * nodes with the JSON and look in the captured log for the complaints expected. Two outcomes are
 * kept apart: a fault at the top of a file gives a null root, while a fault further down costs
 * only that node or member and is logged with its path. The last test calls the parser directly
 * and looks at its description of the tree before nodes exist.
 */
#include "ui/LayoutReader.h"

#include "UiTestSupport.h"
#include "particles/ParticleSystem.h"
#include "render/Sprite.h"
#include "text/Label.h"

namespace petal::test {
namespace {

// Wraps a root in a valid header. The root is pasted in as raw text, so a test can hand over
// something that is not an object, such as 42, and still have well-formed JSON around it.
std::string layout(const std::string& root, const std::string& extra = "") {
    return R"({"format": "mivo-layout", "version": 1, "design_size": [768, 1280], "root": )" + root + extra + "}";
}

// The smallest particle file these tests need; maxParticles, 10, is the value read back to show
// that the file was really used.
const char* kParticle = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>10</integer>
  <key>duration</key><real>-1</real>
  <key>particleLifespan</key><real>0.5</real>
</dict></plist>)";

// Supplies the files that layouts refer to and a helper that goes through a real file, so that
// loading by name is tested along with reading.
class LayoutReaderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The sides differ so that swapped width and height would show. A sprite with no declared
        // size is expected to take this 30 by 20.
        writePicture("pics/face.png", 30, 20);
        writeFile("spark.plist", kParticle);
    }
    // The file name matters beyond finding the text: the tests expect it in the log lines, so
    // those that check logs pass a name of their own or rely on the default.
    RefPtr<Node> read(const std::string& text, const std::string& file = "Test.csb") {
        writeFile(file, text);
        return LayoutReader::load(file);
    }
};

// The root's values differ from the defaults checked in the next test, so a member that was
// silently ignored would fail here. Opacity 1 is the lowest step above clear on a scale to 255,
// not a fraction meaning opaque.
TEST_F(LayoutReaderTest, EveryPropertySurvivesReading) {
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
    // A layout with nothing wrong must load silently; otherwise the log checks in the failure
    // tests would mean little.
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

    auto* face = dynamic_cast<Sprite*>(root->getChildByName("face"));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getTag(), 111);
    EXPECT_EQ(root->getChildByTag(111), face);
    EXPECT_NE(face->getTexture(), nullptr);
    // Scale leaves the content size alone: the picture's 30 by 20 stays although the node is
    // scaled by 0.5.
    EXPECT_EQ(face->getContentSize(), Size(30, 20));
    EXPECT_EQ(face->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(face->isFlippedX());
    EXPECT_TRUE(face->isFlippedY());
    // A single number for scale applies to both axes, where the root gave a pair.
    EXPECT_EQ(face->getScaleX(), 0.5f);
    EXPECT_EQ(face->getScaleY(), 0.5f);
    EXPECT_EQ(face->getLocalZOrder(), 2);

    auto* sized = dynamic_cast<Sprite*>(root->getChildByName("sized"));
    ASSERT_NE(sized, nullptr);
    // A declared size wins over the picture's own 30 by 20.
    EXPECT_EQ(sized->getContentSize(), Size(60, 10));
    EXPECT_EQ(sized->getAnchorPoint(), Vec2(0, 1));

    auto* text = dynamic_cast<Label*>(root->getChildByName("名字"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Hello world");
    EXPECT_EQ(text->getFontSize(), 30);
    // The layout gives three colour components; alpha is filled in as 255.
    EXPECT_EQ(text->getTextColor(), Color4B(1, 2, 3, 255));
    EXPECT_EQ(text->getWidth(), 200);
    EXPECT_EQ(text->getAlignment(), TextAlign::Center);
    // Without an anchor, text sits on its corner, unlike a sprite, which defaults to its centre.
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
    // The z values in file order are face 2, sized 0, 名字 0, right 0 and sparkle 1. Sorting moves
    // face from first to last and puts sparkle just before it, while the three zeros keep their
    // order.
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
    // Index 1 is the text because no child has a z, so the children stay in file order.
    auto* text = dynamic_cast<Label*>(root->getChildren()[1].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getFontSize(), 24);
    EXPECT_EQ(text->getTextColor(), Color4B(0, 0, 0, 255));
    EXPECT_EQ(text->getAlignment(), TextAlign::Left);
    EXPECT_EQ(text->getWidth(), 0);
    EXPECT_EQ(LayoutReader::getTimeline(root.get()), nullptr);
}

TEST_F(LayoutReaderTest, UnusableFilesGiveNullAndOneClearLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each reason is a fragment of the message expected, so that a file refused for a different
    // cause does not pass.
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
        // Cleared for each case, or a line left by an earlier one could satisfy the check, since
        // all share the name Broken.csb.
        logs.clear();
        EXPECT_FALSE(read(c.text, "Broken.csb")) << c.what;
        EXPECT_TRUE(logged({"Broken.csb", c.reason})) << c.what << "\n" << allLogs();
    }
    logs.clear();
    EXPECT_FALSE(LayoutReader::load("NotThere.csb"));
    EXPECT_TRUE(logged({"NotThere.csb"})) << allLogs();
}

TEST_F(LayoutReaderTest, BadNodesAreLoggedWithTheirPathAndTheRestStillLoads) {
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
    EXPECT_EQ(di->getChildByName("agree"), nullptr);
    EXPECT_TRUE(logged({"Scene1.csb", "root/di/agree", "unknown kind \"button\""})) << allLogs();
    EXPECT_TRUE(logged({"Scene1.csb", "root/di/kindless", "kind"})) << allLogs();

    Node* ok = di->getChildByName("ok");
    ASSERT_NE(ok, nullptr);
    // Each unusable member falls back to its default without losing the node: a word for a number,
    // too few elements, a number out of range or a number for a boolean.
    EXPECT_EQ(ok->getTag(), -1);
    EXPECT_EQ(ok->getPosition(), Vec2(0, 0));
    EXPECT_EQ(ok->getOpacity(), 255);
    EXPECT_TRUE(ok->isVisible());
    EXPECT_EQ(ok->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(ok->getScaleX(), 1);
    for (const char* member : {"\"tag\"", "\"position\"", "\"opacity\"", "\"visible\"", "\"color\"", "\"scale\""}) {
        EXPECT_TRUE(logged({"Scene1.csb", "root/di/ok", member})) << member << "\n" << allLogs();
    }

    // A missing picture leaves an empty sprite of the declared size.
    auto* pic = dynamic_cast<Sprite*>(di->getChildByName("pic"));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->getTexture(), nullptr);
    EXPECT_EQ(pic->getContentSize(), Size(40, 50));
    EXPECT_TRUE(logged({"Scene1.csb", "root/di/pic", "missing picture", "pics/none.png"})) << allLogs();
    // The index is the place in the file, counted from 0. The dropped button still counts: agree
    // is 0, ok 1, pic 2, and the unnamed sprite 3.
    EXPECT_TRUE(logged({"Scene1.csb", "root/di/#3", "missing picture"})) << "unnamed nodes show their index\n"
                                                                            << allLogs();
    // A particle file that cannot be read leaves an empty node that is still found by name.
    ASSERT_NE(di->getChildByName("fx"), nullptr);
    EXPECT_TRUE(logged({"Scene1.csb", "root/di/fx", "missing.plist"})) << allLogs();
}

TEST_F(LayoutReaderTest, DeepNestingIsCutOffNotACrash) {
    std::string deep = R"({"kind": "node", "name": "n")";
    std::string close = "}";
    // Each turn opens one child in deep and adds the matching end to close, so the brackets
    // balance. With the root, 200 turns make 201 nested nodes.
    for (int i = 0; i < 200; ++i) {
        deep += R"(, "children": [{"kind": "node", "name": "n")";
        close += "]}";
    }
    RefPtr<Node> root = read(layout(deep + close));
    ASSERT_TRUE(root);
    int depth = 0;
    // Counts the levels below the root by following the first child; the root itself is level 0.
    for (Node* n = root.get(); n->getChildrenCount() > 0; n = n->getChildren()[0].get()) ++depth;
    EXPECT_EQ(depth, LayoutReader::kMaxDepth);
    EXPECT_TRUE(logged({"Test.csb", "deeper"})) << allLogs();
}

TEST_F(LayoutReaderTest, ParsingAloneReportsTheTreeWithoutNodes) {
    // Neither Mem.csb nor a.png is written by this test: the text is passed in directly, the name
    // only labels it, and the picture stays a plain string.
    auto doc = LayoutReader::parse(layout(R"({"kind": "node", "name": "r", "children": [
        {"kind": "sprite", "name": "s", "picture": "a.png"}]})"),
                                   "Mem.csb");
    ASSERT_TRUE(doc);
    // The design size may be absent, so it is checked before it is dereferenced.
    ASSERT_TRUE(doc->designSize);
    EXPECT_EQ((*doc->designSize)[0], 768);
    ASSERT_EQ(doc->root.children.size(), 1u);
    EXPECT_EQ(doc->root.children[0].kind, LayoutNodeKind::Sprite);
    EXPECT_EQ(doc->root.children[0].picture, "a.png");
    EXPECT_EQ(doc->root.children[0].path, "r/s");
}

}  // namespace
}  // namespace petal::test
