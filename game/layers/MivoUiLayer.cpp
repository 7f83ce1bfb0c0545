#include "layers/MivoUiLayer.h"

using namespace petal;

namespace {
RefPtr<MivoUiLayer>& slot() {
    static RefPtr<MivoUiLayer> instance;
    return instance;
}
}  // namespace

MivoUiLayer* MivoUiLayer::getInstance() {
    auto& s = slot();
    if (!s) {
        s = makeRef<MivoUiLayer>();
        s->init();
    }
    return s.get();
}

void MivoUiLayer::resetInstance() { slot().reset(); }
