// The module's load hook and the native methods of the host's callback classes
// (org.mivo.host.ADBannerManager, ADInterstialManager, APPListManager). The host calls them on the
// game thread; each runs the matching body of MivoSDKManager there and then.
#include <jni.h>

#include <memory>
#include <string>

#include "JniHostChannel.h"
#include "JniText.h"
#include "core/Log.h"
#include "host/HostChannel.h"
#include "host/MivoSDKManager.h"

extern "C" {

// Loaded by a Java host: the game's host calls go through JNI from now on.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    // Bound now: this class loader is the one that loaded the module, and sees the host's classes.
    mivo::jni::bindHostText(env);
    HostChannel::install(std::make_unique<mivo::jni::JniHostChannel>(vm));
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
    HostChannel::install(nullptr);
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) mivo::jni::unbindHostText(env);
}

JNIEXPORT void JNICALL Java_org_mivo_host_ADBannerManager_onBannerSuccess(JNIEnv*, jclass) {
    MivoSDKManager::onBannerSuccess();
}

JNIEXPORT void JNICALL Java_org_mivo_host_ADBannerManager_onBannerClose(JNIEnv*, jclass) {
    MivoSDKManager::onBannerClose();
}

JNIEXPORT void JNICALL Java_org_mivo_host_ADInterstialManager_onInterstitialSuccess(JNIEnv*, jclass) {
    MivoSDKManager::onInterstitialSuccess();
}

JNIEXPORT void JNICALL Java_org_mivo_host_ADInterstialManager_onInterstitialCloseComplete(JNIEnv*, jclass) {
    MivoSDKManager::onInterstitialCloseComplete();
}

JNIEXPORT void JNICALL Java_org_mivo_host_APPListManager_setAppList(JNIEnv* env, jclass, jstring packageNames) {
    std::string text;
    if (!mivo::jni::javaStringBytes(env, packageNames, text)) {
        // Half a list would make installed apps look missing: keep the previous one.
        petal::logWarn("java", "APPListManager.setAppList: the text could not be read; the list is unchanged");
        return;
    }
    MivoSDKManager::setAppList(text);
}

}  // extern "C"
