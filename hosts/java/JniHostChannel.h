// The host channel of a game module loaded into a Java virtual machine: every call looks the
// static method up by class path, name and signature, calls it on the calling thread and releases
// its local references. A lookup that fails (class or method missing, wrong signature, an instance
// method) clears the pending Java exception and reports "not found", so the game skips the step
// without a trace on the Java side. An exception thrown by the host method itself is cleared and
// logged: it never travels back into the game or to the Java code that drives the frame.
#pragma once

#include <jni.h>

#include <memory>
#include <string>

#include "host/HostChannel.h"

namespace mivo::jni {

class JniHostChannel : public HostChannel {
public:
    explicit JniHostChannel(JavaVM* vm) : vm_(vm) {}

    bool callStaticVoid(const char* classPath, const char* method, const char* signature) override;
    bool callStaticString(const char* classPath, const char* method, const char* signature,
                          std::string& result) override;
    // The argument reaches Java as a string decoded from its bytes on the Java side (see JniText.h).
    bool callStaticVoidString(const char* classPath, const char* method, const char* signature,
                              const std::string& arg) override;

private:
    JavaVM* vm_;
};

// The calling thread's JNI environment, or null when there is no VM or the thread is not attached.
JNIEnv* currentEnv(JavaVM* vm);

}  // namespace mivo::jni
