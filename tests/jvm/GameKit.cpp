// Test-only natives of org.mivo.test.GameKit: boot the game module headless inside the JVM (null
// renderer, silent audio, a network that refuses every request), step game time in fixed 1/60 s
// frames, change scenes, and read back what the host callbacks change. This library links against
// libmivo_module.so and uses the module's own engine and game singletons; the module's host channel
// (installed when the JVM loaded the module) is left as it is.
#include <jni.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/MivoConfig.h"
#include "app/MivoScreenManager.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Node.h"
#include "core/Settings.h"
#include "host/HostChannel.h"
#include "host/MivoSDKManager.h"
#include "layers/MivoMainLayer.h"
#include "net/HttpClient.h"
#include "render/null/NullRenderer.h"
#include "state/MivoData.h"

using namespace petal;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Every request fails at once, so runs are the same frame by frame.
class OfflineTransport : public HttpTransport {
public:
    void start(const std::string&, const std::string&, const HttpLimits&,
               std::function<void(HttpTransfer)> done) override {
        HttpTransfer refused;
        refused.error = "offline test run";
        done(std::move(refused));
    }
};

void throwJava(JNIEnv* env, const char* className, const char* message) {
    if (env->ExceptionCheck()) return;
    if (jclass cls = env->FindClass(className)) {
        env->ThrowNew(cls, message);
        env->DeleteLocalRef(cls);
    }
}

// Only test input crosses here; GetStringUTFChars is fine for names and folders in ASCII.
std::string plain(JNIEnv* env, jstring text) {
    if (!text) return {};
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) return {};
    std::string out(chars);
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

std::string bytesOf(JNIEnv* env, jbyteArray array) {
    if (!array) return {};
    jsize n = env->GetArrayLength(array);
    std::string out(static_cast<size_t>(n), '\0');
    if (n > 0) env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(out.data()));
    return out;
}

jbyteArray newBytes(JNIEnv* env, const std::string& bytes) {
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    if (array && !bytes.empty())
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    return array;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_org_mivo_test_GameKit_boot(JNIEnv* env, jclass, jstring resourceRoot, jstring dataDir,
                                                           jboolean consent, jint width, jint height) {
    if (!HostChannel::get()) {
        throwJava(env, "java/lang/IllegalStateException", "the module installed no host channel when it was loaded");
        return JNI_FALSE;
    }
    Director* director = Director::getInstance();
    Size win(static_cast<float>(width), static_cast<float>(height));
    director->setWinSize(win);
    director->setSafeArea(Rect(0, 0, win.width, win.height));
    // Kept for the life of the process: the director only points at it.
    static Renderer* renderer = createNullRenderer(win).release();
    director->setRenderer(renderer);

    FileUtils::getInstance()->setResourceRoot(plain(env, resourceRoot));
    Settings* settings = Settings::getInstance();
    settings->setDataDir(plain(env, dataDir));
    if (consent) settings->setBool("yinsi_agree", true);
    HttpClient::setInstance(std::make_unique<HttpClient>(std::make_unique<OfflineTransport>()));
    MivoConfig::setServiceUrl("http://service.test");

    mivoAppInit();
    Application* app = Application::getInstance();
    if (!app || !app->applicationDidFinishLaunching()) return JNI_FALSE;
    director->startAnimation();
    return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_org_mivo_test_GameKit_step(JNIEnv*, jclass, jdouble seconds) {
    long frames = std::lround(seconds / kFrame);
    for (long i = 0; i < frames; ++i) Director::getInstance()->stepFrame(kFrame);
}

JNIEXPORT void JNICALL Java_org_mivo_test_GameKit_changeScene(JNIEnv*, jclass, jint scene) {
    MivoScreenManager::getInstance()->changeScene(static_cast<CURRENTSCENE>(scene));
}

JNIEXPORT jstring JNICALL Java_org_mivo_test_GameKit_sceneName(JNIEnv* env, jclass) {
    return env->NewStringUTF(mivoCurrentSceneName());
}

JNIEXPORT jboolean JNICALL Java_org_mivo_test_GameKit_flag(JNIEnv* env, jclass, jstring name) {
    MivoData* data = MivoData::getInstance();
    std::string n = plain(env, name);
    if (n == "BannerSuccess") return data->getBannerSuccess();
    if (n == "BannerVisible") return data->getBannerVisible();
    if (n == "BannerClose") return data->getBannerClose();
    if (n == "InterstitialSuccess") return data->getInterstitialSuccess();
    throwJava(env, "java/lang/IllegalArgumentException", "unknown flag");
    return JNI_FALSE;
}

JNIEXPORT jfloat JNICALL Java_org_mivo_test_GameKit_stageLayerY(JNIEnv*, jclass) {
    return MivoMainLayer::getInstance()->getPosition().y;
}

// 1 visible, 0 hidden, -1 no such child of the running scene.
JNIEXPORT jint JNICALL Java_org_mivo_test_GameKit_sceneChildVisible(JNIEnv* env, jclass, jstring name) {
    Node* scene = Director::getInstance()->getRunningScene();
    Node* child = scene ? scene->getChildByName(plain(env, name)) : nullptr;
    if (!child) return -1;
    return child->isVisible() ? 1 : 0;
}

JNIEXPORT jobjectArray JNICALL Java_org_mivo_test_GameKit_appList(JNIEnv* env, jclass) {
    std::vector<std::string> list = MivoData::getInstance()->getAppList();
    jclass bytesClass = env->FindClass("[B");
    if (!bytesClass) return nullptr;
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(list.size()), bytesClass, nullptr);
    env->DeleteLocalRef(bytesClass);
    if (!out) return nullptr;
    for (size_t i = 0; i < list.size(); ++i) {
        jbyteArray item = newBytes(env, list[i]);
        if (!item) return nullptr;
        env->SetObjectArrayElement(out, static_cast<jsize>(i), item);
        env->DeleteLocalRef(item);
    }
    return out;
}

JNIEXPORT void JNICALL Java_org_mivo_test_GameKit_onApp(JNIEnv* env, jclass, jbyteArray link) {
    MivoSDKManager::onApp(bytesOf(env, link));
}

JNIEXPORT jfloat JNICALL Java_org_mivo_test_GameKit_bannerHeight(JNIEnv*, jclass) {
    return MivoSDKManager::getBannerHeight();
}

JNIEXPORT jboolean JNICALL Java_org_mivo_test_GameKit_callHost(JNIEnv* env, jclass, jstring method) {
    return MivoSDKManager::callHostVoid(plain(env, method).c_str());
}

// The bytes the host's "()Ljava/lang/String;" method returned, or null when it was not found.
JNIEXPORT jbyteArray JNICALL Java_org_mivo_test_GameKit_callHostString(JNIEnv* env, jclass, jstring method) {
    std::string result;
    if (!MivoSDKManager::callHostString(plain(env, method).c_str(), result)) return nullptr;
    return newBytes(env, result);
}

// A call on the installed channel with any class, method and signature ("()V" calls only).
JNIEXPORT jboolean JNICALL Java_org_mivo_test_GameKit_callChannel(JNIEnv* env, jclass, jstring classPath,
                                                                  jstring method, jstring signature) {
    HostChannel* channel = HostChannel::get();
    if (!channel) return JNI_FALSE;
    return channel->callStaticVoid(plain(env, classPath).c_str(), plain(env, method).c_str(),
                                   plain(env, signature).c_str());
}

}  // extern "C"
