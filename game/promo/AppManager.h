// The app-list service: fetches the publisher's three app lists once per process, leaves out the
// apps installed on the device and duplicates, keeps the rest for the walls, and then downloads one
// icon per app, one at a time, with the icon pump on the running scene's "http_request_node".
//
// The walls only read what this holds. A list is filled completely by the one response that loads
// it and never changes afterwards, so a wall may keep references to its records; the only later
// change to a record is its icon being set.
//
//   list          request tag        query                     icon tag prefix  loaded flag
//   exit          "http_tuichu_app"  /port/api/appList?type=1  "tuichu_"        IsTuiChu
//   new apps      "http_xin_app"     /port/api/appList?type=2  "xin_"           IsXin
//   popular       "http_huobao_app"  /port/api/appList?type=5  "huobao_"        IsHuoBao
//
// Outside data is kept within budgets, so a misconfigured or hostile service cannot take the game
// down on a phone:
// - a list keeps its first kMaxApps apps (not installed, not repeated, in the service's order);
//   the rest are left out with one log line giving their number;
// - an icon is decoded on the HTTP worker: one over kMaxIconSide pixels a side (read from the
//   picture's header) is refused and stored as an empty picture, like one that does not decode;
//   the others are scaled there to at most kIconSide a side. Nothing is evicted: 3 lists of
//   kMaxApps icons of at most 256 KB each bound the total;
// - a failed request backs off (petal::BackOff): the first retry at once, then after 1 s,
//   doubling to at most 30 s with +/- 20 % jitter, for as long as it keeps failing. Lists are
//   retried by a timer; icons per icon when the pump or a wall next asks for them after the
//   delay (the pump passes over an icon that is waiting and goes on with the next missing one).
//   Any list or icon that arrives has a waiting list asked for again at once.
#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "net/BackOff.h"
#include "promo/APP_TYPE.h"

namespace petal { struct HttpResponse; }

class AppManager {
public:
    static AppManager* getInstance();
    static void resetInstance();  // tests only

    AppManager();  // draws Top_New_Row
    virtual ~AppManager();

    static constexpr const char* kPumpNodeName = "http_request_node";
    static constexpr float kPumpInterval = 0.02f;
    // Bottom_New before the popular list arrives, and getNotGoodIndex's "no close pair".
    static constexpr std::array<int, 6> kBottomNewStart{1, 6, 10, 20, 30, 40};
    static constexpr int kNoCloseIndex = 666;
    // The budgets (see the top of this file).
    static constexpr size_t kMaxApps = 60;
    static constexpr int kMaxIconSide = 1024;
    static constexpr int kIconSide = 256;

    // An icon as the HTTP worker made it from a response body: the picture scaled to fit
    // kIconSide, or null when the body did not decode or its header's size was refused.
    struct IconPicture {
        petal::RefPtr<petal::Image> image;
        int refusedWidth = 0;   // > 0: the header's size, over kMaxIconSide a side
        int refusedHeight = 0;
    };
    // Thread-safe: the HTTP worker runs it on every icon body.
    static IconPicture decodeIcon(const uint8_t* data, size_t len);

    // The lists (read by the walls), in the order the service sent them.
    const std::vector<APP_TYPE>& getTuiChuList() const { return lists_[kTuiChu].apps; }
    const std::vector<APP_TYPE>& getXinList() const { return lists_[kXin].apps; }
    const std::vector<APP_TYPE>& getHuoBaoList() const { return lists_[kHuoBao].apps; }

    // A list has been received and at least one of its apps was examined.
    virtual bool getIsTuiChu() const { return lists_[kTuiChu].loaded; }
    virtual void setIsTuiChu(bool v) { lists_[kTuiChu].loaded = v; }
    virtual bool getIsXin() const { return lists_[kXin].loaded; }
    virtual void setIsXin(bool v) { lists_[kXin].loaded = v; }
    virtual bool getIsHuoBao() const { return lists_[kHuoBao].loaded; }
    virtual void setIsHuoBao(bool v) { lists_[kHuoBao].loaded = v; }

    // Which of the app wall's six "new" badge patterns its top section uses (0..5).
    virtual int getTop_New_Row() const { return Top_New_Row; }
    virtual void setTop_New_Row(int v) { Top_New_Row = v; }
    // Positions of "new" badges in the app wall's "more" section; drawn when the popular list arrives.
    virtual const std::array<int, 6>& getBottom_New() const { return Bottom_New; }
    virtual void setBottom_New(const std::array<int, 6>& v) { Bottom_New = v; }
    // True until the app wall has been closed once.
    virtual bool getisFirst() const { return isFirst; }
    virtual void setisFirst(bool v) { isFirst = v; }

    // Tags of the list and icon requests in flight or succeeded.
    const std::vector<std::string>& getAppHttpTags() const { return appHttpTags; }
    const std::vector<std::string>& getPngHttpTags() const { return pngHttpTags; }

    // List requests; each does nothing while its tag is recorded.
    void addTuiChuAppHttp();
    void addXinAppHttp();
    void addHuoBaoAppHttp();
    void onResponseCallback(const petal::HttpResponse& response);

    // Icon requests for the app at `index` of the exit, new-apps and popular list; nothing for an
    // index out of range, an app with its icon, or a tag already recorded.
    void addPngHttp2(int index);
    void addPngHttp(int index);
    void addPngHttp3(int index);
    // `decoded`: what the worker made of the body (null: decoded here, on the main thread).
    void onResponseCallbackApp(const petal::HttpResponse& response, const IconPicture* decoded = nullptr);

    // One tick of the icon pump: asks for the first missing icon, exit list first, each list from
    // its end towards its start.
    void onIconPump();

    // Back-off: whether the icon request with this tag failed and waits for its retry delay.
    bool isIconWaiting(const std::string& tag) const;

    // Sorts Bottom_New and returns the index of an element that lies closer than 2 to a neighbour
    // (kNoCloseIndex when there is none).
    int getNotGoodIndex();

    static bool ishadValueFromVector(const std::vector<std::string>& list, const std::string& value);
    // By app_link.
    static bool ishadValueFromVector(const std::vector<APP_TYPE>& list, const APP_TYPE& app);

    // The package name of a link: the text after its first "=", or the whole link without one.
    static std::string packageNameOf(const std::string& link);

private:
    enum ListIndex { kTuiChu = 0, kXin = 1, kHuoBao = 2, kListCount = 3 };
    struct AppListState {
        std::vector<APP_TYPE> apps;
        std::unordered_set<std::string> links;  // app_link of every app in `apps`: the duplicate check
        bool loaded = false;
    };

    void addAppHttp(ListIndex list);
    void addPngHttpFor(ListIndex list, int index);
    void decodeAppList(ListIndex list, const petal::HttpResponse& response);
    void drawBottomNew();
    void startIconPump();
    void listFailed(ListIndex list);
    void retryWaitingLists();
    std::string iconTag(ListIndex list, int index) const;
    static void removeTag(std::vector<std::string>& tags, const std::string& tag);

    std::array<AppListState, kListCount> lists_;
    int Top_New_Row = 0;
    std::array<int, 6> Bottom_New = kBottomNewStart;
    std::vector<std::string> pngHttpTags;
    std::vector<std::string> appHttpTags;
    bool isFirst = true;
    std::array<petal::BackOff, kListCount> listBackOff_;
    std::array<bool, kListCount> listTimer_{};   // a retry timer is set for the list
    std::unordered_map<std::string, petal::BackOff> iconBackOff_;   // by icon tag, while failing
};
