// The module booted with the art pack and consent given, the three app lists answered by the fake
// transport with made-up apps ("t0" ... exit, "x0" ... new, "h0" ... popular) and their icons, so the
// promotion walls can be opened, filled and touched. The window is 720 x 1280.
#pragma once

#include <string>
#include <vector>

#include "app/MivoScreenManager.h"
#include "core/Director.h"
#include "net/fake/FakeTransport.h"
#include "promo/AppManager.h"
#include "render/Image.h"
#include "support/GameFixture.h"

class PromoFixture : public GameFixture {
protected:
    struct Lists {
        int tuichu = 3;
        int xin = 12;
        int huobao = 20;
        bool icons = true;            // answer every icon request at once
        std::vector<std::string> xinNames;  // names of the new apps instead of "x0" ...
    };

    static std::string appName(const char* prefix, int i) { return prefix + std::to_string(i); }
    static std::string appLink(const std::string& name) { return "https://store.test/details?id=com.test." + name; }
    static std::string iconUrl(const std::string& name) { return "http://icons.test/" + name + ".png"; }

    static std::string quoted(const std::string& s) {
        std::string out = "\"";
        for (char c : s) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    }

    static std::string body(const std::vector<std::string>& names) {
        std::string apps;
        for (const std::string& name : names) {
            if (!apps.empty()) apps += ",";
            apps += "{\"app_id\":7,\"app_name\":" + quoted(name) + ",\"app_link\":" + quoted(appLink(name)) +
                    ",\"app_image\":" + quoted(iconUrl(name)) + ",\"ac_image1\":\"\",\"ac_image2\":\"\"}";
        }
        return R"({"data":{"apps":[)" + apps + "]}}";
    }

    static std::string png(int w, int h) {
        auto bytes = petal::Image::create(w, h)->encodePNG();
        return std::string(bytes.begin(), bytes.end());
    }

    static std::vector<std::string> names(const char* prefix, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(appName(prefix, i));
        return out;
    }

    // Answers the lists (a negative count leaves that list unanswered) and, with `icons`, every icon.
    void answerLists(const Lists& lists) {
        const std::vector<std::string> xin = lists.xinNames.empty() ? names("x", lists.xin) : lists.xinNames;
        const std::pair<const char*, std::vector<std::string>> all[] = {
            {"http_tuichu_app", names("t", lists.tuichu)},
            {"http_xin_app", lists.xin < 0 ? std::vector<std::string>{} : xin},
            {"http_huobao_app", names("h", lists.huobao)}};
        const int counts[] = {lists.tuichu, lists.xin, lists.huobao};
        for (size_t k = 0; k < 3; ++k) {
            if (counts[k] < 0) {
                http().answerTag(all[k].first, petal::FakeReply::ok("", 1e6));  // never (in test time)
                continue;
            }
            http().answerTag(all[k].first, petal::FakeReply::ok(body(all[k].second)));
            if (lists.icons)
                for (const std::string& name : all[k].second) http().answerUrl(iconUrl(name), petal::FakeReply::ok(png(64, 64)));
        }
    }

    // Boots to the home screen with these lists; every icon has arrived when it returns (with icons).
    void bootToHome(const Lists& lists) {
        GameBootOptions o;
        o.consent = true;
        setUpPlatform(o);
        answerLists(lists);
        boot(o);
        advance(0.5f + 1.2f + 1.6f + 2.0f);  // logo, home built, cover gone, icons in
        host().clear();
    }

    void switchTo(CURRENTSCENE scene) {
        MivoScreenManager::getInstance()->changeScene(scene);
        advance(2.8f);
        host().clear();
    }

    AppManager* apps() { return AppManager::getInstance(); }
    petal::Node* wall(const std::string& name) const { return runningScene()->getChildByName(name); }
    int count(const std::string& method) { return host().count(method); }
    // The links handed to the host's "onApp".
    std::vector<std::string> opened() {
        std::vector<std::string> out;
        for (const auto& call : host().calls())
            if (call.method == "onApp") out.push_back(call.arg);
        return out;
    }
};
