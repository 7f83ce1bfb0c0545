/*
 * Fetches the three promoted-app lists, keeps the apps that are not installed and downloads their
 * icons one by one. A list request runs from addAppHttp through onResponseCallback to
 * decodeAppList; a failure goes to listFailed, which asks again at once or after a back-off. When
 * all three lists are loaded, a timer node on the running scene calls onIconPump, which requests
 * the next missing icon, and onResponseCallbackApp stores the result in the matching records.
 * Request tags tie it together: they identify the list or icon in a response and stop a second
 * request for the same thing.
 */
#include "promo/AppManager.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/Action.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/Scheduler.h"
#include "framework/MivoConfig.h"
#include "framework/MivoSingleton.h"
#include "json/JsonValue.h"
#include "net/HttpClient.h"
#include "state/MivoData.h"

using namespace petal;

namespace {

// What tells the three lists apart. `name` goes into the list's log lines ("http tuichu_app name:…").
struct AppListKind {
    // Identifies the request, its entry in appHttpTags and its retry timer, so it must differ from
    // list to list.
    const char* tag;
    const char* query;
    // Keeps the icon tags of the lists apart: an app named Chess in two lists is requested under
    // two tags, and each answer fills its own list.
    const char* iconPrefix;
    const char* name;
};

// Indexed by ListIndex, so the rows must stay in the order of that enum.
constexpr AppListKind kKinds[] = {
    {"http_tuichu_app", "/port/api/appList?type=1", "tuichu_", "tuichu_app"},
    {"http_xin_app", "/port/api/appList?type=2", "xin_", "xin_app"},
    {"http_huobao_app", "/port/api/appList?type=5", "huobao_", "huobao_app"},
};

const char* const kLogTag = "applist";

std::string stringMember(const JsonValue& app, const char* key) { return app[key].asString().value_or(std::string()); }

// The tag of an icon request is prefix + app_name; compared without building the string per app.
bool isIconTag(const std::string& tag, const char* prefix, const std::string& name) {
    // For prefix "xin_" and name "Chess" n is 4 and the tag must be 9 long; "xin_Chess2" has 10
    // characters and fails on length before any text is compared.
    size_t n = std::char_traits<char>::length(prefix);
    return tag.size() == n + name.size() && tag.compare(0, n, prefix) == 0 && tag.compare(n, name.size(), name) == 0;
}

// The timer of a list's retry (a global timer: the manager is no node).
std::string retryKey(const AppListKind& kind) { return std::string("applist.retry.") + kind.tag; }

// The one clock for all back-offs: a failure is recorded and its waiting time tested against the
// same time.
double gameTime() { return Director::getInstance()->getTotalTime(); }

}  // namespace

AppManager* AppManager::getInstance() { return MivoSingleton<AppManager>::get(); }

void AppManager::resetInstance() { MivoSingleton<AppManager>::reset(); }

AppManager::AppManager() : Top_New_Row(std::rand() % 6) {}

// The retry timers belong to the global scheduler and would outlive the manager; firing later,
// they would call getInstance() and send a request after the reset.
AppManager::~AppManager() {
    for (int list = 0; list < kListCount; ++list)
        if (listTimer_[list]) Director::getInstance()->getScheduler()->unschedule(retryKey(kKinds[list]), nullptr);
}

bool AppManager::ishadValueFromVector(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Two records count as the same app when their links are equal, whatever their names or ids.
bool AppManager::ishadValueFromVector(const std::vector<APP_TYPE>& list, const APP_TYPE& app) {
    return std::any_of(list.begin(), list.end(), [&](const APP_TYPE& a) { return a.app_link == app.app_link; });
}

// Cuts at the first "=" only: "store?id=a.b" gives "a.b", and "store?id=a.b&x=1" gives "a.b&x=1".
// A link without "=" is returned whole.
std::string AppManager::packageNameOf(const std::string& link) {
    size_t eq = link.find('=');
    return eq == std::string::npos ? link : link.substr(eq + 1);
}

void AppManager::removeTag(std::vector<std::string>& tags, const std::string& tag) {
    tags.erase(std::remove(tags.begin(), tags.end(), tag), tags.end());
}

// ---- the lists ----

void AppManager::addTuiChuAppHttp() { addAppHttp(kTuiChu); }
void AppManager::addXinAppHttp() { addAppHttp(kXin); }
void AppManager::addHuoBaoAppHttp() { addAppHttp(kHuoBao); }

// Does nothing while the list's tag is in appHttpTags. The tag is taken out on failure only, so a
// list that has been answered is not requested again.
void AppManager::addAppHttp(ListIndex list) {
    const AppListKind& kind = kKinds[list];
    if (ishadValueFromVector(appHttpTags, kind.tag)) return;
    HttpRequest request;
    request.url = MivoConfig::serviceUrlFor(kind.query);
    request.tag = kind.tag;
    request.parseJson = true;
    // Captures no manager but looks it up when the answer arrives, so the request does not depend
    // on the instance that sent it.
    request.callback = [](const HttpResponse& response) { AppManager::getInstance()->onResponseCallback(response); };
    HttpClient::getInstance()->send(std::move(request));
    appHttpTags.push_back(kind.tag);
}

void AppManager::onResponseCallback(const HttpResponse& response) {
    int list = -1;
    for (int i = 0; i < kListCount; ++i)
        if (response.tag == kKinds[i].tag) list = i;

    if (!response.succeeded) {
        // Has to come before listFailed: its immediate retry goes through addAppHttp, which would
        // find the tag and send nothing.
        removeTag(appHttpTags, response.tag);
        if (list >= 0) listFailed(static_cast<ListIndex>(list));
        logInfo("http", "http fail: %s", response.errorText.c_str());
        return;
    }
    if (list < 0) return;
    listBackOff_[list].reset();
    retryWaitingLists();  // the service answers again
    // The first usable answer stays. Records are therefore not added to a loaded list, and
    // references to them are not upset by a growing vector.
    if (lists_[list].loaded) return;

    decodeAppList(static_cast<ListIndex>(list), response);

    if (getIsXin() && getIsHuoBao() && getIsTuiChu()) MivoData::getInstance()->setISAPPQUEST(true);
    if (list == kHuoBao) drawBottomNew();
    // The pump waits for all three lists, so the last one to load starts it, whichever that is.
    if (getIsXin() && getIsHuoBao() && getIsTuiChu()) startIconPump();
}

// The back-off counts the failure and gives the delay before the next try; zero or less means
// asking again right away. listTimer_ is true exactly while a retry is scheduled, which tells
// retryWaitingLists and the destructor what to cancel.
void AppManager::listFailed(ListIndex list) {
    double delay = listBackOff_[list].fail(gameTime());
    if (delay <= 0.0) {
        addAppHttp(list);
        return;
    }
    listTimer_[list] = true;
    Director::getInstance()->getScheduler()->schedule(
        [list](float) {
            AppManager* apps = AppManager::getInstance();
            apps->listTimer_[list] = false;
            apps->addAppHttp(list);
        },
        nullptr, retryKey(kKinds[list]), 0.0f, 0, static_cast<float>(delay), false);
}

// One successful answer, for a list or an icon, cuts short the wait of each list that has a retry
// scheduled.
void AppManager::retryWaitingLists() {
    for (int list = 0; list < kListCount; ++list) {
        if (!listTimer_[list]) continue;
        // Cancelled before the new request goes out, so that a fresh failure can schedule its own
        // retry under the same key.
        Director::getInstance()->getScheduler()->unschedule(retryKey(kKinds[list]), nullptr);
        listTimer_[list] = false;
        addAppHttp(static_cast<ListIndex>(list));
    }
}

// Uses find rather than [], so asking about an icon that never failed adds no entry; such an icon
// is not waiting.
bool AppManager::isIconWaiting(const std::string& tag) const {
    auto it = iconBackOff_.find(tag);
    return it != iconBackOff_.end() && it->second.isWaiting(gameTime());
}

// Adds the apps of one answer to the list, leaving out installed packages and repeated links. The
// list counts as loaded once one app object was read, even if it was installed: a loaded list can
// therefore be empty, and users of it must check. An answer without a single app object leaves it
// not loaded.
void AppManager::decodeAppList(ListIndex list, const HttpResponse& response) {
    const AppListKind& kind = kKinds[list];
    AppListState& state = lists_[list];
    std::vector<std::string> installedList = MivoData::getInstance()->getAppList();
    std::unordered_set<std::string> installed(installedList.begin(), installedList.end());

    // A body that does not parse, or has no array "data"."apps", gives no apps. Elements that are
    // not objects are no app objects and are passed over; members of another type read as empty.
    JsonValue apps = response.bodyJson()["data"]["apps"];
    if (!apps.isArray()) return;
    const size_t n = apps.size();
    for (size_t i = 0; i < n; ++i) {
        // Only kept apps count towards the limit, not installed or repeated ones. If the list is
        // full on reaching i = 50 of n = 60, the log reports 10 more.
        if (state.apps.size() >= kMaxApps) {
            // The rest are not read (nor logged one by one); a list holds at most kMaxApps.
            logInfo(kLogTag, "AppList : %s holds %zu more apps; the list keeps its first %zu", kind.tag, n - i,
                    kMaxApps);
            break;
        }
        JsonValue item = apps.at(i);
        if (!item.isObject()) continue;
        APP_TYPE app;
        app.app_id = item["app_id"].asInt32().value_or(0);
        app.app_name = stringMember(item, "app_name");
        app.app_link = stringMember(item, "app_link");
        app.app_image = stringMember(item, "app_image");
        app.ac_image2 = stringMember(item, "ac_image2");
        app.ac_image1 = stringMember(item, "ac_image1");

        std::string package = packageNameOf(app.app_link);
        if (installed.count(package)) {
            logInfo(kLogTag, "AppList : package_name = %s is installed", package.c_str());
            state.loaded = true;
            continue;
        }
        logInfo(kLogTag, "AppList : package_name = %s is not installed", package.c_str());
        if (state.links.count(app.app_link)) continue;
        logInfo(kLogTag, "AppList : %s", kind.tag);
        state.loaded = true;
        // Stored before the record is moved into the list below, because the move may leave
        // app_link empty.
        state.links.insert(app.app_link);
        logInfo(kLogTag, "http %s name:%s\niamge:%s\nimage1:%s\nimage2:%s", kind.name, app.app_name.c_str(),
                app.app_image.c_str(), app.ac_image1.c_str(), app.ac_image2.c_str());
        state.apps.push_back(std::move(app));
    }
}

// Draws the six positions in Bottom_New: the first from 0 to 3, the others from 0 to n - 1, or
// left as they were when the list is empty. Below 15 apps the draw stands, repeats included; from
// 15 on, positions are redrawn until neighbours are at least 2 apart, and the array ends up
// sorted.
void AppManager::drawBottomNew() {
    int n = static_cast<int>(lists_[kHuoBao].apps.size());
    Bottom_New[0] = std::rand() % 4;
    if (n > 0)
        for (size_t i = 1; i < Bottom_New.size(); ++i) Bottom_New[i] = std::rand() % n;
    if (n < 15) return;
    // Six positions at least 2 apart exist from 11 apps on, so with 15 or more the redraws end.
    for (;;) {
        int i = getNotGoodIndex();
        if (i == kNoCloseIndex) break;
        Bottom_New[i] = std::rand() % n;
        logInfo(kLogTag, "AppList : while (true)");
    }
}

// Sorts Bottom_New in place, so the index returned is valid for the sorted array and earlier
// indexes are not. Sorting also makes it enough to compare neighbours instead of all pairs.
int AppManager::getNotGoodIndex() {
    std::sort(Bottom_New.begin(), Bottom_New.end());
    logInfo(kLogTag, "AppList : Bottom_New[0] = %d", Bottom_New[0]);
    logInfo(kLogTag, "AppList : Bottom_New[1] = %d", Bottom_New[1]);
    logInfo(kLogTag, "AppList : Bottom_New[2] = %d", Bottom_New[2]);
    logInfo(kLogTag, "AppList : Bottom_New[3] = %d", Bottom_New[3]);
    logInfo(kLogTag, "AppList : Bottom_New[4] = %d", Bottom_New[4]);
    logInfo(kLogTag, "AppList : Bottom_New[5] = %d", Bottom_New[5]);
    for (int i = 0; i + 1 < static_cast<int>(Bottom_New.size()); ++i) {
        int a = Bottom_New[i], b = Bottom_New[i + 1];
        // For 1, 4, 5, 9, 11, 14 the pair 4 and 5 is too close and index 2, the larger value, is
        // returned for redrawing. Two equal values return the first of the pair.
        if (std::abs(a - b) < 2) return a < b ? i + 1 : i;
    }
    return kNoCloseIndex;
}

void AppManager::startIconPump() {
    Node* scene = Director::getInstance()->getRunningScene();
    // The node's name marks a scene that already has a pump, so calling this again does not start
    // a second one. The action runs on a child of the scene and goes with it.
    if (!scene || scene->getChildByName(kPumpNodeName)) return;
    RefPtr<Node> node = Node::create();
    node->setName(kPumpNodeName);
    scene->addChild(node.get());
    node->runAction(RepeatForever::create(Sequence::create(
        Wait::create(kPumpInterval), CallFunc::create([] { AppManager::getInstance()->onIconPump(); }))));
}

// ---- the icons ----

void AppManager::onIconPump() {
    using Request = void (AppManager::*)(int);
    // Indexed by ListIndex like kKinds: the functions' numbering does not follow the lists' order,
    // so the entries must not be sorted by name.
    static constexpr Request kRequests[kListCount] = {&AppManager::addPngHttp2, &AppManager::addPngHttp,
                                                      &AppManager::addPngHttp3};
    for (int list = 0; list < kListCount; ++list) {
        const std::vector<APP_TYPE>& apps = lists_[list].apps;
        // Goes from the last app to the first. The condition tests i before decreasing it, so the
        // unsigned index stops at 0 and an empty list is skipped.
        for (size_t i = apps.size(); i-- > 0;) {
            if (apps[i].icon) continue;
            // An icon that failed and waits for its retry is passed over for the next missing one.
            if (!iconBackOff_.empty() && isIconWaiting(iconTag(static_cast<ListIndex>(list), static_cast<int>(i))))
                continue;
            (this->*kRequests[list])(static_cast<int>(i));
            // At most one request per tick. An icon still in transfer ends the tick here too,
            // since addPngHttpFor sends nothing for it; the pump thus moves on only when that icon
            // has arrived or failed.
            return;
        }
    }
}

// The index is not checked here; callers pass one that lies in the list. Apps of the same name in
// one list share a tag, and so share one download.
std::string AppManager::iconTag(ListIndex list, int index) const {
    return kKinds[list].iconPrefix + lists_[list].apps[static_cast<size_t>(index)].app_name;
}

// Works on its arguments alone and touches no manager state, since it is also called from a
// request's prepare step. The result is a picture, a refused size without a picture, or neither
// when the bytes do not decode.
AppManager::IconPicture AppManager::decodeIcon(const uint8_t* data, size_t len) {
    IconPicture out;
    int w = 0, h = 0;
    // The size is read ahead of decoding, so a huge picture is turned down before memory for its
    // pixels is needed. One side over the limit is enough.
    if (Image::readSize(data, len, w, h) && (w > kMaxIconSide || h > kMaxIconSide)) {
        out.refusedWidth = w;
        out.refusedHeight = h;
        return out;
    }
    out.image = Image::decodeQuietly(data, len);
    if (out.image && (out.image->getWidth() > kIconSide || out.image->getHeight() > kIconSide))
        out.image = out.image->scaledToFit(kIconSide);
    return out;
}

void AppManager::addPngHttp2(int index) { addPngHttpFor(kTuiChu, index); }
void AppManager::addPngHttp(int index) { addPngHttpFor(kXin, index); }
void AppManager::addPngHttp3(int index) { addPngHttpFor(kHuoBao, index); }

// Can be called repeatedly for the same icon, as the pump does: it returns without sending when
// the icon is there, in transfer or waiting after a failure, or when the index is outside the
// list.
void AppManager::addPngHttpFor(ListIndex list, int index) {
    const std::vector<APP_TYPE>& apps = lists_[list].apps;
    if (index < 0 || static_cast<size_t>(index) >= apps.size()) return;
    const APP_TYPE& app = apps[static_cast<size_t>(index)];
    if (app.icon) return;
    std::string tag = iconTag(list, index);
    if (ishadValueFromVector(pngHttpTags, tag)) return;
    if (isIconWaiting(tag)) return;  // it failed; its retry delay has not run out
    HttpRequest request;
    request.url = app.app_image;
    request.tag = tag;
    // Decoded and scaled where the transfer ends; the callback takes the picture from `decoded`.
    auto decoded = std::make_shared<IconPicture>();
    request.prepare = [decoded](HttpResponse& response) {
        *decoded = decodeIcon(response.body.data(), response.body.size());
        // Swapping with an empty vector gives the memory back, which clear() need not do. From
        // here on the picture exists only in `decoded`, so the callback must pass it along.
        std::vector<uint8_t>().swap(response.body);  // the picture is made: the bytes are not needed
    };
    request.callback = [decoded](const HttpResponse& response) {
        AppManager::getInstance()->onResponseCallbackApp(response, decoded.get());
    };
    HttpClient::getInstance()->send(std::move(request));
    pngHttpTags.push_back(std::move(tag));
}

void AppManager::onResponseCallbackApp(const HttpResponse& response, const IconPicture* decoded) {
    if (!response.succeeded) {
        removeTag(pngHttpTags, response.tag);
        // The first failure creates the entry. No timer is set for an icon: the next request after
        // the delay is let through by isIconWaiting.
        iconBackOff_[response.tag].fail(gameTime());
        logInfo("http", "http fail: %s", response.errorText.c_str());
        return;
    }
    iconBackOff_.erase(response.tag);
    retryWaitingLists();  // the service answers again
    // Declared outside the branch because `decoded` may point to it until the end of the function.
    IconPicture here;
    if (!decoded) {
        here = decodeIcon(response.body.data(), response.body.size());
        decoded = &here;
    }
    // An icon over the size budget, or a body that does not decode, still counts as delivered, as
    // an empty picture: it is never asked for again.
    RefPtr<Image> image = decoded->image;
    if (decoded->refusedWidth > 0) {
        logWarn(kLogTag, "AppList : icon %s is %d x %d pixels, over the limit of %d a side; it stays empty",
                response.url.c_str(), decoded->refusedWidth, decoded->refusedHeight, kMaxIconSide);
    } else if (!image) {
        logWarn(kLogTag, "cannot decode picture app icon %s: not a PNG or JPEG picture, or damaged; it stays empty",
                response.url.c_str());
    }
    if (!image) image = makeRef<Image>();
    for (int list = 0; list < kListCount; ++list) {
        for (APP_TYPE& app : lists_[list].apps) {
            // Goes on after a match, so each app of that name in the list gets the same picture;
            // an icon already set is not replaced.
            if (app.icon || !isIconTag(response.tag, kKinds[list].iconPrefix, app.app_name)) continue;
            app.icon = image;
            if (list == kTuiChu) logInfo(kLogTag, "http png success");
        }
    }
}
