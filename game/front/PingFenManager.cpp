#include "front/PingFenManager.h"

#include <memory>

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

bool PingFenManager::check_add_pingfen() { return false; }
