#include "layers/MivoMainLayer.h"

using namespace petal;

namespace {
RefPtr<MivoMainLayer>& slot() {
    static RefPtr<MivoMainLayer> instance;
    return instance;
}
}  // namespace

MivoMainLayer* MivoMainLayer::getInstance() {
    auto& s = slot();
    if (!s) {
        s = makeRef<MivoMainLayer>();
        s->init();
    }
    return s.get();
}

void MivoMainLayer::resetInstance() { slot().reset(); }

void MivoMainLayer::addUINode(Node* node) {
    if (!node) return;
    addChild(node, 0);
    setUINode(node);
}
