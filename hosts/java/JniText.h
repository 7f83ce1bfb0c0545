// Text between the game's byte strings (UTF-8) and Java strings. Both directions go through the
// Java class org.mivo.host.HostText as byte arrays: JNI's own string functions use a modified
// UTF-8 and would change or reject some bytes. Ill-formed UTF-8 survives the round trip.
#pragma once

#include <jni.h>

#include <string>

namespace mivo::jni {

// Class path of the Java side of the conversion.
inline constexpr const char* kHostTextClass = "org/mivo/host/HostText";

// Looks the Java side up and keeps it for later calls. Called when the module is loaded (the class
// loader of that moment sees the host's classes); later calls retry only if it failed then.
bool bindHostText(JNIEnv* env);
// Drops what bindHostText kept (when the module is unloaded).
void unbindHostText(JNIEnv* env);

// A new local Java string made from the bytes; null when the conversion is not available or
// failed (no Java exception is left pending).
jstring newJavaString(JNIEnv* env, const std::string& bytes);
// The UTF-8 bytes of a Java string; a null string gives "". False when the conversion is not
// available or failed (no Java exception is left pending; out is then empty).
bool javaStringBytes(JNIEnv* env, jstring text, std::string& out);

// Clears a pending Java exception; true if there was one.
bool clearPendingException(JNIEnv* env);

}  // namespace mivo::jni
