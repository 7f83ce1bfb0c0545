#include "promo/AppManager.h"
#include "framework/MivoSingleton.h"

#include <memory>

AppManager* AppManager::getInstance() { return MivoSingleton<AppManager>::get(); }

void AppManager::resetInstance() { MivoSingleton<AppManager>::reset(); }

void AppManager::addTuiChuAppHttp() {}
void AppManager::addXinAppHttp() {}
void AppManager::addHuoBaoAppHttp() {}
