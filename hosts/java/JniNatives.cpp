// The module's load hook and the native methods of the host's callback classes
// (org.mivo.host.ADBannerManager, ADInterstialManager, APPListManager). The host calls them on the
// game thread; each runs the matching body of MivoSDKManager there and then.
#include <jni.h>

#include <exception>
#include <memory>
#include <string>

#include "JniHostChannel.h"
#include "JniText.h"
#include "core/Log.h"
#include "host/HostChannel.h"
#include "host/MivoSDKManager.h"

namespace {

// A C++ exception must not unwind into the Java VM: it would end the whole process there.
template <typename Body>
void guarded(const char* what, Body&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        petal::logError("java", "%s failed: %s", what, e.what());
    } catch (...) {
        petal::logError("java", "%s failed", what);
    }
}

}  // namespace

extern "C" {

// Loaded by a Java host: the game's host calls go through JNI from now on.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    bool installed = false;
    guarded("JNI_OnLoad", [&] {
        // Bound now: this class loader is the one that loaded the module, and sees the host's classes.
        mivo::jni::bindHostText(env);
        HostChannel::install(std::make_unique<mivo::jni::JniHostChannel>(vm));
        installed = true;
    });
    return installed ? JNI_VERSION_1_6 : JNI_ERR;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
    guarded("JNI_OnUnload", [&] {
        HostChannel::install(nullptr);
        JNIEnv* env = nullptr;
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) mivo::jni::unbindHostText(env);
    });
}

JNIEXPORT void JNICALL Java_org_mivo_host_ADBannerManager_onBannerSuccess(JNIEnv*, jclass) {
    guarded("ADBannerManager.onBannerSuccess", [] { MivoSDKManager::onBannerSuccess(); });
}

JNIEXPORT void JNICALL Java_org_mivo_host_ADBannerManager_onBannerClose(JNIEnv*, jclass) {
    guarded("ADBannerManager.onBannerClose", [] { MivoSDKManager::onBannerClose(); });
}

JNIEXPORT void JNICALL Java_org_mivo_host_ADInterstialManager_onInterstitialSuccess(JNIEnv*, jclass) {
    guarded("ADInterstialManager.onInterstitialSuccess", [] { MivoSDKManager::onInterstitialSuccess(); });
}

JNIEXPORT void JNICALL Java_org_mivo_host_ADInterstialManager_onInterstitialCloseComplete(JNIEnv*, jclass) {
    guarded("ADInterstialManager.onInterstitialCloseComplete", [] { MivoSDKManager::onInterstitialCloseComplete(); });
}

JNIEXPORT void JNICALL Java_org_mivo_host_APPListManager_setAppList(JNIEnv* env, jclass, jstring packageNames) {
    guarded("APPListManager.setAppList", [&] {
        std::string text;
        if (!mivo::jni::javaStringBytes(env, packageNames, text)) {
            // Half a list would make installed apps look missing: keep the previous one.
            petal::logWarn("java", "APPListManager.setAppList: the text could not be read; the list is unchanged");
            return;
        }
        MivoSDKManager::setAppList(text);
    });
}

}  // extern "C"
