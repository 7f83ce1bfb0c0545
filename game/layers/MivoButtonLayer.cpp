#include "layers/MivoButtonLayer.h"

#include "app/MivoScreenManager.h"

using namespace petal;

namespace {
RefPtr<MivoButtonLayer>& slot() {
    static RefPtr<MivoButtonLayer> instance;
    return instance;
}
}  // namespace

MivoButtonLayer* MivoButtonLayer::getInstance() {
    auto& s = slot();
    if (!s) {
        s = makeRef<MivoButtonLayer>();
        s->init();
        s->onRun();
    }
    return s.get();
}

void MivoButtonLayer::resetInstance() { slot().reset(); }

void MivoButtonLayer::onRun() {}

void MivoButtonLayer::changeScene() {
    CURRENTSCENE scene = MivoScreenManager::getInstance()->getCurrentScene();
    setVisible(scene != SCENE_LOGO && scene != SCENE_HOME);
}
