/*
 * Carries the game's calls to the host and keeps the backdrop nodes, the height of the stage layer
 * and the banner flags in MivoData in step with the host's answers. Calls out pass through the
 * callHost helpers, which give false when no channel is installed. showBanner asks the host, and
 * the host's answer arrives in onBannerSuccess, which enters showBanner again to raise the layer.
 * Once onBannerClose has set the close flag, showBanner returns before it touches anything.
 */
#include "host/MivoSDKManager.h"

#include <climits>
#include <cstdlib>
#include <utility>

#include "core/Director.h"
#include "core/Node.h"
#include "framework/SceneSwitch.h"
#include "host/HostChannel.h"
#include "layers/MivoMainLayer.h"
#include "state/MivoData.h"

using petal::Director;
using petal::Node;

namespace {

void setBackdropVisible(bool visible) {
    Node* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    if (Node* bg = scene->getChildByName("banner_bg")) bg->setVisible(visible);
    if (Node* ads = scene->getChildByName("__ads")) ads->setVisible(visible);
}

// Sets an absolute height and keeps x, so repeated calls do not add up.
void setStageLayerY(float y) {
    MivoMainLayer* layer = MivoMainLayer::getInstance();
    layer->setPosition(layer->getPosition().x, y);
}

// The leading integer of the text (white space, optional sign, digits), clamped to the int range
// instead of overflowing; no number gives 0.
int leadingInt(const std::string& text) {
    // Text after the digits is ignored: "50px" gives 50. strtol stops at the limits of long, so
    // the checks below matter only where long is wider than int: there "3000000000" becomes
    // 2147483647.
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

ViewFactory MivoSDKManager::policyPageFactory;
std::function<void()> MivoSDKManager::beforeExitWork;

bool MivoSDKManager::callHostVoid(const char* method) {
    HostChannel* ch = HostChannel::get();
    return ch && ch->callStaticVoid(kMivoHostHelperClass, method, kSigVoid);
}

bool MivoSDKManager::callHostString(const char* method, std::string& result) {
    HostChannel* ch = HostChannel::get();
    return ch && ch->callStaticString(kMivoHostHelperClass, method, kSigString, result);
}

bool MivoSDKManager::callHostVoidString(const char* method, const std::string& arg) {
    HostChannel* ch = HostChannel::get();
    return ch && ch->callStaticVoidString(kMivoHostHelperClass, method, kSigVoidString, arg);
}

void MivoSDKManager::showBanner() {
    // Depends on the order of the scene values: those below SCENE_MAP get no banner.
    if (SceneSwitch::getCurrentScene() < SCENE_MAP) return;
    MivoData* data = MivoData::getInstance();
    if (data->getBannerClose()) return;
    if (data->getBannerSuccess()) changeBanner();
    // Must be set before the host call: a host that reports success from inside it reaches
    // onBannerSuccess, which goes no further while this flag is false.
    data->setBannerVisible(true);
    callHostVoid("showBanner");
}

void MivoSDKManager::changeBanner() {
    setBackdropVisible(true);
    setStageLayerY(getBannerHeight());
}

// The success flag is kept, so the next showBanner can raise the layer without waiting for the
// host.
void MivoSDKManager::hideBanner() {
    setBackdropVisible(false);
    MivoData::getInstance()->setBannerVisible(false);
    setStageLayerY(0);
    callHostVoid("hideBanner");
}

float MivoSDKManager::getBannerHeight() {
    std::string text;
    if (!callHostString("getBannerHeight", text)) return 15.0f;
    // The sum is made in long long because a clamped INT_MAX plus 15 would overflow int. "50"
    // gives 65.
    return static_cast<float>(static_cast<long long>(leadingInt(text)) + 15);
}

void MivoSDKManager::showInterstial() {
    // Cleared before the call, so a success reported from inside it is not wiped.
    MivoData::getInstance()->setInterstitialSuccess(false);
    callHostVoid("showInterstitial");
}

void MivoSDKManager::showSplash() { callHostVoid("showSplash"); }
void MivoSDKManager::onAllInit() { callHostVoid("onAllInit"); }
void MivoSDKManager::onCommon() { callHostVoid("onCommon"); }
void MivoSDKManager::onMore() { callHostVoid("onMore"); }
void MivoSDKManager::onExit() {
    if (beforeExitWork) beforeExitWork();  // a screenshot being written is not lost
    callHostVoid("onExit");
}
void MivoSDKManager::onApp(const std::string& link) { callHostVoidString("onApp", link); }

void MivoSDKManager::onYinSiZhengCe() {
    Node* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    if (auto view = makeView(policyPageFactory)) scene->addChild(view.get());
}

void MivoSDKManager::setPolicyPageFactory(ViewFactory factory) { policyPageFactory = std::move(factory); }

void MivoSDKManager::setBeforeExit(std::function<void()> work) { beforeExitWork = std::move(work); }

void MivoSDKManager::onBannerSuccess() {
    MivoData* data = MivoData::getInstance();
    data->setBannerSuccess(true);
    // A host whose banner is already loaded may report success from inside "showBanner"; asking it
    // again from there would recurse without end. The outer call has raised the layer already.
    static bool asking = false;
    // If the banner was hidden meanwhile, only the success flag is recorded and the layer stays
    // down.
    if (asking || !data->getBannerVisible()) return;
    asking = true;
    showBanner();
    asking = false;
}

// Unlike hideBanner this makes no host call, and it also drops the success flag.
void MivoSDKManager::onBannerClose() {
    setBackdropVisible(false);
    MivoData* data = MivoData::getInstance();
    data->setBannerVisible(false);
    data->setBannerSuccess(false);
    data->setBannerClose(true);
    setStageLayerY(0);
}

void MivoSDKManager::onInterstitialSuccess() { MivoData::getInstance()->setInterstitialSuccess(true); }

// Leaves the success flag alone; showInterstial clears it before the next request.
void MivoSDKManager::onInterstitialCloseComplete() {}

void MivoSDKManager::setAppList(const std::string& text) {
    MivoData* data = MivoData::getInstance();
    data->setAppList(data->getStringVector(text, ","));
}
