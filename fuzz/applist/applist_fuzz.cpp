// Any bytes through the app-list service's response handling. The first byte picks the list and
// whether an earlier answer loaded it already; the rest is the body. The same bytes then arrive as
// the icon of the list's first app, and the icon pump runs a few ticks. No crash, no hang, and what
// is kept obeys the rules the walls rely on.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include "app/MivoConfig.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/Node.h"
#include "net/HttpClient.h"
#include "net/fake/FakeTransport.h"
#include "promo/AppManager.h"
#include "state/MivoData.h"

using namespace petal;

namespace {

const char* const kTags[] = {"http_tuichu_app", "http_xin_app", "http_huobao_app", "http_other"};
const char* const kPrefixes[] = {"tuichu_", "xin_", "huobao_", "none_"};

HttpResponse response(const char* tag, const uint8_t* data, size_t size) {
    HttpResponse r;
    r.tag = tag;
    r.succeeded = true;
    r.statusCode = 200;
    r.body.assign(data, data + size);
    return r;
}

void check(bool ok) {
    if (!ok) std::abort();
}

void checkList(const std::vector<APP_TYPE>& list) {
    std::set<std::string> links;
    for (const APP_TYPE& a : list) {
        check(links.insert(a.app_link).second);  // one record per link
        check(a.app_link.empty() || AppManager::packageNameOf(a.app_link) != "com.installed");
        if (a.icon) check(size_t(a.icon->getWidth()) * size_t(a.icon->getHeight()) * 4 == a.icon->getDataLen());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        setLogSink([](LogLevel, const std::string&, const std::string&) {});
        Director::getInstance()->runWithScene(Scene::create());
        MivoConfig::setServiceUrl("http://service.test");
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    // A transport that answers nothing: icon requests fail at the next frame and are asked again.
    HttpClient::setInstance(std::make_unique<HttpClient>(std::make_unique<FakeTransport>()));
    AppManager::resetInstance();
    MivoData::getInstance()->setAppList({"com.installed", ""});
    AppManager* apps = AppManager::getInstance();

    int list = data[0] & 3;
    const char* tag = kTags[list];
    const uint8_t* body = data + 1;
    size_t bodySize = size - 1;
    if (data[0] & 4) apps->onResponseCallback(response(tag, reinterpret_cast<const uint8_t*>(R"({"data":{"apps":[{"app_link":"x=y"}]}})"), 37));
    apps->onResponseCallback(response(tag, body, bodySize));
    if (data[0] & 8) {  // the other two lists too, so the pump starts
        for (int other = 0; other < 3; ++other)
            if (other != list) apps->onResponseCallback(response(kTags[other], body, bodySize));
    }

    for (const auto* l : {&apps->getTuiChuList(), &apps->getXinList(), &apps->getHuoBaoList()}) checkList(*l);
    const auto& badges = apps->getBottom_New();
    size_t popular = apps->getHuoBaoList().size();
    if (popular >= 15 && list == 2 && !(data[0] & 4)) {
        for (size_t i = 0; i < badges.size(); ++i) {
            check(badges[i] >= 0 && size_t(badges[i]) < popular);
            if (i) check(badges[i] - badges[i - 1] >= 2);
        }
    }

    // The same bytes as an icon of the first app of the list.
    const std::vector<APP_TYPE>* lists[] = {&apps->getTuiChuList(), &apps->getXinList(), &apps->getHuoBaoList()};
    if (list < 3 && !lists[list]->empty()) {
        std::string iconTag = kPrefixes[list] + lists[list]->front().app_name;
        apps->onResponseCallbackApp(response(iconTag.c_str(), body, bodySize));
        check(lists[list]->front().icon != nullptr);
    }
    for (int i = 0; i < 4; ++i) Director::getInstance()->stepFrame(0.02f);
    for (const auto* l : lists) checkList(*l);
    check(apps->getPngHttpTags().size() <= 1 + (list < 3 ? 1u : 0u));
    HttpClient::setInstance(nullptr);
    return 0;
}
