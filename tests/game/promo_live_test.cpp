// The three lists and their icons from the demo web service, through the real HTTP client on the
// loopback address, as the game fetches them at start-up.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "core/Director.h"
#include "framework/MivoConfig.h"
#include "json/JsonValue.h"
#include "net/HttpClient.h"
#include "promo/AppManager.h"
#include "service/DemoService.h"
#include "state/MivoData.h"
#include "support/GameFixture.h"

namespace {

using petal::JsonValue;

// The distinct links of a catalogue list file, less the installed packages (by the text after "=").
std::vector<std::string> expectedLinks(const std::string& file, const std::set<std::string>& installed) {
    std::ifstream in(mivo::defaultCatalogueDir() + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    JsonValue apps = JsonValue::parse(text.str())["data"]["apps"];
    std::vector<std::string> links;
    for (size_t i = 0; i < apps.size(); ++i) {
        std::string link = apps.at(i).stringOr("app_link", "");
        if (installed.count(AppManager::packageNameOf(link))) continue;
        if (std::find(links.begin(), links.end(), link) == links.end()) links.push_back(link);
    }
    return links;
}

std::vector<std::string> linksOf(const std::vector<APP_TYPE>& list) {
    std::vector<std::string> out;
    for (const auto& a : list) out.push_back(a.app_link);
    return out;
}

bool allIcons(const std::vector<APP_TYPE>& list) {
    return std::all_of(list.begin(), list.end(), [](const APP_TYPE& a) { return a.icon != nullptr; });
}

class AppListLiveTest : public GameFixture {};

TEST_F(AppListLiveTest, TheDemoServiceGivesTheThreeListsAndEveryIcon) {
    mivo::DemoService service;
    std::string error;
    ASSERT_TRUE(service.start({}, &error)) << error;

    GameBootOptions o;
    o.useArtPack = false;
    setUpPlatform(o);
    petal::HttpClient::setInstance(std::make_unique<petal::HttpClient>());  // libcurl
    MivoConfig::setServiceUrl(service.baseUrl());
    const std::set<std::string> installed{"com.petalplay.salon", "com.petalplay.dolls",
                                          "https://apps.example.com/app/com.petalplay.pizza"};
    MivoData::getInstance()->setAppList({installed.begin(), installed.end()});
    boot(o);

    AppManager* apps = AppManager::getInstance();
    auto done = [&] {
        return MivoData::getInstance()->getISAPPQUEST() && allIcons(apps->getTuiChuList()) &&
               allIcons(apps->getXinList()) && allIcons(apps->getHuoBaoList());
    };
    // Game frames of 1/60 s, each followed by a short real pause for the network.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) {
        petal::Director::getInstance()->stepFrame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(MivoData::getInstance()->getISAPPQUEST());
    EXPECT_EQ(linksOf(apps->getTuiChuList()), expectedLinks("applist-1.json", installed));
    EXPECT_EQ(linksOf(apps->getXinList()), expectedLinks("applist-2.json", installed));
    EXPECT_EQ(linksOf(apps->getHuoBaoList()), expectedLinks("applist-5.json", installed));
    EXPECT_EQ(apps->getTuiChuList().size(), 11u);
    EXPECT_EQ(apps->getXinList().size(), 10u);
    EXPECT_EQ(apps->getHuoBaoList().size(), 17u);  // 21 entries: one twice, three installed
    for (const auto* list : {&apps->getTuiChuList(), &apps->getXinList(), &apps->getHuoBaoList()})
        for (const APP_TYPE& a : *list) {
            ASSERT_NE(a.icon, nullptr) << a.app_name;
            EXPECT_GT(a.icon->getWidth(), 0) << a.app_name;
            EXPECT_NE(a.app_id, 0);
            EXPECT_EQ(a.app_image.rfind(service.baseUrl() + "/icons/", 0), 0u) << a.app_image;
        }
    EXPECT_EQ(countLogs("http fail"), 0u);
    // The installed apps were left out, each with its log line.
    EXPECT_EQ(countLogs("AppList : package_name = com.petalplay.salon is installed"), 2u);
    // Stop the network before the service goes.
    petal::HttpClient::setInstance(nullptr);
}

}  // namespace
