/*
 * Converts text by calling two static Java methods that trade byte arrays for strings. The class
 * and its method ids are looked up once and shared by all threads under one mutex; both
 * conversions fetch them through bound(), which tries the lookup again if it has not yet
 * succeeded. Failures come back as null or false, with the Java exception already cleared.
 */
#include "JniText.h"

#include <climits>
#include <mutex>

#include "core/Log.h"

namespace mivo::jni {

namespace {

constexpr const char* kTag = "java";

// A non-null cls is the mark of a finished lookup; the ids count only then. The global reference
// also keeps the class loaded, without which the ids would become invalid.
struct HostTextRefs {
    jclass cls = nullptr;  // global reference
    jmethodID fromUtf8 = nullptr;
    jmethodID toUtf8 = nullptr;
    bool reported = false;
};

std::mutex& refsMutex() {
    static std::mutex m;
    return m;
}

HostTextRefs& refs() {
    static HostTextRefs r;
    return r;
}

// Caller holds refsMutex().
bool bindLocked(JNIEnv* env) {
    HostTextRefs& r = refs();
    if (r.cls) return true;
    jclass local = env->FindClass(kHostTextClass);
    if (!local) {
        clearPendingException(env);
    } else {
        jmethodID from = env->GetStaticMethodID(local, "fromUtf8", "([B)Ljava/lang/String;");
        if (!from) clearPendingException(env);
        // Not looked up when fromUtf8 is missing: one direction alone is no use, and the binding
        // stays empty.
        jmethodID to = from ? env->GetStaticMethodID(local, "toUtf8", "(Ljava/lang/String;)[B") : nullptr;
        if (from && !to) clearPendingException(env);
        if (from && to) {
            r.cls = static_cast<jclass>(env->NewGlobalRef(local));
            r.fromUtf8 = from;
            r.toUtf8 = to;
        }
        env->DeleteLocalRef(local);
    }
    if (!r.cls && !r.reported) {
        r.reported = true;
        petal::logError(kTag, "class %s with fromUtf8 and toUtf8 not found; text to and from the host is dropped",
                        kHostTextClass);
    }
    return r.cls != nullptr;
}

// Hands out copies so that the lock is free again before Java runs; the mutex is not recursive,
// and Java code that called back into a conversion would block on it. The copied cls is valid only
// until unbindHostText().
bool bound(JNIEnv* env, jclass& cls, jmethodID& from, jmethodID& to) {
    std::lock_guard<std::mutex> lock(refsMutex());
    if (!bindLocked(env)) return false;
    cls = refs().cls;
    from = refs().fromUtf8;
    to = refs().toUtf8;
    return true;
}

}  // namespace

bool clearPendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

bool bindHostText(JNIEnv* env) {
    std::lock_guard<std::mutex> lock(refsMutex());
    return bindLocked(env);
}

void unbindHostText(JNIEnv* env) {
    std::lock_guard<std::mutex> lock(refsMutex());
    HostTextRefs& r = refs();
    if (r.cls) env->DeleteGlobalRef(r.cls);
    // Also resets `reported`, so a failed lookup after a new load is logged again.
    r = HostTextRefs{};
}

jstring newJavaString(JNIEnv* env, const std::string& bytes) {
    jclass cls;
    jmethodID from, to;
    if (!bound(env, cls, from, to)) return nullptr;
    // jsize is a signed 32-bit number: a size of 3000000000 would turn negative in the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        petal::logWarn(kTag, "a text of %zu bytes is too long for a Java array; dropped", bytes.size());
        return nullptr;
    }
    jsize n = static_cast<jsize>(bytes.size());
    jbyteArray array = env->NewByteArray(n);
    if (!array) {
        clearPendingException(env);
        return nullptr;
    }
    env->SetByteArrayRegion(array, 0, n, reinterpret_cast<const jbyte*>(bytes.data()));
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, from, array));
    // DeleteLocalRef is one of the few JNI calls allowed while an exception is pending, so it may
    // precede the check.
    env->DeleteLocalRef(array);
    if (clearPendingException(env)) {
        if (text) env->DeleteLocalRef(text);
        return nullptr;
    }
    return text;
}

bool javaStringBytes(JNIEnv* env, jstring text, std::string& out) {
    out.clear();
    // Decided before the lookup, so a null string succeeds even when the Java class is missing.
    if (!text) return true;
    jclass cls;
    jmethodID from, to;
    if (!bound(env, cls, from, to)) return false;
    auto array = static_cast<jbyteArray>(env->CallStaticObjectMethod(cls, to, text));
    // A null array counts as a failure even without an exception; an empty string arrives as an
    // array of length 0 and gives "".
    if (clearPendingException(env) || !array) {
        if (array) env->DeleteLocalRef(array);
        return false;
    }
    jsize n = env->GetArrayLength(array);
    out.resize(static_cast<size_t>(n));
    if (n > 0) env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(out.data()));
    env->DeleteLocalRef(array);
    if (clearPendingException(env)) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace mivo::jni
