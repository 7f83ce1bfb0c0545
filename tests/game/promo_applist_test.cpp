// The app-list service: the three list requests and their retries, what a list response keeps
// (installed apps, duplicates, wrong types), the badge positions, and the icon pump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "core/Director.h"
#include "net/HttpClient.h"
#include "net/fake/FakeTransport.h"
#include "promo/AppManager.h"
#include "render/Image.h"
#include "state/MivoData.h"
#include "support/GameFixture.h"

using petal::FakeReply;
using petal::HttpResponse;

namespace {

// The app-list service runs here against a fake HTTP transport. App records are turned into JSON
// bodies, which are either queued as answers before the boot or handed straight to
// onResponseCallback(), and the tests then check the lists, tags, log lines and further requests.
// prepare() must come before any answer is queued, and start() after those meant for the first
// requests, because booting sends them. Once the three lists are loaded, a pump node on the
// running scene fetches the icons. The manager and MivoData are singletons, so tests that loop
// over cases reset the manager in between.
struct App {
    std::string name;
    std::string link;
    std::string image;  // empty: "http://icons.test/<name>.png"
};

// Quotes and backslashes are the only characters escaped, so the text must hold no control
// characters. Other bytes, UTF-8 included, pass unchanged.
std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Tests queue icon answers under the URL this returns, and listBody() writes the same one into the
// list, so the two always agree.
std::string iconUrl(const App& a) { return a.image.empty() ? "http://icons.test/" + a.name + ".png" : a.image; }

// Ids count up from 100, so the third app gets 102. An empty vector gives an empty apps array,
// which the service does not count as a loaded list.
std::string listBody(const std::vector<App>& apps) {
    std::string body = R"({"code":200,"data":{"apps":[)";
    for (size_t i = 0; i < apps.size(); ++i) {
        const App& a = apps[i];
        if (i) body += ",";
        body += "{\"app_id\":" + std::to_string(100 + i) + ",\"app_name\":" + jsonText(a.name) +
                ",\"app_link\":" + jsonText(a.link) + ",\"app_image\":" + jsonText(iconUrl(a)) +
                ",\"ac_image1\":\"http://icons.test/p1.png\",\"ac_image2\":\"http://icons.test/p2.png\"}";
    }
    return body + "]}}";
}

// makeApps("x", 2) gives x0 and x1 with the packages com.test.x0 and com.test.x1. The links
// differ, so none is dropped as a duplicate, and the empty image selects the default icon URL.
std::vector<App> makeApps(const std::string& prefix, int n) {
    std::vector<App> out;
    for (int i = 0; i < n; ++i)
        out.push_back({prefix + std::to_string(i), "https://store.test/details?id=com.test." + prefix + std::to_string(i), ""});
    return out;
}

// The bytes may contain zeros, so the string is built from the whole range and not from a C
// string. Tests recognise the decoded picture by its width.
std::string pngBytes(int w, int h) {
    auto image = petal::Image::create(w, h);
    auto bytes = image->encodePNG();
    return std::string(bytes.begin(), bytes.end());
}

// A successful response made by hand and passed to the manager directly, so the transport records
// no request for it. The tag decides which list it fills.
HttpResponse okResponse(const std::string& tag, const std::string& body) {
    HttpResponse r;
    r.tag = tag;
    r.succeeded = true;
    r.statusCode = 200;
    r.body.assign(body.begin(), body.end());
    return r;
}

std::vector<std::string> names(const std::vector<APP_TYPE>& list) {
    std::vector<std::string> out;
    for (const auto& a : list) out.push_back(a.app_name);
    return out;
}

// The shared "http_" prefix is what iconRequests() uses to tell list requests from icon requests.
constexpr const char* kXin = "http_xin_app";
constexpr const char* kHuoBao = "http_huobao_app";
constexpr const char* kTuiChu = "http_tuichu_app";

class AppListTest : public GameFixture {
protected:
    // Prepares the platform; answers can be set before boot() sends the three requests.
    void prepare() {
        options_.useArtPack = false;
        setUpPlatform(options_);
    }
    void start() { boot(options_); }
    // Boots with these three lists answered at once.
    void bootWith(const std::vector<App>& tuichu, const std::vector<App>& xin, const std::vector<App>& huobao) {
        prepare();
        http().answerTag(kTuiChu, FakeReply::ok(listBody(tuichu)));
        http().answerTag(kXin, FakeReply::ok(listBody(xin)));
        http().answerTag(kHuoBao, FakeReply::ok(listBody(huobao)));
        start();
    }
    // Boots with an exit list of one app per (name, icon body) and one app in each other list,
    // and plays until every icon has been answered; returns the exit list's apps.
    std::vector<App> bootWithExitIcons(const std::vector<std::pair<std::string, std::string>>& icons) {
        std::vector<App> t;
        for (const auto& [name, body] : icons) t.push_back({name, "l?id=" + name, ""});
        prepare();
        for (size_t i = 0; i < t.size(); ++i) http().answerUrl(iconUrl(t[i]), FakeReply::ok(icons[i].second));
        http().answerTag(kTuiChu, FakeReply::ok(listBody(t)));
        http().answerTag(kXin, FakeReply::ok(listBody(makeApps("x", 1))));
        http().answerTag(kHuoBao, FakeReply::ok(listBody(makeApps("h", 1))));
        start();
        advance(2.0f);
        return t;
    }
    AppManager* apps() { return AppManager::getInstance(); }
    // Icon requests seen so far (their tags), in order.
    std::vector<std::string> iconRequests() {
        std::vector<std::string> out;
        for (const auto& seen : http().requests())
            if (seen.tag.rfind("http_", 0) != 0) out.push_back(seen.tag);
        return out;
    }
    size_t inFlight() { return petal::HttpClient::getInstance()->getPendingCount(); }

    // Kept as a member so that prepare() and start() work from the same options.
    GameBootOptions options_;
};

TEST_F(AppListTest, StartUpAsksForTheNewPopularAndExitListsInThatOrder) {
    prepare();
    start();
    const auto& seen = http().requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].tag, kXin);
    EXPECT_EQ(seen[0].url, "http://service.test/port/api/appList?type=2");
    EXPECT_EQ(seen[1].tag, kHuoBao);
    EXPECT_EQ(seen[1].url, "http://service.test/port/api/appList?type=5");
    EXPECT_EQ(seen[2].tag, kTuiChu);
    EXPECT_EQ(seen[2].url, "http://service.test/port/api/appList?type=1");
    EXPECT_EQ(apps()->getAppHttpTags(), (std::vector<std::string>{kXin, kHuoBao, kTuiChu}));
    // A request whose tag is recorded is not sent twice.
    apps()->addXinAppHttp();
    EXPECT_EQ(http().requests().size(), 3u);
    EXPECT_TRUE(apps()->getisFirst());
    // The row is drawn at random when the manager is made, so only its range of 0 to 5 can be
    // checked.
    EXPECT_GE(apps()->getTop_New_Row(), 0);
    EXPECT_LT(apps()->getTop_New_Row(), 6);
}

// Offline every list request fails at once. Each list is asked for again at once after its first
// failure, then after 1 s, 2 s, 4 s ... (each within 20 %), never more than 30 s apart, and never
// given up; the tags, the requests in flight and the log do not pile up.
TEST_F(AppListTest, AFailedListBacksOffFromOneSecondToThirtyAndKeepsAsking) {
    prepare();  // no answers: every request fails
    start();
    const double frame = 1.0 / 60.0;
    std::map<std::string, std::vector<double>> asked;  // game time of every request, by list
    size_t seen = 0;
    auto note = [&] {
        const auto& requests = http().requests();
        for (; seen < requests.size(); ++seen) asked[requests[seen].tag].push_back(petal::Director::getInstance()->getTotalTime());
    };
    note();
    size_t inOneMinute = 0;
    for (int i = 0; i < 60 * 130; ++i) {
        frames(1);
        note();
        ASSERT_LE(inFlight(), 3u);
        ASSERT_LE(apps()->getAppHttpTags().size(), 3u);
        if (i == 60 * 63) inOneMinute = seen;
    }
    EXPECT_LE(inOneMinute, 60u) << "list requests in the first 63 s";
    for (const char* tag : {kXin, kHuoBao, kTuiChu}) {
        SCOPED_TRACE(tag);
        const std::vector<double>& at = asked[tag];
        // 0, at once, then gaps of about 1, 2, 4, 8, 16, 30, 30 ... s: 10 or 11 requests in 130 s
        // with the jitter drawn (the eleventh 120.8 to 127.2 s after the first, or not yet).
        ASSERT_GE(at.size(), 10u);
        ASSERT_LE(at.size(), 11u);
        EXPECT_LE(at[1] - at[0], 2 * frame + 1e-9);  // the first failure is retried at once
        for (size_t k = 2; k < at.size(); ++k) {
            const double nominal = std::min(30.0, std::ldexp(1.0, static_cast<int>(k) - 2));
            const double gap = at[k] - at[k - 1];
            EXPECT_GE(gap, 0.8 * nominal - 1e-9) << "gap " << k;
            EXPECT_LE(gap, std::min(30.0, 1.2 * nominal) + 2 * frame + 1e-9) << "gap " << k;
        }
    }
    // One line a failure, no more (the last requests may still be on their way).
    EXPECT_LE(countLogs("http fail: "), seen);
    EXPECT_GE(countLogs("http fail: ") + 3, seen);
    EXPECT_FALSE(MivoData::getInstance()->getISAPPQUEST());
}

// However long the service was down, a list arrives within 31 s of game time after it answers
// again (the delay never exceeds 30 s, jitter included).
TEST_F(AppListTest, AListArrivesWithin31SecondsOfTheServiceAnsweringAgain) {
    prepare();
    http().setFallback(FakeReply::failure("connection refused"));
    start();
    advance(600.0f);
    EXPECT_FALSE(apps()->getIsXin());
    http().setFallback(FakeReply::ok(listBody(makeApps("x", 2))));
    const double back = petal::Director::getInstance()->getTotalTime();
    while (!(apps()->getIsXin() && apps()->getIsHuoBao() && apps()->getIsTuiChu()) &&
           petal::Director::getInstance()->getTotalTime() - back < 40.0)
        frames(1);
    EXPECT_LE(petal::Director::getInstance()->getTotalTime() - back, 31.0);
    EXPECT_TRUE(MivoData::getInstance()->getISAPPQUEST());
}

// A list or icon that arrives means the service answers again: a list waiting for its retry is
// asked for at once, not at the end of its delay.
TEST_F(AppListTest, AnAnswerHasAWaitingListAskedForAtOnce) {
    prepare();
    http().answerTag(kXin, FakeReply::failure("down"));
    // Popular fails once; its second request (sent at once) is answered 5 s later. By then the
    // other two have failed at 0 s, at once, after about 1 s and about 3 s, and wait for a retry
    // due about 7 s in (never before 5.6 s).
    http().answerTag(kHuoBao, FakeReply::failure("down"));
    http().answerTag(kHuoBao, FakeReply::ok(listBody(makeApps("h", 2)), 5.0));
    http().answerTag(kTuiChu, FakeReply::failure("down"));
    start();
    size_t xin = 0, tuichu = 0;
    while (!apps()->getIsHuoBao() && petal::Director::getInstance()->getTotalTime() < 20.0) {
        xin = http().countTag(kXin), tuichu = http().countTag(kTuiChu);
        frames(1);
    }
    ASSERT_TRUE(apps()->getIsHuoBao());
    EXPECT_EQ(xin, 4u);
    // Asked for in the frame the popular list arrived.
    EXPECT_EQ(http().countTag(kXin), xin + 1);
    EXPECT_EQ(http().countTag(kTuiChu), tuichu + 1);
    // Then they go on backing off: nothing more in the next half second.
    advance(0.5f);
    EXPECT_EQ(http().countTag(kXin), xin + 1);
    EXPECT_EQ(http().countTag(kTuiChu), tuichu + 1);
}

TEST_F(AppListTest, AListThatFailsTwiceLoadsWithTheThirdAnswer) {
    prepare();
    http().answerTag(kXin, FakeReply::failure("connection refused"));
    http().answerTag(kXin, FakeReply::withStatus(500));
    http().answerTag(kXin, FakeReply::ok(listBody(makeApps("x", 2))));
    start();
    advance(1.5f);  // the second failure waits about 1 s
    EXPECT_EQ(http().countTag(kXin), 3u);
    EXPECT_TRUE(apps()->getIsXin());
    EXPECT_EQ(names(apps()->getXinList()), (std::vector<std::string>{"x0", "x1"}));
    EXPECT_EQ(countLogs("http fail: connection refused"), 1u);
    EXPECT_EQ(countLogs("http fail: HTTP status 500"), 1u);
}

// What one response keeps: installed apps left out (but the list counts as loaded), one record
// per app_link, the package name after the first "=" or the whole link, wrong types as empty.
TEST_F(AppListTest, AResponseKeepsTheAppsNotInstalledOncePerLink) {
    // loaded and kept are checked apart because a list whose apps are all installed is loaded and
    // yet empty, while an empty apps array is not loaded at all.
    struct Case {
        const char* what;
        std::vector<std::string> installed;
        std::string body;
        bool loaded;
        std::vector<std::string> kept;
    };
    const std::string a = R"({"app_id":1,"app_name":"A","app_link":"https://s.test/d?id=com.a"})";
    const std::string b = R"({"app_id":2,"app_name":"B","app_link":"https://s.test/d?id=com.b"})";
    // Same link as b but another id and name: the link alone makes it a duplicate, and the record
    // that came first stays.
    const std::string b2 = R"({"app_id":3,"app_name":"B again","app_link":"https://s.test/d?id=com.b"})";
    const std::string bare = R"({"app_id":4,"app_name":"Bare","app_link":"com.bare"})";
    const std::string twoEq = R"({"app_id":5,"app_name":"TwoEq","app_link":"x?id=com.q&ref=ad"})";
    // The wrapper has no "code" member, so these cases also show that a list loads without one.
    auto wrap = [](const std::string& items) { return R"({"data":{"apps":[)" + items + "]}}"; };
    // A wrong shape around the array loses the whole response, while a wrong element inside a good
    // array is just skipped.
    const Case cases[] = {
        {"all kept", {}, wrap(a + "," + b), true, {"A", "B"}},
        {"installed left out", {"com.a"}, wrap(a + "," + b), true, {"B"}},
        {"only installed apps still load", {"com.a", "com.b"}, wrap(a + "," + b), true, {}},
        {"one record per link", {}, wrap(b + "," + a + "," + b2), true, {"B", "A"}},
        {"a link without = is the package", {"com.bare"}, wrap(bare + "," + a), true, {"A"}},
        {"the package follows the first =", {"com.q&ref=ad"}, wrap(twoEq), true, {}},
        {"names are exact bytes", {"com.a ", "COM.A", ""}, wrap(a), true, {"A"}},
        {"empty apps", {}, wrap(""), false, {}},
        {"no apps member", {}, R"({"data":{"list":[]}})", false, {}},
        {"apps not an array", {}, R"({"data":{"apps":{"0":{}}}})", false, {}},
        {"data not an object", {}, R"({"data":[1,2]})", false, {}},
        {"not JSON", {}, "<html>502 Bad Gateway</html>", false, {}},
        {"cut short", {}, wrap(a).substr(0, 40), false, {}},
        {"empty body", {}, "", false, {}},
        {"elements that are no objects pass", {}, wrap("1,\"x\",null,[]," + a), true, {"A"}},
    };
    prepare();
    http().answerTag(kXin, FakeReply::ok("", 1000.0));  // held back: the cases are delivered by hand
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A loaded list ignores further responses, so each case needs a fresh manager. The
        // installed packages live in MivoData and are set again for each case.
        AppManager::resetInstance();
        MivoData::getInstance()->setAppList(c.installed);
        apps()->onResponseCallback(okResponse(kXin, c.body));
        EXPECT_EQ(apps()->getIsXin(), c.loaded);
        EXPECT_EQ(names(apps()->getXinList()), c.kept);
        // The response carried the tag of the new-apps list, so the other two must stay untouched.
        EXPECT_FALSE(apps()->getIsHuoBao());
        EXPECT_TRUE(apps()->getTuiChuList().empty());
    }
}

TEST_F(AppListTest, MembersOfTheWrongTypeReadAsEmptyAndZero) {
    prepare();
    start();
    apps()->onResponseCallback(okResponse(kTuiChu, R"({"data":{"apps":[
        {"app_id":"7","app_name":5,"app_link":"l1","app_image":null,"ac_image1":[],"ac_image2":{}},
        {"app_id":1.5,"app_link":"l2"},
        {"app_id":4294967296,"app_link":"l3"},
        {"app_id":-12,"app_name":"ok","app_link":"l4","app_image":"http://i.test/a.png","ac_image1":"p1","ac_image2":"p2"},
        {}]}})"));
    const auto& list = apps()->getTuiChuList();
    // Five records, since the links l1 to l4 and the empty one of {} all differ and no duplicate
    // is dropped.
    ASSERT_EQ(list.size(), 5u);
    // The string "7", the fraction 1.5 and 4294967296, which is 2^32 and too big for a 32-bit int,
    // all read as 0. Names and images that are absent read the same as those of the wrong type.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i].app_id, 0);
        EXPECT_EQ(list[i].app_name, "");
        EXPECT_EQ(list[i].app_image, "");
        EXPECT_EQ(list[i].ac_image1, "");
        EXPECT_EQ(list[i].ac_image2, "");
        EXPECT_EQ(list[i].icon, nullptr);
    }
    EXPECT_EQ(list[3].app_id, -12);
    EXPECT_EQ(list[3].app_name, "ok");
    EXPECT_EQ(list[3].app_image, "http://i.test/a.png");
    EXPECT_EQ(list[3].ac_image1, "p1");
    EXPECT_EQ(list[3].ac_image2, "p2");
    EXPECT_EQ(list[4].app_link, "");  // an object with nothing in it is still an app
    EXPECT_TRUE(apps()->getIsTuiChu());
}

TEST_F(AppListTest, ASecondResponseForALoadedListIsIgnored) {
    prepare();
    start();
    apps()->onResponseCallback(okResponse(kHuoBao, listBody(makeApps("h", 3))));
    // The badge positions are drawn at random when the popular list arrives. A second draw would
    // move them, so they are compared as well as the names.
    auto badges = apps()->getBottom_New();
    apps()->onResponseCallback(okResponse(kHuoBao, listBody(makeApps("other", 5))));
    EXPECT_EQ(names(apps()->getHuoBaoList()), (std::vector<std::string>{"h0", "h1", "h2"}));
    EXPECT_EQ(apps()->getBottom_New(), badges);
}

// The request succeeded, so nothing triggers a retry, and its recorded tag blocks another request.
// With one list never loaded, the flag for all three stays down, and no pump starts even for the
// two lists that did load.
TEST_F(AppListTest, AnEmptyListStaysNotLoadedAndIsNeverAskedForAgain) {
    prepare();
    http().answerTag(kXin, FakeReply::ok(R"({"data":{"apps":[]}})"));
    http().answerTag(kHuoBao, FakeReply::ok(listBody(makeApps("h", 2))));
    http().answerTag(kTuiChu, FakeReply::ok(listBody(makeApps("t", 2))));
    start();
    advance(2.0f);
    EXPECT_FALSE(apps()->getIsXin());
    EXPECT_EQ(http().countTag(kXin), 1u);
    EXPECT_TRUE(AppManager::ishadValueFromVector(apps()->getAppHttpTags(), kXin));
    EXPECT_FALSE(MivoData::getInstance()->getISAPPQUEST());
    EXPECT_EQ(runningScene()->getChildByName(AppManager::kPumpNodeName), nullptr);
    EXPECT_TRUE(iconRequests().empty());
}

TEST_F(AppListTest, LogLinesOfOneResponse) {
    prepare();
    start();
    MivoData::getInstance()->setAppList({"com.a"});
    // Remembers where the log stands, so that the lines from start-up are left out of the
    // comparison.
    size_t from = logs().size();
    apps()->onResponseCallback(okResponse(kTuiChu, R"({"data":{"apps":[
        {"app_name":"A","app_link":"s?id=com.a"},
        {"app_name":"B","app_link":"s?id=com.b","app_image":"I","ac_image1":"P1","ac_image2":"P2"},
        {"app_name":"B2","app_link":"s?id=com.b"}]}})"));
    std::vector<std::string> lines(logs().begin() + from, logs().end());
    // The installed check is logged before duplicates are dropped: the third app still gets its
    // "not installed" line, but no line with its details, because its link is already in the list.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[applist] AppList : package_name = com.a is installed",
                         "[applist] AppList : package_name = com.b is not installed",
                         "[applist] AppList : http_tuichu_app",
                         "[applist] http tuichu_app name:B iamge:I image1:P1 image2:P2",  // the log folds line breaks
                         "[applist] AppList : package_name = com.b is not installed",
                     }));
}

TEST_F(AppListTest, AllThreeListsRaiseIsAppQuestAndStartOnePump) {
    prepare();
    http().answerTag(kXin, FakeReply::ok(listBody(makeApps("x", 1))));
    http().answerTag(kHuoBao, FakeReply::ok(listBody(makeApps("h", 1))));
    // The exit list is held back for 1 s: at 0.5 s two lists are in and nothing may have started,
    // and at 1.1 s the third has arrived.
    http().answerTag(kTuiChu, FakeReply::ok(listBody(makeApps("t", 1)), 1.0));
    start();
    advance(0.5f);
    EXPECT_TRUE(apps()->getIsXin());
    EXPECT_TRUE(apps()->getIsHuoBao());
    EXPECT_FALSE(MivoData::getInstance()->getISAPPQUEST());
    EXPECT_EQ(runningScene()->getChildByName(AppManager::kPumpNodeName), nullptr);
    EXPECT_TRUE(iconRequests().empty());
    advance(0.6f);
    EXPECT_TRUE(MivoData::getInstance()->getISAPPQUEST());
    size_t pumps = 0;
    // All children are counted, because a lookup by name would return one pump and not reveal a
    // second.
    for (const auto& child : runningScene()->getChildren()) pumps += child->getName() == AppManager::kPumpNodeName;
    EXPECT_EQ(pumps, 1u);
    EXPECT_FALSE(iconRequests().empty());
}

// Bottom_New with fewer than 15 popular apps keeps the values as drawn; from 15 on it is sorted
// with neighbours at least 2 apart. Every case runs for several seeds of rand().
TEST_F(AppListTest, BottomNewAsDrawnBelowFifteenAndSpreadFromFifteen) {
    prepare();
    start();
    // The sizes surround the limit of 15. Six values at least 2 apart span 10 or more, so they
    // need at least 11 apps to fit.
    for (int n : {0, 1, 9, 14, 15, 16, 20, 40, 200}) {
        for (unsigned seed : {1u, 2u, 7u, 42u, 1234u}) {
            SCOPED_TRACE("n=" + std::to_string(n) + " seed=" + std::to_string(seed));
            AppManager::resetInstance();
            AppManager* manager = apps();  // draws Top_New_Row
            // Seeding comes after the manager is made, because making it uses up a random number.
            // The same seed is set again before the response, so the service draws the very
            // numbers worked out here.
            std::srand(seed);
            std::array<int, 6> drawn = AppManager::kBottomNewStart;
            // The draws must follow the service's order: one below 4 whatever the list size, then
            // five below n. With n = 0 those five are not drawn, which also avoids dividing by
            // zero, and they keep their start values.
            drawn[0] = std::rand() % 4;
            if (n > 0)
                for (int i = 1; i < 6; ++i) drawn[i] = std::rand() % n;
            std::srand(seed);
            manager->onResponseCallback(okResponse(kHuoBao, listBody(makeApps("h", n))));
            const auto& got = manager->getBottom_New();
            if (n < 15) {
                // Below 15 the values must match place by place: neither sorted nor spread.
                EXPECT_EQ(got, drawn);
                continue;
            }
            for (int i = 0; i < 6; ++i) {
                EXPECT_GE(got[i], 0);
                EXPECT_LT(got[i], n);
                if (i) {
                    EXPECT_GE(got[i] - got[i - 1], 2);
                }
            }
        }
    }
}

// The call sorts Bottom_New in place as well as returning an index, so both results are checked.
TEST_F(AppListTest, GetNotGoodIndexSortsAndPointsAtTheCloserOfAPair) {
    struct Case {
        std::array<int, 6> in;
        std::array<int, 6> sorted;
        int index;
    };
    // Neighbours count as close when they differ by less than 2. In the fifth row the sorted
    // values end in 20, 21, a difference of 1, so the index is that of the second, 5. With six
    // sevens the first equal pair wins, giving 0.
    const Case cases[] = {
        {{0, 2, 4, 6, 8, 10}, {0, 2, 4, 6, 8, 10}, AppManager::kNoCloseIndex},
        {{10, 8, 6, 4, 2, 0}, {0, 2, 4, 6, 8, 10}, AppManager::kNoCloseIndex},
        {{0, 1, 5, 9, 13, 20}, {0, 1, 5, 9, 13, 20}, 1},   // 0 < 1: the second of the pair
        {{3, 3, 5, 9, 13, 20}, {3, 3, 5, 9, 13, 20}, 0},   // equal: the first
        {{20, 13, 9, 5, 0, 21}, {0, 5, 9, 13, 20, 21}, 5},
        {{7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7}, 0},
    };
    prepare();
    start();
    for (const Case& c : cases) {
        apps()->setBottom_New(c.in);
        EXPECT_EQ(apps()->getNotGoodIndex(), c.index);
        EXPECT_EQ(apps()->getBottom_New(), c.sorted);
    }
    EXPECT_GE(countLogs("AppList : Bottom_New[5] = "), std::size(cases));
}

TEST_F(AppListTest, ValuesAreFoundByExactBytesAndAppsByLink) {
    std::vector<std::string> list{"com.a", "", "com.b"};
    EXPECT_TRUE(AppManager::ishadValueFromVector(list, "com.a"));
    EXPECT_TRUE(AppManager::ishadValueFromVector(list, ""));
    EXPECT_FALSE(AppManager::ishadValueFromVector(list, "com.a "));
    EXPECT_FALSE(AppManager::ishadValueFromVector(list, "COM.B"));
    APP_TYPE x, y, z;
    x.app_link = "l1";
    x.app_name = "X";
    y.app_link = "l1";
    y.app_name = "Y";
    z.app_link = "l2";
    z.app_name = "X";
    // Records match on app_link alone: x and y share a link under different names, while x and z
    // share a name but not a link.
    EXPECT_TRUE(AppManager::ishadValueFromVector(std::vector<APP_TYPE>{x}, y));
    EXPECT_FALSE(AppManager::ishadValueFromVector(std::vector<APP_TYPE>{x}, z));
    // The split is at the first "=", so later ones stay in the package name. A link that ends in
    // its only "=" gives an empty name.
    EXPECT_EQ(AppManager::packageNameOf("a=b=c"), "b=c");
    EXPECT_EQ(AppManager::packageNameOf("abc"), "abc");
    EXPECT_EQ(AppManager::packageNameOf("abc="), "");
}

// The pump asks for the exit list's icons first, each list from its end, one request at a time,
// and stops asking once every icon is there.
TEST_F(AppListTest, ThePumpFetchesOneIconAtATimeExitListFirstFromTheEnd) {
    auto t = makeApps("t", 3), x = makeApps("x", 2), h = makeApps("h", 2);
    prepare();
    // The 0.1 s delay keeps a request open for a while, so a second one sent in the meantime would
    // show up in the in-flight count.
    for (const auto* list : {&t, &x, &h})
        for (const App& a : *list) http().answerUrl(iconUrl(a), FakeReply::ok(pngBytes(8, 8), 0.1));
    http().answerTag(kTuiChu, FakeReply::ok(listBody(t)));
    http().answerTag(kXin, FakeReply::ok(listBody(x)));
    http().answerTag(kHuoBao, FakeReply::ok(listBody(h)));
    start();
    // Checked after each frame, because an overlap of requests could be over by the end of the
    // loop.
    for (int i = 0; i < 120; ++i) {
        frames(1);
        ASSERT_LE(inFlight(), 1u);
    }
    EXPECT_EQ(iconRequests(), (std::vector<std::string>{"tuichu_t2", "tuichu_t1", "tuichu_t0", "xin_x1", "xin_x0",
                                                        "huobao_h1", "huobao_h0"}));
    for (const auto* list : {&apps()->getTuiChuList(), &apps()->getXinList(), &apps()->getHuoBaoList()})
        for (const APP_TYPE& a : *list) {
            ASSERT_NE(a.icon, nullptr) << a.app_name;
            EXPECT_EQ(a.icon->getWidth(), 8);
        }
    // Seven icons arrive but three lines are expected, one for each app of the exit list.
    EXPECT_EQ(countLogs("http png success"), 3u);
    advance(1.0f);
    EXPECT_EQ(iconRequests().size(), 7u);
}

TEST_F(AppListTest, AFailedIconIsAskedForAgainAndADeliveredOneNever) {
    auto t = makeApps("t", 1);
    prepare();
    // The two answers for this URL are used in turn: the first request fails and the second brings
    // the picture. The other lists' icons have no answers.
    http().answerUrl(iconUrl(t[0]), FakeReply::failure("timed out"));
    http().answerUrl(iconUrl(t[0]), FakeReply::ok(pngBytes(4, 4)));
    http().answerTag(kTuiChu, FakeReply::ok(listBody(t)));
    http().answerTag(kXin, FakeReply::ok(listBody(makeApps("x", 1))));
    http().answerTag(kHuoBao, FakeReply::ok(listBody(makeApps("h", 1))));
    start();
    advance(0.3f);
    EXPECT_EQ(http().countUrl(iconUrl(t[0])), 2u);
    EXPECT_EQ(countLogs("http fail: timed out"), 1u);
    ASSERT_NE(apps()->getTuiChuList()[0].icon, nullptr);
    // The tag stays recorded after delivery, and the direct request that follows must not send the
    // URL a third time.
    EXPECT_TRUE(AppManager::ishadValueFromVector(apps()->getPngHttpTags(), "tuichu_t0"));
    apps()->addPngHttp2(0);  // a wall asking for an icon that is there
    advance(1.0f);
    EXPECT_EQ(http().countUrl(iconUrl(t[0])), 2u);
}

TEST_F(AppListTest, AppsOfOneListWithOneNameShareOnePicture) {
    // An icon's tag is made from its list and the app's name, so both records share the tag
    // tuichu_Same although their links and image URLs differ. The list is worked from its end, so
    // two.png is the one fetched.
    std::vector<App> t{{"Same", "l?id=a", "http://icons.test/one.png"}, {"Same", "l?id=b", "http://icons.test/two.png"}};
    prepare();
    http().answerUrl("http://icons.test/two.png", FakeReply::ok(pngBytes(6, 6)));
    http().answerTag(kTuiChu, FakeReply::ok(listBody(t)));
    // This app has the same link as one in the exit list and is still kept, since duplicates are
    // judged within one list.
    http().answerTag(kXin, FakeReply::ok(listBody({{"Same", "l?id=a", "http://icons.test/three.png"}})));
    http().answerTag(kHuoBao, FakeReply::ok(listBody(makeApps("h", 1))));
    start();
    advance(0.5f);
    // One request, for the list's last app; its picture goes to both.
    auto asked = iconRequests();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "tuichu_Same"), 1);
    EXPECT_EQ(http().countUrl("http://icons.test/two.png"), 1u);
    EXPECT_EQ(http().countUrl("http://icons.test/one.png"), 0u);
    const auto& list = apps()->getTuiChuList();
    ASSERT_NE(list[0].icon, nullptr);
    // The pointers are compared, not the pixels: both records must hold the very same image
    // object.
    EXPECT_EQ(list[0].icon.get(), list[1].icon.get());
    // Two lines for one response, because the line is logged for each record that receives the
    // picture.
    EXPECT_EQ(countLogs("http png success"), 2u);
    // Another list's app of the same name has a request of its own (here it keeps failing).
    EXPECT_EQ(apps()->getXinList()[0].icon, nullptr);
    EXPECT_GE(http().countUrl("http://icons.test/three.png"), 1u);
}

TEST_F(AppListTest, AnIconThatDoesNotDecodeBecomesAnEmptyPictureAndIsNotAskedForAgain) {
    struct Case {
        const char* what;
        std::string body;
    };
    const std::string png = pngBytes(16, 16);
    std::string huge = png;  // a picture header that claims 5000 x 5000
    huge[16] = 0, huge[17] = 0, huge[18] = 0x13, huge[19] = 0x88;
    huge[20] = 0, huge[21] = 0, huge[22] = 0x13, huge[23] = 0x88;
    const Case cases[] = {
        {"text", "<html>not found</html>"},
        {"nothing", ""},
        {"cut short", png.substr(0, png.size() / 2)},
        {"larger than the decoder takes", huge},
    };
    std::vector<std::pair<std::string, std::string>> icons;
    for (const Case& c : cases) icons.emplace_back(c.what, c.body);
    const std::vector<App> t = bootWithExitIcons(icons);
    for (size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const APP_TYPE& a = apps()->getTuiChuList()[i];
        ASSERT_NE(a.icon, nullptr);
        EXPECT_EQ(a.icon->getWidth(), 0);
        EXPECT_EQ(a.icon->getDataLen(), 0u);
        EXPECT_EQ(http().countUrl(iconUrl(t[i])), 1u);
    }
}

TEST_F(AppListTest, IconRequestsOutsideTheListsDoNothing) {
    bootWith(makeApps("t", 1), makeApps("x", 1), makeApps("h", 1));
    size_t before = http().requests().size();
    // No list holds more than one app, so -1, 1 (just past the end) and 1000 are outside all of
    // them. No frame runs between the two counts, so a new request could come only from these
    // calls.
    for (int index : {-1, 1, 1000}) {
        apps()->addPngHttp(index);
        apps()->addPngHttp2(index);
        apps()->addPngHttp3(index);
    }
    EXPECT_EQ(http().requests().size(), before);
}

// An icon that keeps failing backs off like a list, whoever asks for it: the pump passes over it
// while it waits and fetches the next missing icons, and a wall asking every frame does not get
// it asked any sooner. Over 63 s that is 7 or 8 requests (0, at once, then 1, 2, 4, 8, 16 and 30 s
// apart, each within 20 %).
TEST_F(AppListTest, AFailingIconBacksOffAndThePumpGoesOnWithTheOthers) {
    auto t = makeApps("t", 3);
    prepare();
    http().answerUrl(iconUrl(t[2]), FakeReply::withStatus(404, "gone"));
    for (const App& a : {t[0], t[1]}) http().answerUrl(iconUrl(a), FakeReply::ok(pngBytes(8, 8), 0.1));
    http().answerUrl("http://icons.test/x0.png", FakeReply::ok(pngBytes(8, 8), 0.1));
    http().answerUrl("http://icons.test/h0.png", FakeReply::ok(pngBytes(8, 8), 0.1));
    http().answerTag(kTuiChu, FakeReply::ok(listBody(t)));
    http().answerTag(kXin, FakeReply::ok(listBody(makeApps("x", 1))));
    http().answerTag(kHuoBao, FakeReply::ok(listBody(makeApps("h", 1))));
    start();
    advance(2.0f);
    // The failing icon (the exit list's last, asked first) did not hold the pump.
    EXPECT_NE(apps()->getTuiChuList()[0].icon, nullptr);
    EXPECT_NE(apps()->getTuiChuList()[1].icon, nullptr);
    EXPECT_NE(apps()->getXinList()[0].icon, nullptr);
    EXPECT_NE(apps()->getHuoBaoList()[0].icon, nullptr);
    EXPECT_EQ(apps()->getTuiChuList()[2].icon, nullptr);
    for (int i = 0; i < 61 * 60; ++i) {
        apps()->addPngHttp2(2);  // an open wall's own retry
        frames(1);
        ASSERT_LE(inFlight(), 1u);
    }
    // (the eighth request falls 48.8 to 67.2 s after the first, with the jitter drawn)
    const size_t asked = http().countUrl(iconUrl(t[2]));
    EXPECT_GE(asked, 7u);
    EXPECT_LE(asked, 8u);
    EXPECT_EQ(countLogs("http fail: HTTP status 404"), asked);
    EXPECT_EQ(http().countUrl(iconUrl(t[0])), 1u);
}

// Each list keeps its first 60 apps that are not installed and not repeated, in the service's
// order; the rest are left out with one line giving their number, and are not logged one by one.
TEST_F(AppListTest, AListKeepsItsFirstSixtyAppsAndCountsTheRestInOneLine) {
    std::vector<App> x;
    for (const App& a : makeApps("x", 64)) {
        x.push_back(a);
        if (x.size() == 3) x.push_back(makeApps("x", 2)[1]);  // a repeat among the first ones
    }
    std::vector<App> h = makeApps("h", 15000);  // the body is about 3 MB
    prepare();
    http().answerTag(kXin, FakeReply::ok(listBody(x)));
    http().answerTag(kHuoBao, FakeReply::ok(listBody(h)));
    http().answerTag(kTuiChu, FakeReply::ok(listBody(makeApps("t", 60))));
    start();
    MivoData::getInstance()->setAppList({"com.test.x5", "com.test.h0"});  // before the answers land
    frames(2);
    std::vector<std::string> want;
    for (int i = 0; i < 62 && want.size() < AppManager::kMaxApps; ++i)
        if (i != 5) want.push_back("x" + std::to_string(i));
    EXPECT_EQ(names(apps()->getXinList()), want);
    ASSERT_EQ(apps()->getHuoBaoList().size(), 60u);
    EXPECT_EQ(apps()->getHuoBaoList().front().app_name, "h1");
    EXPECT_EQ(apps()->getHuoBaoList().back().app_name, "h60");
    EXPECT_EQ(apps()->getTuiChuList().size(), 60u);
    EXPECT_EQ(countLogs("AppList : http_xin_app holds 3 more apps; the list keeps its first 60"), 1u);
    EXPECT_EQ(countLogs("AppList : http_huobao_app holds 14939 more apps; the list keeps its first 60"), 1u);
    EXPECT_EQ(countLogs("http_tuichu_app holds"), 0u);  // exactly 60: nothing left out
    EXPECT_EQ(countLogs("AppList : package_name = com.test.h"), 61u);  // h0 (installed) to h60
    // The walls see the capped lists: the badge positions lie within them.
    for (int b : apps()->getBottom_New()) EXPECT_LT(b, 60);
}

// Icons are decoded on the HTTP worker within a budget: a picture over 1024 px a side (read from
// its header) is refused, logged once and kept as an empty picture that is never fetched again;
// the others are scaled to at most 256 px a side, keeping their shape.
TEST_F(AppListTest, IconsAreKeptWithinTheirSizeBudget) {
    auto claim = [](std::string png, uint32_t w, uint32_t h) {  // the header says w x h
        for (int k = 0; k < 4; ++k) {
            png[16 + k] = static_cast<char>(w >> (24 - 8 * k));
            png[20 + k] = static_cast<char>(h >> (24 - 8 * k));
        }
        return png;
    };
    struct Case {
        const char* name;
        std::string body;
        int width, height;  // what the app keeps; 0 x 0: an empty picture
        bool refused;
    };
    const Case cases[] = {
        {"small", pngBytes(16, 16), 16, 16, false},
        {"exactly the icon size", pngBytes(256, 40), 256, 40, false},
        {"wide", pngBytes(600, 300), 256, 128, false},
        {"tall, at the limit", pngBytes(512, 1024), 128, 256, false},
        {"one over the limit", claim(pngBytes(16, 16), 1025, 8), 0, 0, true},
        {"4096 square", claim(pngBytes(16, 16), 4096, 4096), 0, 0, true},
        {"60000 square", claim(pngBytes(16, 16), 60000, 60000), 0, 0, true},
    };
    std::vector<std::pair<std::string, std::string>> icons;
    for (const Case& c : cases) icons.emplace_back(c.name, c.body);
    const std::vector<App> t = bootWithExitIcons(icons);
    for (size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const APP_TYPE& a = apps()->getTuiChuList()[i];
        ASSERT_NE(a.icon, nullptr);
        EXPECT_EQ(a.icon->getWidth(), cases[i].width);
        EXPECT_EQ(a.icon->getHeight(), cases[i].height);
        EXPECT_EQ(http().countUrl(iconUrl(t[i])), 1u);
        EXPECT_EQ(countLogs("AppList : icon " + iconUrl(t[i]) + " is "), cases[i].refused ? 1u : 0u);
    }
}

}  // namespace
