/*
 * Each host call takes the same path: get the calling thread's environment, look the method up in
 * a StaticMethod, call it, then let settle() clear what it threw. The returned bool tells only
 * whether the method was found, so it is true even after the method threw. Nothing is cached
 * between calls, and the class reference is released when StaticMethod goes out of scope.
 */
#include "JniHostChannel.h"

#include "JniText.h"
#include "core/Log.h"

namespace mivo::jni {

namespace {

constexpr const char* kTag = "java";

// A static method found by class, name and signature; owns the local reference to the class.
class StaticMethod {
public:
    StaticMethod(JNIEnv* env, const char* classPath, const char* method, const char* signature) : env_(env) {
        // A null env from currentEnv() ends here with id_ still null, so callers need to test only
        // the StaticMethod before they use env.
        if (!env || !classPath || !method || !signature) return;
        // JNI calls with an exception pending are undefined; the game itself never leaves one.
        if (clearPendingException(env))
            petal::logWarn(kTag, "a Java exception was pending before the call of %s.%s; cleared", classPath, method);
        cls_ = env->FindClass(classPath);
        if (!cls_) {
            clearPendingException(env);
            return;
        }
        id_ = env->GetStaticMethodID(cls_, method, signature);
        // cls_ stays set when only the method is missing; the destructor still releases it.
        if (!id_) clearPendingException(env);
    }
    ~StaticMethod() {
        if (cls_) env_->DeleteLocalRef(cls_);
    }
    // A copy would delete the same local reference a second time.
    StaticMethod(const StaticMethod&) = delete;
    StaticMethod& operator=(const StaticMethod&) = delete;

    explicit operator bool() const { return id_ != nullptr; }
    jclass cls() const { return cls_; }
    jmethodID id() const { return id_; }

private:
    JNIEnv* env_;
    jclass cls_ = nullptr;
    jmethodID id_ = nullptr;
};

// After the host method ran: a Java exception it threw stops here.
void settle(JNIEnv* env, const char* classPath, const char* method) {
    // Has to come right after the call, before other JNI work such as FindClass, which must not
    // run with an exception pending.
    if (clearPendingException(env))
        petal::logWarn(kTag, "%s.%s threw an exception; ignored", classPath, method);
}

}  // namespace

JNIEnv* currentEnv(JavaVM* vm) {
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        // Logged once per process, since each later host call from such a thread would repeat it.
        static bool reported = false;
        if (!reported) {
            reported = true;
            petal::logError(kTag, "the game thread is not attached to the Java VM; host calls are skipped");
        }
        return nullptr;
    }
    return env;
}

bool JniHostChannel::callStaticVoid(const char* classPath, const char* method, const char* signature) {
    JNIEnv* env = currentEnv(vm_);
    StaticMethod m(env, classPath, method, signature);
    if (!m) return false;
    env->CallStaticVoidMethod(m.cls(), m.id());
    settle(env, classPath, method);
    return true;
}

bool JniHostChannel::callStaticString(const char* classPath, const char* method, const char* signature,
                                      std::string& result) {
    JNIEnv* env = currentEnv(vm_);
    StaticMethod m(env, classPath, method, signature);
    if (!m) return false;
    jobject value = env->CallStaticObjectMethod(m.cls(), m.id());
    settle(env, classPath, method);
    // Cleared only once the method has been found and called: on a false return the caller's text
    // is as it was.
    result.clear();
    if (value) {
        // The signature promises a string; anything else (or a failed conversion) reads as "".
        jclass stringClass = env->FindClass("java/lang/String");
        if (stringClass && env->IsInstanceOf(value, stringClass) == JNI_TRUE) {
            if (!javaStringBytes(env, static_cast<jstring>(value), result))
                petal::logWarn(kTag, "the text returned by %s.%s could not be read", classPath, method);
        }
        // Covers a failed FindClass above, which leaves its exception pending.
        clearPendingException(env);
        if (stringClass) env->DeleteLocalRef(stringClass);
        // Local references otherwise last until the thread returns to Java, so repeated calls
        // within one long native stretch would pile them up.
        env->DeleteLocalRef(value);
    }
    return true;
}

bool JniHostChannel::callStaticVoidString(const char* classPath, const char* method, const char* signature,
                                          const std::string& arg) {
    JNIEnv* env = currentEnv(vm_);
    StaticMethod m(env, classPath, method, signature);
    if (!m) return false;
    jstring text = newJavaString(env, arg);
    if (!text) {
        // Passing null instead would hand the host something the game never meant to send.
        petal::logWarn(kTag, "the text for %s.%s could not be made; the call is skipped", classPath, method);
        // Still true, because the method exists; false would report it as not found.
        return true;
    }
    env->CallStaticVoidMethod(m.cls(), m.id(), text);
    settle(env, classPath, method);
    env->DeleteLocalRef(text);
    return true;
}

}  // namespace mivo::jni
