// The channel through which the game calls static methods of the host's helper class. It maps one
// to one onto the Java native interface's static calls: each call names the class path, the method
// and its signature, and reports whether the method was found. A missing class or method is not an
// error: the caller simply goes on. The JNI channel and the desktop host implement this interface.
#pragma once

#include <memory>
#include <string>

// Class path of the host's helper class whose static methods the game calls.
inline constexpr const char* kMivoHostHelperClass = "org/mivo/host/HostHelper";

// Signatures used by the game.
inline constexpr const char* kSigVoid = "()V";
inline constexpr const char* kSigString = "()Ljava/lang/String;";
inline constexpr const char* kSigVoidString = "(Ljava/lang/String;)V";

class HostChannel {
public:
    virtual ~HostChannel() = default;

    // "()V": calls the method; false when the class or method was not found.
    virtual bool callStaticVoid(const char* classPath, const char* method, const char* signature) = 0;
    // "()Ljava/lang/String;": on success stores the returned text (a null Java string gives "").
    virtual bool callStaticString(const char* classPath, const char* method, const char* signature,
                                  std::string& result) = 0;
    // "(Ljava/lang/String;)V": passes the UTF-8 bytes of arg as a new Java string.
    virtual bool callStaticVoidString(const char* classPath, const char* method, const char* signature,
                                      const std::string& arg) = 0;

    // The installed channel, or null (then every lookup fails and the game skips the call).
    static HostChannel* get();
    // Installs a channel, destroying the previous one; null uninstalls.
    static void install(std::unique_ptr<HostChannel> channel);
};
