// The demo catalogue the build writes, read through the service as the game reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include <httplib.h>

#include "json/JsonValue.h"
#include "service/DemoService.h"

using petal::JsonValue;

namespace {

// One service on its default options is started for the whole suite and shared by its tests, which
// only read from it. That is why the pointer and the helper are static.
class DemoCatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        service_ = new mivo::DemoService();
        std::string error;
        ASSERT_TRUE(service_->start({}, &error)) << error;
    }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }
    // A failed request or a status other than 200 gives a default JsonValue instead of a test
    // failure here, so the trouble shows up in the checks of the caller.
    static JsonValue get(const std::string& path) {
        httplib::Client client("127.0.0.1", service_->port());
        auto res = client.Get(path.c_str());
        if (!res || res->status != 200) return {};
        return JsonValue::parse(res->body);
    }
    static inline mivo::DemoService* service_ = nullptr;
};

// Like a real publisher's lists: about 12 exit apps, 12 new apps and 20 popular ones, with the
// cases the game must handle: labels the walls shorten, links without "=" (the whole link is the
// package name) and one app listed twice.
TEST_F(DemoCatalogueTest, ListsLookLikeAPublishersWithTheCasesTheGameHandles) {
    std::set<std::string> names, icons;
    int withoutEquals = 0, listedTwice = 0;
    // The number beside each type counts distinct links, not entries: a list of 12 that shows one
    // app twice has 13 entries.
    const std::pair<const char*, size_t> lists[] = {{"1", 12}, {"2", 12}, {"5", 20}};
    for (const auto& [type, distinct] : lists) {
        SCOPED_TRACE(type);
        JsonValue apps = get(std::string("/port/api/appList?type=") + type)["data"]["apps"];
        std::set<std::string> links;
        for (size_t i = 0; i < apps.size(); ++i) {
            JsonValue app = apps.at(i);
            ASSERT_TRUE(app["app_id"].asInt32().has_value());
            std::string link = app.stringOr("app_link", "");
            size_t eq = link.find('=');
            if (eq == std::string::npos) ++withoutEquals;
            else EXPECT_FALSE(link.substr(eq + 1).empty());
            // The set of links starts afresh for each list, so only a repeat within one list
            // counts as listed twice; an app that appears in two lists does not.
            if (!links.insert(link).second) ++listedTwice;
            for (const char* key : {"app_name", "app_image", "ac_image1", "ac_image2"})
                EXPECT_TRUE(app[key].isString()) << key;
            names.insert(app.stringOr("app_name", ""));
            icons.insert(app.stringOr("app_image", ""));
        }
        EXPECT_EQ(links.size(), distinct);
    }
    EXPECT_GE(withoutEquals, 2);
    EXPECT_EQ(listedTwice, 1);
    // Both sets gather over all three lists, so an app that is listed again adds to neither and
    // the sizes stay comparable.
    EXPECT_EQ(icons.size(), names.size());  // every app has an icon of its own
    auto count = [&](auto pred) { return std::count_if(names.begin(), names.end(), pred); };
    // Lengths are in bytes. Long names are wanted both without a hyphen and, in the next check,
    // with one.
    EXPECT_GE(count([](const std::string& n) { return n.size() >= 37 && n.find('-') == std::string::npos; }), 2);
    EXPECT_GE(count([](const std::string& n) { return n.size() >= 37 && n.find('-') != std::string::npos; }), 2);
    EXPECT_TRUE(count([](const std::string& n) { return n.size() == 40 && std::count(n.begin(), n.end(), '-') == 2; }));
    // 0xE4 is the UTF-8 lead byte of U+4000 to U+4FFF, where the common CJK ideographs begin, so
    // this finds names starting with such a character. The cast matters: where char is signed,
    // these bytes are negative and the comparison would never hold.
    EXPECT_GE(count([](const std::string& n) { return n.size() >= 3 && static_cast<unsigned char>(n[0]) >= 0xE4; }), 5);
    EXPECT_GE(count([](const std::string& n) { return !n.empty() && std::isupper(static_cast<unsigned char>(n[0])); }), 5);
}

TEST_F(DemoCatalogueTest, EveryPictureUrlAnswersWithAPngOrJpeg) {
    // A set, because lists may share a picture. Fetching the same URL twice would trip the check
    // below that no two URLs give the same bytes.
    std::set<std::string> urls;
    for (const char* type : {"1", "2", "5"}) {
        JsonValue apps = get(std::string("/port/api/appList?type=") + type)["data"]["apps"];
        for (size_t i = 0; i < apps.size(); ++i)
            for (const char* key : {"app_image", "ac_image1", "ac_image2"}) urls.insert(apps.at(i).stringOr(key, ""));
    }
    int jpegs = 0;
    std::set<std::string> bodies;
    httplib::Client client("127.0.0.1", service_->port());
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        // The slash after the base URL is part of the check, so cutting off the base below leaves
        // a request path that starts with a slash.
        ASSERT_EQ(url.rfind(service_->baseUrl() + "/", 0), 0u);
        auto res = client.Get(url.substr(service_->baseUrl().size()).c_str());
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        // The type is judged by the first bytes of the body, not by the file ending or the header;
        // rfind from position 0 is a prefix test.
        bool png = res->body.rfind("\x89PNG\r\n\x1a\n", 0) == 0;
        bool jpeg = res->body.rfind("\xff\xd8\xff", 0) == 0;
        EXPECT_TRUE(png || jpeg);
        jpegs += jpeg;
        EXPECT_TRUE(bodies.insert(res->body).second) << "the same picture as another URL";
    }
    EXPECT_GE(jpegs, 1);
}

TEST_F(DemoCatalogueTest, PolicyHasParagraphsBreaksTagsAndEntities) {
    auto text = get("/port/api/protocal?p_type=1")["data"]["p_content"].asString();
    ASSERT_TRUE(text.has_value());
    for (const char* piece : {"</p>", "<br/>", "<b>", "&nbsp;", "&#"}) EXPECT_NE(text->find(piece), std::string::npos) << piece;
    EXPECT_GE(std::count(text->begin(), text->end(), '/') , 5);
    // A real policy's length: 15,000 to 30,000 characters (UTF-8 lead bytes).
    size_t characters = std::count_if(text->begin(), text->end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    // A character of several bytes counts once. In a three-byte ideograph the lead byte 0xE4 masks
    // to 0xC0 and is counted, while the two bytes after it mask to 0x80 and are not.
    EXPECT_GE(characters, 15000u);
    EXPECT_LE(characters, 30000u);
}

}  // namespace
