// Text between the game and the Java host, on a real VM: any bytes survive the trip to a Java
// string and back unchanged, and any Java string (lone surrogates included) comes back as bytes
// that then make the same trip unchanged.
#include <jni.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "JniText.h"
#include "core/Log.h"

namespace {

JNIEnv* startVm() {
    petal::setLogSink([](petal::LogLevel, const std::string&, const std::string&) {});
    std::string classPath = std::string("-Djava.class.path=") + MIVO_HOST_JAR;
    JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                              {const_cast<char*>("-Xrs"), nullptr},
                              {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
                              {const_cast<char*>("-Xmx256m"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) std::abort();
    if (!mivo::jni::bindHostText(env)) std::abort();
    return env;
}

std::string roundTrip(JNIEnv* env, const std::string& bytes) {
    jstring text = mivo::jni::newJavaString(env, bytes);
    if (!text) std::abort();
    std::string back;
    if (!mivo::jni::javaStringBytes(env, text, back)) std::abort();
    env->DeleteLocalRef(text);
    return back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static JNIEnv* env = startVm();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (roundTrip(env, bytes) != bytes) std::abort();

    // The same input as UTF-16 units of a Java string made by the host.
    std::vector<jchar> units(size / 2);
    for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<jchar>(data[2 * i] | (data[2 * i + 1] << 8));
    jstring java = env->NewString(units.data(), static_cast<jsize>(units.size()));
    if (!java) std::abort();
    std::string fromJava;
    if (!mivo::jni::javaStringBytes(env, java, fromJava)) std::abort();
    env->DeleteLocalRef(java);
    if (roundTrip(env, fromJava) != fromJava) std::abort();
    return 0;
}
