#include "promo/AppManager.h"

#include <memory>

namespace {
std::unique_ptr<AppManager>& slot() {
    static std::unique_ptr<AppManager> instance;
    return instance;
}
}  // namespace

AppManager* AppManager::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_unique<AppManager>();
    return s.get();
}

void AppManager::resetInstance() { slot().reset(); }

void AppManager::addTuiChuAppHttp() {}
void AppManager::addXinAppHttp() {}
void AppManager::addHuoBaoAppHttp() {}
