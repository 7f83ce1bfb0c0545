#include "front/PingFenManager.h"

#include <memory>

#include "core/Settings.h"
#include "front/PingFenView.h"
#include "layers/MivoUiLayer.h"

using namespace petal;

namespace {
std::unique_ptr<PingFenManager>& slot() {
    static std::unique_ptr<PingFenManager> instance;
    return instance;
}
}  // namespace

PingFenManager* PingFenManager::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_unique<PingFenManager>();
    return s.get();
}

void PingFenManager::resetInstance() { slot().reset(); }

bool PingFenManager::check_add_pingfen() {
    if (visitCount++ < 2) return false;
    visitCount = 0;
    if (Settings::getInstance()->getBool("has_pingfen", false)) return false;
    auto prompt = PingFenView::create();
    if (!prompt) return false;
    MivoUiLayer::getInstance()->addChild(prompt.get());  // no opening animation
    return true;
}
