/*
 * Runs a scene change as timed steps on a loading cover: the old view goes at 0.2 s, the caches
 * are purged at 0.5 s and the new view is built at 1.0 s, or later if the view gate holds it.
 * loadingCallBack does the entry work of a scene and ends in addView, which rebuildView calls
 * directly to skip that work. currentScene names the new scene from the request on, while
 * `switching` stays true until loadingCallBack. The steps are actions of the cover, so removing
 * the cover cancels those still to come.
 */
#include "app/MivoScreenManager.h"

#include <memory>

#include "app/LoadingView.h"
#include "app/LogoView.h"
#include "core/Action.h"
#include "core/Director.h"
#include "framework/MivoSingleton.h"
#include "front/HomeView.h"
#include "front/MapView.h"
#include "front/PingFenManager.h"
#include "front/YinSiZhengCeManager.h"
#include "host/MivoSDKManager.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoButtonLayer.h"
#include "layers/MivoEffectLayer.h"
#include "layers/MivoMainLayer.h"
#include "stages/dressup/DressView.h"
#include "stages/dressup/ShowView.h"
#include "stages/facecare/MaskView.h"
#include "stages/makeup/MakeUpView.h"
#include "state/MivoData.h"
#include "state/MivoSoundManager.h"

using namespace petal;

namespace {
// Kept outside the singleton, so a gate set by the host outlives resetInstance. An empty function
// means no gate.
MivoScreenManager::ViewGate& viewGate() {
    static MivoScreenManager::ViewGate gate;
    return gate;
}
constexpr float kGatePoll = 0.1f;  // how often a held switch asks the gate again
}  // namespace

void MivoScreenManager::setViewGate(ViewGate gate) { viewGate() = std::move(gate); }

MivoScreenManager* MivoScreenManager::getInstance() { return MivoSingleton<MivoScreenManager>::get(); }

void MivoScreenManager::resetInstance() { MivoSingleton<MivoScreenManager>::reset(); }

MivoScreenManager::MivoScreenManager() {
    SceneSwitch::connect(
        this, [this] { return currentScene; }, [this](CURRENTSCENE scene) { changeScene(scene); });
}

// The connected lambdas capture this object, so they must be gone before it is.
MivoScreenManager::~MivoScreenManager() { SceneSwitch::disconnect(this); }

void MivoScreenManager::changeScene(CURRENTSCENE scene) {
    // Done before currentScene is overwritten, because the scene being left decides whether a face
    // is saved, and before the steps below remove the view.
    if (currentScene == SCENE_MAKEUP) {
        // Only a makeup view can capture its face; a view that failed to build leaves another node here.
        if (auto* makeup = dynamic_cast<MakeUpView*>(MivoMainLayer::getInstance()->getUINode())) makeup->onSaveFace();
    }
    currentScene = scene;
    switching = true;
    MivoSDKManager::hideBanner();
    MivoEffectLayer* effects = MivoEffectLayer::getInstance();
    effects->setIsScreenStar(false);
    // Also removes the cover of a switch still under way, and with it that switch's remaining
    // steps. If the map is requested at 0 s and home at 0.4 s, only home is built, at 1.4 s.
    effects->removeAllChildren();
    // The logo needs no cover: its view is built before this call returns.
    if (scene == SCENE_LOGO) {
        loadingCallBack();
        return;
    }
    auto cover = LoadingView::create();
    if (!cover) return;
    effects->addChild(cover.get());
    // A raw pointer is enough, since the cover's own actions use it and end with the cover. A
    // RefPtr captured there would make the cover own itself and never be freed.
    LoadingView* coverPtr = cover.get();
    cover->runAction(Sequence::create({
        Wait::create(0.2f),
        CallFunc::create([coverPtr] {
            MivoMainLayer* main = MivoMainLayer::getInstance();
            main->removeAllChildren();
            main->setUINode(nullptr);  // the view is gone: nothing may reach it through the layer
            // The cover is not opaque yet: the old background shows through it until it is.
            coverPtr->holdBackground(MivoBgLayer::getInstance());
            // Must follow holdBackground, which moves the children to the cover; cleared first,
            // the layer would have nothing left to show through.
            MivoBgLayer::getInstance()->removeAllChildren();
        }),
        Wait::create(0.3f),
        CallFunc::create([coverPtr] {
            // Dropped before the purge, so that the old background no longer keeps its pictures in
            // use.
            coverPtr->dropBackground();
            Director::getInstance()->purgeCachedData();
        }),
        Wait::create(0.5f),
        CallFunc::create([this, coverPtr] {
            if (viewGate())
                buildWhenReady(coverPtr);
            else
                loadingCallBack();
        }),
        // (Held by the gate, the cover clears when the view is built instead.)
        Wait::create(viewGate() ? 0.0f : 0.2f),
        CallFunc::create([coverPtr] {
            if (!viewGate()) coverPtr->onClear();
        }),
    }));
}

void MivoScreenManager::buildWhenReady(LoadingView* cover) {
    // Each refusal queues another question 0.1 s later. A scene that becomes ready after 0.25 s
    // passes at the fourth question, about 0.3 s after the first. The gate itself is looked up
    // again each time, so clearing it also releases a waiting switch.
    if (viewGate() && !viewGate()(currentScene)) {
        // The cover stays (it takes every touch) and asks again; a new switch removes it, and this.
        cover->runAction(Sequence::create(
            {Wait::create(kGatePoll), CallFunc::create([this, cover] { buildWhenReady(cover); })}));
        return;
    }
    loadingCallBack();
    cover->runAction(Sequence::create({Wait::create(0.2f), CallFunc::create([cover] { cover->onClear(); })}));
}

// Adds without clearing: the steps on the cover and rebuildView empty the layers beforehand.
// SCENE_NONE has no view and adds nothing.
void MivoScreenManager::addView() {
    MivoMainLayer* main = MivoMainLayer::getInstance();
    switch (currentScene) {
        case SCENE_LOGO: main->addUINode(LogoView::create()); break;
        case SCENE_HOME: main->addUINode(HomeView::create()); break;
        case SCENE_MAP: main->addUINode(MapView::create()); break;
        case SCENE_MASK: main->addUINode(MaskView::create()); break;
        case SCENE_MAKEUP: main->addUINode(MakeUpView::create()); break;
        case SCENE_DRESS: main->addUINode(DressView::create()); break;
        case SCENE_SHOW: main->addUINode(ShowView::create()); break;
        default: break;
    }
}

void MivoScreenManager::rebuildView() {
    // During a switch, emptying the effect layer below would remove the cover and the steps that
    // are to build the new view.
    if (switching || currentScene == SCENE_NONE) return;
    MivoMainLayer* main = MivoMainLayer::getInstance();
    main->removeAllChildren();
    main->setUINode(nullptr);
    MivoBgLayer::getInstance()->removeAllChildren();
    MivoEffectLayer::getInstance()->removeAllChildren();  // a dragged tool copy, particles
    addView();
}

// Expects currentScene to be set already, as both the entry work and addView choose by it.
void MivoScreenManager::loadingCallBack() {
    switching = false;
    MivoData::getInstance()->setBannerClose(false);
    MivoButtonLayer::getInstance()->changeScene();
    switch (currentScene) {
        case SCENE_LOGO:
            MivoSDKManager::onAllInit();
            break;
        case SCENE_HOME: {
            MivoSDKManager::hideBanner();
            MivoData* data = MivoData::getInstance();
            // Guards the request so that coming back to the home scene does not send it again
            // while the flag is set.
            if (!data->getFirstHome()) {
                YinSiZhengCeManager::getInstance()->addYinSiHttp();
                data->setFirstHome(true);
            }
            MivoEffectLayer::getInstance()->setIsScreenStar(true);
            MivoSoundManager::getInstance()->onPlayBgSound("bg.mp3");
            break;
        }
        case SCENE_MAP:
            MivoSDKManager::showBanner();
            PingFenManager::getInstance()->check_add_pingfen();
            break;
        case SCENE_MASK:
            MivoSDKManager::showBanner();
            MivoSDKManager::showInterstial();
            break;
        case SCENE_MAKEUP:
            MivoSDKManager::showBanner();
            break;
        case SCENE_DRESS:
            MivoSDKManager::showBanner();
            MivoEffectLayer::getInstance()->setIsScreenStar(true);
            break;
        case SCENE_SHOW:
            MivoSDKManager::showBanner();
            MivoEffectLayer::getInstance()->setIsScreenStar(true);
            break;
        default: break;
    }
    // Last, so the view is created with the button bar, banner and effect settings of its scene
    // already in place, and with `switching` false.
    addView();
}
