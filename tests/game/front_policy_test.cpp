// The privacy policy: the text from the service (response handling and the markup decoders), the
// home screen's policy button and the policy page (spinner and re-asking, the text in a forwarded
// scroll view, close on touch end, the banner rule).
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/MivoScreenManager.h"
#include "audio/recording/RecordingAudioEngine.h"
#include "core/Director.h"
#include "core/Log.h"
#include "front/YinSiZhengCeKuangView.h"
#include "front/YinSiZhengCeManager.h"
#include "front/YinSiZhengCeShuPingView.h"
#include "host/MivoSDKManager.h"
#include "net/fake/FakeTransport.h"
#include "net/HttpClient.h"
#include "text/Label.h"
#include "support/FrontFixture.h"
#include "ui/ScrollView.h"

using namespace petal;

namespace {

// --- the decoders --------------------------------------------------------------------------------

// The markup rules written out as literally as they are defined: search from the start, erase,
// search again. Quadratic, and the reference the one-pass decoders must match.
std::vector<std::string> literalQie(const std::string& text, const std::string& sep) {
    std::vector<std::string> out;
    size_t p = 0;
    // Each round cuts the piece before the next separator and moves p past it. An adjacent pair
    // gives an empty piece: "a</p></p>b" becomes "a", "" and "b".
    while (p < text.size()) {
        size_t at = text.find(sep, p);
        if (at == std::string::npos) break;
        out.push_back(text.substr(p, at - p));
        p = at + sep.size();
    }
    // The rest counts only when it holds something, so a text ending in the separator gets no
    // extra empty piece: "a</p>" is just "a".
    if (p < text.size()) out.push_back(text.substr(p));
    // Reached only for an empty text, since a non-empty one has given a piece or a rest by now.
    // The result therefore has at least one element.
    if (out.empty()) out.push_back(text);
    return out;
}

std::string literalQu(std::string line) {
    for (;;) {
        size_t lt = line.find('<');
        // With no "<" left, or none that has a ">" after it, no tag can be complete and the rest
        // stays as written.
        if (lt == std::string::npos) break;
        size_t gt = line.find('>', lt + 1);
        if (gt == std::string::npos) break;
        line.erase(lt, gt - lt + 1);
    }
    for (;;) {
        size_t amp = line.find('&');
        if (amp == std::string::npos) break;
        size_t semi = line.find(';', amp + 1);
        if (semi == std::string::npos) break;
        line.erase(amp, semi - amp + 1);
        // The space holds neither "&" nor ";", so each round removes one "&" for good and the loop
        // must end.
        line.insert(amp, " ");
    }
    return line;
}

std::string literalDecode(const std::string& text) {
    std::string out;
    // Splitting comes before the stripping, so a "<" in one line cannot pair with a ">" in the
    // next: "a<b<br/>c>d" gives "a<b" and "c>d", both untouched.
    for (const std::string& paragraph : literalQie(text, "</p>"))
        for (const std::string& line : literalQie(paragraph, "<br/>")) out += literalQu(line) + "\n";
    return out;
}

// Starts from a new manager, so the text read back comes from this markup and not from an earlier
// case. The instance stays alive afterwards; tests that care about a clean start reset it
// themselves.
std::string decoded(const std::string& markup) {
    YinSiZhengCeManager::resetInstance();
    YinSiZhengCeManager::getInstance()->decodeNeiRong(markup);
    return YinSiZhengCeManager::getInstance()->getYinSiNeiRong();
}

TEST(PolicyDecodingTest, MarkupBecomesLines) {
    struct Case {
        const char* markup;
        const char* lines;
    } cases[] = {
        {"<p>Hello&nbsp;world</p><p>A<br/>B</p>", "Hello world\nA\nB\n"},
        {"", "\n"},                                  // empty content: one empty line
        {"a > b < c", "a > b < c\n"},                // a ">" before the only "<" stays
        {"Tom & Jerry", "Tom & Jerry\n"},            // a lone "&" stays
        {"x &amp y", "x &amp y\n"},                  // an entity without ";" stays
        {"<<a>b>", "b>\n"},                          // from the first "<" to the first ">" after it
        {"a&b<c>;d", "a d\n"},                       // tags go first, then the entity they leave
        {"&lt;&#8212;&gt;", "   \n"},                // every entity becomes one space
        {"</p></p>", "\n\n"},                        // two empty paragraphs
        {"line</p>", "line\n"},                      // no empty line after the last end
        {"a<br/><br/>b", "a\n\nb\n"},
        {"<p>open", "open\n"},
        {"a<b", "a<b\n"},
        {"<span style=\"x\">隐私&ldquo;政策&rdquo;</span>", "隐私 政策 \n"},
    };
    // The first case traced: the paragraphs are "<p>Hello&nbsp;world" and "<p>A<br/>B", the second
    // splits again into "<p>A" and "B", and stripping each leaves three lines, each with its own
    // line end.
    for (const Case& c : cases) EXPECT_EQ(decoded(c.markup), c.lines) << c.markup;
}

TEST(PolicyDecodingTest, SplittingKeepsEmptyPiecesButNotAnEmptyRest) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {""}},
        {"</p>", {""}},
        {"a</p>b", {"a", "b"}},
        {"a</p>", {"a"}},
        {"</p>a", {"", "a"}},
        {"a</p></p>b", {"a", "", "b"}},
        {"a</p", {"a</p"}},
    };
    for (const Case& c : cases) EXPECT_EQ(YinSiZhengCeManager::decodeNeiRongQie(c.text, "</p>"), c.pieces) << c.text;
}

TEST(PolicyDecodingTest, OnePassDecodersMatchTheLiteralLoopsOnRandomTexts) {
    // Whole markers stand beside fragments of them, so random joins build tags that are complete,
    // broken or nested: "</p" followed by ">" makes a separator that no single token supplied.
    const std::vector<std::string> tokens = {"<", ">", "&", ";", "</p>", "<br/>", "<p>", "&nbsp;", "</p", "<br",
                                             "a", "b", " ", "/", "p", "隐", "\n"};
    // The seed is fixed, so a failing text turns up again on the next run.
    std::mt19937 rng(20261224);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Both ends are included: zero tokens gives the empty text, which has its own path in the
        // splitter.
        int n = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int i = 0; i < n; ++i) text += tokens[std::uniform_int_distribution<size_t>(0, tokens.size() - 1)(rng)];
        // The strip, the split and the whole decode are compared separately, so a failure tells
        // which one differs. ASSERT stops at the first mismatch and prints its text.
        ASSERT_EQ(YinSiZhengCeManager::decodeNeiRongQu(text), literalQu(text)) << text;
        ASSERT_EQ(YinSiZhengCeManager::decodeNeiRongQie(text, "<br/>"), literalQie(text, "<br/>")) << text;
        ASSERT_EQ(decoded(text), literalDecode(text)) << text;
    }
}

// --- the response -------------------------------------------------------------------------------

// The demo service's policy reads well as the decoders leave it: they blank every entity and drop
// every tag, so its quotation marks are the characters themselves, its only entities stand for
// spaces, and the title, the dates and each heading (bold and centred or right-aligned in the
// markup) stand on lines of their own with an empty line before them.
TEST(PolicyDecodingTest, TheDemoPolicyReadsWellWithoutItsMarkup) {
    // Opened as binary, so the bytes reach the decoder unchanged on each platform.
    std::ifstream file(MIVO_DEMO_POLICY, std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string markup = buffer.str();
    // A file that could not be opened reads as an empty string, and the entity loop below would
    // then pass without checking anything.
    ASSERT_GT(markup.size(), 10000u);

    for (size_t amp = markup.find('&'); amp != std::string::npos; amp = markup.find('&', amp + 1)) {
        const size_t semi = markup.find(';', amp);
        // This must stop the test: without a ";" the length in the next line would be computed
        // from npos.
        ASSERT_NE(semi, std::string::npos);
        const std::string entity = markup.substr(amp, semi - amp + 1);
        EXPECT_TRUE(entity == "&nbsp;" || entity == "&#160;") << entity << " becomes a space";
    }

    std::vector<std::string> lines;
    std::istringstream text(decoded(markup));
    // The decoded text ends in a line break and getline adds no entry after it, so there is one
    // entry per decoded line.
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_GT(lines.size(), 100u);
    EXPECT_EQ(lines[0], "米沃换装小游戏隐私政策");
    EXPECT_EQ(lines[1], "");
    // rfind with position 0 can match only at the very start, which makes it a prefix test. The
    // rest of the date is left open.
    EXPECT_EQ(lines[2].rfind("更新日期：2026年", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("生效日期：2026年", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "");
    const std::string all = decoded(markup);
    EXPECT_NE(all.find("欢迎您使用“米沃换装”小游戏"), std::string::npos);
    size_t open = 0, close = 0;
    // Stepping by one byte lands inside the three-byte UTF-8 quotation mark, but a match cannot
    // begin there, so no mark is counted twice.
    for (size_t at = all.find("“"); at != std::string::npos; at = all.find("“", at + 1)) ++open;
    for (size_t at = all.find("”"); at != std::string::npos; at = all.find("”", at + 1)) ++close;
    EXPECT_GE(open, 40u);
    EXPECT_EQ(open, close);

    // The headings: paragraphs of bold text alone.
    const std::regex heading("<p><strong>([^<]*)</strong></p>");
    size_t headings = 0;
    for (std::sregex_iterator it(markup.begin(), markup.end(), heading), end; it != end; ++it) {
        // The pattern admits no "<" inside the title, so the title needs no stripping. It is
        // compared raw, so a heading with an entity in it would find no equal line.
        const std::string title = (*it)[1];
        ++headings;
        bool spaced = false;
        // Starts at 1 so that lines[i - 1] exists. One occurrence with an empty line before it is
        // enough, even if the same words also stand elsewhere.
        for (size_t i = 1; i < lines.size(); ++i)
            spaced = spaced || (lines[i] == title && lines[i - 1].empty());
        EXPECT_TRUE(spaced) << title << ": no empty line before it";
    }
    EXPECT_GE(headings, 15u);
}

TEST(PolicyResponseTest, OnlyASuccessfulPolicyAnswerWithAContentStringChangesTheText) {
    struct Case {
        const char* what;
        bool succeeded;
        std::string tag;
        std::string body;
        std::string text;  // stored afterwards ("" = unchanged)
    } cases[] = {
        {"the policy", true, "http_yinsizhengce", R"({"data":{"p_content":"<p>x</p>"}})", "x\n"},
        {"empty content", true, "http_yinsizhengce", R"({"data":{"p_content":""}})", "\n"},
        {"extra members", true, "http_yinsizhengce", R"({"code":0,"data":{"type":1,"p_content":"y"}})", "y\n"},
        {"a failure", false, "http_yinsizhengce", R"({"data":{"p_content":"x"}})", ""},
        {"another tag", true, "http_applist", R"({"data":{"p_content":"x"}})", ""},
        {"no data", true, "http_yinsizhengce", R"({"p_content":"x"})", ""},
        {"data not an object", true, "http_yinsizhengce", R"({"data":"<p>x</p>"})", ""},
        {"no content", true, "http_yinsizhengce", R"({"data":{}})", ""},
        {"content not a string", true, "http_yinsizhengce", R"({"data":{"p_content":["x"]}})", ""},
        {"an array", true, "http_yinsizhengce", R"([{"data":{"p_content":"x"}}])", ""},
        {"not JSON", true, "http_yinsizhengce", "<html>502 Bad Gateway</html>", ""},
        {"cut short", true, "http_yinsizhengce", R"({"data":{"p_content":"x)", ""},
        {"empty body", true, "http_yinsizhengce", "", ""},
    };
    for (const Case& c : cases) {
        // A new manager for each case, so that an expected "" means nothing was stored. Empty
        // content is told apart from that because it stores "\n".
        YinSiZhengCeManager::resetInstance();
        HttpResponse r;
        r.succeeded = c.succeeded;
        r.tag = c.tag;
        r.body.assign(c.body.begin(), c.body.end());
        r.errorText = c.succeeded ? "" : "connection refused";
        YinSiZhengCeManager::getInstance()->onResponseCallback(r);
        EXPECT_EQ(YinSiZhengCeManager::getInstance()->getYinSiNeiRong(), c.text) << c.what;
    }
    // Drops the last case's state so that it does not reach the tests that run later in this
    // process.
    YinSiZhengCeManager::resetInstance();
}

TEST(PolicyResponseTest, FailuresAreLoggedAndALongTextIsLoggedByItsStartOnly) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it has to be removed before this function
    // returns.
    setLogSink([&](LogLevel, const std::string&, const std::string& line) { lines.push_back(line); });
    // succeeded is not set here; the test relies on a new response counting as a failure.
    HttpResponse failed;
    failed.tag = "http_yinsizhengce";
    failed.errorText = "timed out";
    YinSiZhengCeManager::getInstance()->onResponseCallback(failed);

    std::string content(100000, 'x');
    // The raw strings end right at the quotes around the content, so the long run of x becomes one
    // valid JSON string.
    std::string body = R"({"data":{"p_content":")" + content + R"("}})";
    HttpResponse ok;
    ok.succeeded = true;
    ok.tag = "http_yinsizhengce";
    ok.body.assign(body.begin(), body.end());
    YinSiZhengCeManager::getInstance()->onResponseCallback(ok);
    // Removed before the first ASSERT below, which may leave the function early and would
    // otherwise keep a sink pointing at a dead vector.
    setLogSink(nullptr);

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "http fail: timed out");
    EXPECT_EQ(lines[1].rfind("http yinsizhengce neirong:xxx", 0), 0u);
    // The text has 100000 characters, so a line under 2000 proves that the log cuts it, while the
    // check after this one proves that the stored text is whole.
    EXPECT_LT(lines[1].size(), 2000u);
    EXPECT_EQ(YinSiZhengCeManager::getInstance()->getYinSiNeiRong(), content + "\n");
    YinSiZhengCeManager::resetInstance();
}

// --- the button and the page ----------------------------------------------------------------------

constexpr const char* kTag = "http_yinsizhengce";
// Decodes to "First line\nA\nB\n": one entity, one tag pair per paragraph and one line break are
// enough to see that the page shows decoded text.
constexpr const char* kPolicyBody = R"({"data":{"p_content":"<p>First&nbsp;line</p><p>A<br/>B</p>"}})";

class PolicyPageTest : public FrontFixture {
protected:
    void SetUp() override {
        FrontFixture::SetUp();
        // Both children lie on the same spot and differ by tag, so which of them is visible
        // decides what a tap there meets.
        writeLayout("yinsizhengce/yinsizhengce_shuping.csb", R"({"kind": "node", "name": "shuping", "size": [680, 1024],
          "children": [{"kind": "node", "name": "yinsizhengce", "children": [
            {"kind": "node", "name": "heng", "tag": 2, "position": [340, 60], "anchor": [0.5, 0.5], "size": [200, 60]},
            {"kind": "node", "name": "shu", "tag": 1, "position": [340, 60], "anchor": [0.5, 0.5], "size": [200, 60]}]}]})");
        writeLayout("yinsizhengcekuang/yinsizhengcekuang_shu_bj.csb", R"({"kind": "node", "name": "bj", "size": [680, 1024]})");
        // The numbers here return in the tests: font size 28 and width 640 in the layout
        // comparison, and y 1000, which is 24 below the layout's top of 1024, in the check of the
        // first line's place.
        writeLayout("yinsizhengcekuang/yinsizhengcekuang_shu.csb", R"({"kind": "node", "name": "shu", "size": [680, 1024],
          "children": [{"kind": "text", "name": "info", "text": "x", "font_size": 28, "width": 640,
                        "position": [20, 1000], "anchor": [0, 1]}]})");
        // The bar is 100 tall and centred at 974, so it covers 924 to 1024. The expected height of
        // the scroll view is the window less this bar.
        writeLayout("yinsizhengcekuang/yinsizhengcekuang_shu_close.csb", R"({"kind": "node", "name": "close_bar",
          "size": [680, 1024], "children": [
            {"kind": "node", "name": "tiao", "position": [340, 974], "anchor": [0.5, 0.5], "size": [680, 100]},
            {"kind": "node", "name": "close", "position": [56, 974], "anchor": [0.5, 0.5], "size": [84, 84]}]})");
        writePicture("hei.png", 10, 10);
        writePicture("yinsizhengcekuang/video_loading.png", 96, 96);
    }

    // Searches the running scene afresh on each call, so it gives null once the page is closed.
    // Tests use that as the sign of closing; a pointer kept from before must not be used after it.
    YinSiZhengCeKuangView* page() const {
        Node* scene = runningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren())
            if (auto* p = dynamic_cast<YinSiZhengCeKuangView*>(child.get())) return p;
        return nullptr;
    }
    // Null while the page waits for its text, because the scroll view appears only with the text.
    // The tests read it as the mark between waiting and showing.
    ScrollView* scroll() const { return page() ? dynamic_cast<ScrollView*>(page()->getChildByName("scroll_view")) : nullptr; }
    Label* info() const {
        Node* ui = page() ? page()->getUINode() : nullptr;
        return ui ? dynamic_cast<Label*>(ui->getChildByName("info")) : nullptr;
    }
    Node* closeButton() const { return page() && page()->getCloseNode() ? page()->getCloseNode()->getChildByName("close") : nullptr; }
    size_t asked() { return http().countTag(kTag); }
    // Boots to home with a policy of `paragraphs` numbered paragraphs ("第<i>" then `sentence`)
    // as the service's answer, and opens the page.
    void openPolicyOf(int paragraphs, const std::string& sentence) {
        std::string markup;
        for (int i = 0; i < paragraphs; ++i) markup += "<p>第" + std::to_string(i) + sentence + "</p>";
        // Has to be queued before the boot below: beforeBoot hands the replies over then, and the
        // home screen asks for the policy on its first entry.
        replies.push_back(FakeReply::ok(R"({"data":{"p_content":")" + markup + R"("}})"));
        bootToHome();
        MivoSDKManager::onYinSiZhengCe();
    }
    // Frames until the page's text is laid out whole, at most `limit`; how many it took.
    int framesUntilLaidOut(int limit = 2000) {
        int n = 0;
        // Also ends when the label is gone or the limit is reached, so the returned count alone
        // does not prove a finished layout; callers check isLayoutComplete() as well.
        for (; n < limit && info() && !info()->isLayoutComplete(); ++n) frames(1);
        return n;
    }

    // Scripted answers, given to the fake network before the module boots.
    std::vector<FakeReply> replies;
    // When set, the replies answer requests of any tag instead of queueing for the policy's tag.
    // Set it before booting.
    bool fallback = false;
    // Answers under a tag are used in the order given, and the tests count on the last one serving
    // later requests too: a single failure is enough for a page that keeps asking.
    void beforeBoot() override {
        for (const FakeReply& r : replies) {
            if (fallback)
                http().setFallback(r);
            else
                http().answerTag(kTag, r);
        }
    }
};

TEST_F(PolicyPageTest, WithoutTheTextThePageSpinsAndAsksAgainEveryHalfSecond) {
    replies.push_back(FakeReply::failure("connection refused"));
    bootToHome();
    EXPECT_EQ(asked(), 1u);  // the first home entry
    MivoSDKManager::onYinSiZhengCe();
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(asked(), 2u);
    Node* spinner = page()->getChildByName("video_loading");
    ASSERT_NE(spinner, nullptr);
    // The picture is 96 pixels wide, so this scale shows it 90 units wide.
    EXPECT_FLOAT_EQ(spinner->getScaleX(), 0.9375f);
    EXPECT_EQ(spinner->getPosition(), Vec2(360, 640));
    advance(2.0f);
    // One request at home, one on opening and four more in 2.0 s at one per half second make six.
    EXPECT_EQ(asked(), 6u);
    EXPECT_NEAR(spinner->getRotation(), 90.0f, 1.0f);
    EXPECT_EQ(scroll(), nullptr);
    // Five and not six, which leaves room for the answer to the latest request to be still on its
    // way.
    EXPECT_GE(countLogs("http fail: connection refused"), 5u);
}

TEST_F(PolicyPageTest, AfterFiveSecondsOfflineALineUnderTheSpinnerSaysWhyUntilTheTextArrives) {
    replies.push_back(FakeReply::failure("connection refused"));
    bootToHome();
    MivoSDKManager::onYinSiZhengCe();
    ASSERT_NE(page(), nullptr);
    // 4.9 s and then 0.2 s more bracket the five-second mark: no line just before it, the line
    // just after.
    advance(4.9f);
    EXPECT_EQ(page()->getChildByName("offline_hint"), nullptr);
    advance(0.2f);
    auto* hint = dynamic_cast<Label*>(page()->getChildByName("offline_hint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->getString(), "No connection: the policy appears once the game is online.");
    EXPECT_EQ(hint->getLineCount(), 1u);
    // Under the spinner (clear of its turning corners), inside the window.
    Node* spinner = page()->getChildByName("video_loading");
    ASSERT_NE(spinner, nullptr);
    Rect line = hint->getBoundingBox();
    // A turning square reaches furthest with its corners: half of 96 is 48, times the scale 0.9375
    // is 45, times 1.41 is about 63.5. The line's top must lie below 640 - 63.5, or about 576.5.
    EXPECT_LT(line.getMaxY(), spinner->getPositionY() - 48 * spinner->getScaleY() * 1.41f);
    EXPECT_NEAR(line.getMidX(), 360, 1);
    EXPECT_GE(line.getMinX(), 0);
    EXPECT_LE(line.getMaxX(), 720);
    // The spinner turns and the page asks every 0.5 s as before.
    size_t sent = asked();
    advance(1.0f);
    EXPECT_EQ(asked(), sent + 2);
    EXPECT_NE(page()->getChildByName("video_loading"), nullptr);

    // Online again: the text replaces both.
    http().clearAnswers();
    http().answerTag(kTag, FakeReply::ok(kPolicyBody));
    advance(1.2f);  // the next ask, its answer, the next look
    ASSERT_NE(scroll(), nullptr);
    EXPECT_EQ(page()->getChildByName("video_loading"), nullptr);
    EXPECT_EQ(page()->getChildByName("offline_hint"), nullptr);
    // Longer than the five-second wait, so a timer left running after the text arrived would bring
    // the line back here.
    advance(6.0f);
    EXPECT_EQ(page()->getChildByName("offline_hint"), nullptr);
}

TEST_F(PolicyPageTest, ATextArrivingWithinFiveSecondsOrThereAlreadyShowsNoOfflineLine) {
    replies.push_back(FakeReply::failure("connection refused"));
    replies.push_back(FakeReply::failure("connection refused"));
    // The home entry and the page's opening use up the two failures. The request at 0.5 s gets
    // this answer 0.2 s later, well before the offline line is due.
    replies.push_back(FakeReply::ok(kPolicyBody, 0.2));
    bootToHome();
    MivoSDKManager::onYinSiZhengCe();
    advance(6.0f);
    ASSERT_NE(scroll(), nullptr);
    EXPECT_EQ(page()->getChildByName("offline_hint"), nullptr);
    // Opened again with the text already there.
    page()->removeFromParent();
    MivoSDKManager::onYinSiZhengCe();
    advance(6.0f);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getChildByName("offline_hint"), nullptr);
}

TEST_F(PolicyPageTest, TheTextArrivingWhileWaitingReplacesTheSpinnerAndStopsTheAsking) {
    replies.push_back(FakeReply::failure("connection refused"));
    replies.push_back(FakeReply::failure("connection refused"));
    replies.push_back(FakeReply::ok(kPolicyBody, 0.2));
    bootToHome();
    MivoSDKManager::onYinSiZhengCe();
    advance(1.2f);
    ASSERT_NE(scroll(), nullptr);
    EXPECT_EQ(page()->getChildByName("video_loading"), nullptr);
    size_t sent = asked();
    advance(2.0f);
    // Four further requests would fall into these 2 s if the asking had not stopped.
    EXPECT_EQ(asked(), sent);

    ASSERT_NE(info(), nullptr);
    EXPECT_EQ(info()->getString(), "First line\nA\nB\n");
    // The label is 50 units taller than its text. The margin lies below the last line, which the
    // long-text test allows for when it looks for that line.
    float h = info()->getTextHeight() + 50;
    EXPECT_EQ(info()->getContentSize(), Size(640, h));
    // S = 720 / 680 for the dialog layouts at 720 x 1280; the bar is 100 units tall.
    float s = 720.0f / 680.0f;
    // 100 * 720 / 680 is 105.88, cut to 105, so the view is 1175 high.
    EXPECT_EQ(scroll()->getViewSize(), Size(720, 1280 - std::trunc(100 * s)));
    // The label's height is in layout units and is scaled to the window; a quarter of the window,
    // 320, is added to it.
    EXPECT_FLOAT_EQ(scroll()->getContentSize().height, h * s + 1280 * 0.25f);
    // The smallest offset shows the start of the content; scrolling towards the end raises the
    // offset.
    EXPECT_EQ(scroll()->getContentOffset(), scroll()->minContainerOffset());
    EXPECT_FALSE(scroll()->isSwallowTouches());
    EXPECT_FALSE(scroll()->isBounceable());
    // The first line starts right below the bar.
    Rect text = info()->getBoundingBox();
    Vec2 top = info()->getParent()->convertToWorldSpace(Vec2(text.getMinX(), text.getMaxY()));
    // 1280 - 105 - 25.4 is about 1149.6: the view's top edge, then the layout's 24 units scaled.
    EXPECT_NEAR(top.y, 1280 - std::trunc(100 * s) - 24 * s, 1.0f);
}

TEST_F(PolicyPageTest, EmptyContentShowsAnEmptyTextAndNoSpinner) {
    replies.push_back(FakeReply::ok(R"({"data":{"p_content":""}})"));
    bootToHome();
    MivoSDKManager::onYinSiZhengCe();
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getChildByName("video_loading"), nullptr);
    ASSERT_NE(info(), nullptr);
    // Empty content is stored as one line break, which differs from the empty string of a policy
    // that has not arrived. That is why the page shows a text here and sends no request of its
    // own.
    EXPECT_EQ(info()->getString(), "\n");
    EXPECT_NE(scroll(), nullptr);
    EXPECT_EQ(asked(), 1u);
}

// A reply body; printed by its size, so test listings stay short.
struct Body {
    std::string bytes;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Body.
void PrintTo(const Body& body, std::ostream* os) { *os << body.bytes.size() << " bytes"; }

class PolicyPageBodyTest : public PolicyPageTest, public testing::WithParamInterface<Body> {};

TEST_P(PolicyPageBodyTest, GarbageAndWrongShapesKeepTheSpinnerTurning) {
    // Each request gets the same body, so the page meets the bad answer again whenever it asks.
    fallback = true;
    replies.push_back(FakeReply::ok(GetParam().bytes));
    bootToHome();
    MivoSDKManager::onYinSiZhengCe();
    advance(1.0f);
    ASSERT_NE(page(), nullptr);
    EXPECT_NE(page()->getChildByName("video_loading"), nullptr);
    EXPECT_EQ(scroll(), nullptr);
    EXPECT_GE(asked(), 3u);
}

std::string randomBytes(size_t n) {
    std::string bytes(n, '\0');
    std::mt19937 rng(7);
    // The cast keeps the low byte, so the noise holds any value, zero bytes included. The fixed
    // seed repeats it from run to run.
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

std::string bodyName(const testing::TestParamInfo<Body>& info) {
    // Matched to the bodies below by position. A body added there needs a name here at the same
    // place, or the index runs past the array.
    static const char* const names[] = {"FourMegabytesOfNoise", "DeepNesting", "ContentNotAString", "Null"};
    return names[info.index];
}

// The nested body opens 100000 arrays and closes none, so the parser must refuse it without
// running out of stack. The last two are valid JSON of the wrong shape.
INSTANTIATE_TEST_SUITE_P(Bodies, PolicyPageBodyTest,
                         testing::Values(Body{randomBytes(4 * 1024 * 1024)}, Body{std::string(R"({"data":)") + std::string(100000, '[')},
                                         Body{R"({"data":{"p_content":7}})"}, Body{"null"}),
                         bodyName);

struct BannerCase {
    CURRENTSCENE scene;
    int hidesOnOpen;
    int showsOnClose;
};

class PolicyPageBannerTest : public PolicyPageTest, public testing::WithParamInterface<BannerCase> {};

TEST_P(PolicyPageBannerTest, CloseActsOnTouchEndAndTheBannerReturnsOnlyOverAStage) {
    const BannerCase& c = GetParam();
    replies.push_back(FakeReply::ok(kPolicyBody));
    bootToHome();
    if (c.scene != SCENE_HOME) switchTo(c.scene);
    // Booting and switching scenes may call the banner too, so the test compares differences from
    // here and not totals.
    int hides = host().count("hideBanner"), shows = host().count("showBanner");
    MivoSDKManager::onYinSiZhengCe();
    EXPECT_EQ(host().count("hideBanner") - hides, c.hidesOnOpen);
    ASSERT_NE(closeButton(), nullptr);
    // Taken while the button still exists; the touch end reuses the point.
    Vec2 at = worldCentre(closeButton());
    touchDown(at);
    frames(1);
    EXPECT_NE(page(), nullptr);
    touchUp(at);
    frames(1);
    EXPECT_EQ(page(), nullptr);
    EXPECT_EQ(host().count("showBanner") - shows, c.showsOnClose);
}

// The scene's name becomes the test's name and test names must be unique, so a scene can be listed
// only once.
INSTANTIATE_TEST_SUITE_P(Scenes, PolicyPageBannerTest,
                         testing::Values(BannerCase{SCENE_HOME, 1, 0}, BannerCase{SCENE_MAP, 1, 1},
                                         BannerCase{SCENE_MASK, 1, 1}),
                         [](const testing::TestParamInfo<BannerCase>& info) { return std::string(sceneName(info.param.scene)); });

TEST_F(PolicyPageTest, OverTheConsentDialogTheBannerIsLeftAlone) {
    writeConsentLayout();
    // This test boots by itself instead of through bootToHome(), because the page has to open over
    // the dialog while no scene has been entered yet.
    GameBootOptions o;
    o.useArtPack = false;
    setUpPlatform(o);
    // Between the two set-up steps: the network exists by now, and the module has not yet had a
    // chance to ask.
    http().answerTag(kTag, FakeReply::ok(kPolicyBody));
    boot(o);
    advance(1.0f);
    ASSERT_EQ(scene(), "SCENE_NONE");
    ASSERT_TRUE(tapNode("di/yinsi_lianjie"));
    ASSERT_NE(page(), nullptr);
    advance(1.0f);  // first launch: nothing asked before, the page asks itself
    ASSERT_NE(scroll(), nullptr);
    ASSERT_TRUE(tapNode("close_bar/close"));
    EXPECT_EQ(page(), nullptr);
    EXPECT_EQ(host().count("hideBanner"), 0);
    EXPECT_EQ(host().count("showBanner"), 0);
    // Closing the policy decides nothing about consent: the game is still waiting at the dialog.
    EXPECT_EQ(scene(), "SCENE_NONE");
}

TEST_F(PolicyPageTest, DragsReachTheScrollViewOnlyThroughThePage) {
    // Long enough that the text is much taller than the view and a drag of 400 has room to scroll.
    openPolicyOf(200, "段隐私政策的内容。");
    ASSERT_NE(scroll(), nullptr);
    Vec2 start = scroll()->getContentOffset();
    // A drag over the start button below the page scrolls the text and presses nothing.
    Vec2 button = worldCentre(part("start"));
    dragWorld(button, button + Vec2(0, 400), 0.3f);
    advance(1.0f);
    EXPECT_GT(scroll()->getContentOffset().y, start.y + 300);
    EXPECT_EQ(audio().countEffect("click_btn.mp3"), 0u);
    EXPECT_EQ(scene(), "SCENE_HOME");
    // A drag begun on close does not scroll, and closes the page when it ends.
    advance(3.0f);  // the glide after the last drag
    // The text must be at rest, or the remaining glide would change the offset and spoil the
    // comparison below.
    ASSERT_FALSE(scroll()->isAnimating());
    Vec2 now = scroll()->getContentOffset();
    touchDown(worldCentre(closeButton()));
    frames(1);
    touchMove(Vec2(360, 400));
    frames(1);
    touchMove(Vec2(360, 200));
    frames(1);
    EXPECT_EQ(scroll()->getContentOffset(), now);
    // Ends far from the button and still closes the page: here it matters where the touch began.
    // The policy button on the home screen also needs the touch to end on it.
    touchUp(Vec2(360, 200));
    frames(1);
    EXPECT_EQ(page(), nullptr);
}

TEST_F(PolicyPageTest, AVeryLongTextGrowsInSlicesWithTheViewHeldAndCanBeScrolledToItsLastLine) {
    openPolicyOf(3000, "条：我们如何收集和使用您的个人信息。");
    ASSERT_NE(info(), nullptr);
    ScrollView* view = scroll();
    ASSERT_NE(view, nullptr);
    // Opening lays out only a first slice, which already fills the view.
    ASSERT_FALSE(info()->isLayoutComplete());
    float opened = info()->getTextHeight();
    // The label is measured in layout units and the view in window units, so the parent's scale is
    // applied before comparing.
    EXPECT_GT(opened * info()->getParent()->getScaleY(), view->getViewSize().height);
    // While the rest comes in the text does not move under the player, even mid-way down.
    view->setContentOffset(view->getContentOffset() + Vec2(0, 300));
    // The label's top edge in the window. As the label gets taller the offset has to be adjusted
    // with it, or this point would move; it is measured again after the last slice.
    Vec2 firstLine = info()->convertToWorldSpace(Vec2(0, info()->getContentSize().height));
    int slices = framesUntilLaidOut();
    ASSERT_TRUE(info()->isLayoutComplete());
    EXPECT_GT(slices, 1);
    Vec2 firstLineAfter = info()->convertToWorldSpace(Vec2(0, info()->getContentSize().height));
    EXPECT_NEAR(firstLineAfter.y, firstLine.y, 0.5f);
    // The whole text is there, line for line as laid out at once.
    TextLayout whole = layoutText(info()->getString(), info()->getFontPath(), 28, 640);
    EXPECT_EQ(info()->getLineCount(), whole.lines.size());
    EXPECT_GT(info()->getTextHeight(), opened);
    view->setContentOffset(view->maxContainerOffset());
    advance(0.1f);
    // At the end the label's last line lies inside the view, above its bottom edge.
    Vec2 bottom = info()->convertToWorldSpace(Vec2(0, 50));
    EXPECT_GT(bottom.y, 0.0f);
    EXPECT_LT(bottom.y, view->getViewSize().height);
    // Thousands of lines are laid out by now, yet only a few chunks near the view may be kept as
    // pictures; this bounds the memory a long policy takes.
    EXPECT_LE(info()->getRasterizedChunkCount(), 8u);
}

TEST_F(PolicyPageTest, ClosingThePageWhileALongTextIsStillGrowingLeavesNothingRunning) {
    openPolicyOf(3000, "条：我们如何收集和使用您的个人信息。");
    ASSERT_NE(info(), nullptr);
    ASSERT_FALSE(info()->isLayoutComplete());
    Vec2 at = worldCentre(closeButton());
    touchDown(at);
    touchUp(at);
    // Gives a growth step left over from the closed page thirty frames in which to run and show
    // itself.
    frames(30);
    EXPECT_EQ(page(), nullptr);
    // Opened again, the page lays the text out afresh.
    MivoSDKManager::onYinSiZhengCe();
    ASSERT_NE(info(), nullptr);
    framesUntilLaidOut();
    EXPECT_TRUE(info()->isLayoutComplete());
}

TEST_F(PolicyPageTest, TheButtonShowsTheFirstTagOneChildAndOpensThePageOnARealTap) {
    struct Case {
        const char* children;  // the group's children
        // One flag per child, in order. In the first case a stands ahead of the tag 1 child and is
        // hidden, while c and d after it keep the visibility of their layout. With no tag 1 at
        // all, both are hidden.
        std::vector<bool> visible;
    } cases[] = {
        {R"([{"kind": "node", "name": "a", "tag": 2}, {"kind": "node", "name": "b", "tag": 1},
             {"kind": "node", "name": "c", "tag": 1, "visible": false}, {"kind": "node", "name": "d"}])",
         {false, true, false, true}},
        {R"([{"kind": "node", "name": "a", "tag": 1}, {"kind": "node", "name": "b", "tag": 1}])", {true, true}},
        {R"([{"kind": "node", "name": "a", "tag": 2}, {"kind": "node", "name": "b", "tag": 3}])", {false, false}},
    };
    bootToHome();
    for (const Case& c : cases) {
        // Written under the same name each time, so every create() has to read the file anew to
        // see its own case.
        writeLayout("yinsizhengce/yinsizhengce_shuping.csb",
                    std::string(R"({"kind": "node", "name": "r", "children": [{"kind": "node", "name": "yinsizhengce", "children": )") +
                        c.children + "}]}");
        auto button = YinSiZhengCeShuPingView::create();
        Node* group = button->getUINode()->getChildByName("yinsizhengce");
        std::vector<bool> seen;
        for (const auto& child : group->getChildren()) seen.push_back(child->isVisible());
        EXPECT_EQ(seen, c.visible) << c.children;
    }
}

TEST_F(PolicyPageTest, ThePolicyButtonOpensThePageWhenTheTouchEndsOnIt) {
    replies.push_back(FakeReply::ok(kPolicyBody));
    bootToHome();
    Node* shown = find("yinsizhengce/shu");
    ASSERT_NE(shown, nullptr);
    // heng is in the layout at the same place, but it is hidden by its tag, and find() does not
    // return it.
    EXPECT_EQ(find("yinsizhengce/heng"), nullptr);
    // Begun on the button but ended elsewhere: nothing.
    touchDown(worldCentre(shown));
    frames(1);
    touchUp(Vec2(360, 640));
    frames(1);
    EXPECT_EQ(page(), nullptr);
    // The sound belongs to a completed tap, so the touch that slid off must stay silent as well.
    EXPECT_EQ(audio().countEffect("doudou.mp3"), 0u);
    ASSERT_TRUE(tapNode("yinsizhengce/shu"));
    EXPECT_NE(page(), nullptr);
    EXPECT_EQ(audio().countEffect("doudou.mp3"), 1u);
}

}  // namespace
