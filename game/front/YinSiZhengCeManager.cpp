#include "front/YinSiZhengCeManager.h"

#include <memory>

#include "app/MivoConfig.h"
#include "core/Log.h"
#include "framework/MivoSingleton.h"
#include "net/HttpClient.h"

using namespace petal;

YinSiZhengCeManager* YinSiZhengCeManager::getInstance() { return MivoSingleton<YinSiZhengCeManager>::get(); }

void YinSiZhengCeManager::resetInstance() { MivoSingleton<YinSiZhengCeManager>::reset(); }

void YinSiZhengCeManager::addYinSiHttp() {
    HttpRequest request;
    request.url = MivoConfig::serviceUrlFor("/port/api/protocal?p_type=1");
    request.tag = "http_yinsizhengce";
    request.callback = [](const HttpResponse& response) { YinSiZhengCeManager::getInstance()->onResponseCallback(response); };
    HttpClient::getInstance()->send(std::move(request));
}

void YinSiZhengCeManager::onResponseCallback(const HttpResponse& response) {
    if (!response.succeeded) {
        logInfo("http", "http fail: %s", response.errorText.c_str());
        return;
    }
    // Decoding the policy text belongs to the policy page.
}
